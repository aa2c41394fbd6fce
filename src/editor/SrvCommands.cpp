/*
 * Stores schemes as MAP rows on a main database session and repeats lock changes, saves and
 * deletions on a second one while MirrorToReserve is on. A lock is a conditional update of the
 * scheme's row, and a process-wide table records which window of this program holds which scheme,
 * because several windows can share one row lock. CheckMnemoLock decides whether a window may open
 * a scheme, and ReadMnemoFromSrv fills a canvas from the row's columns and streams.
 * SaveMnemoToServers asks its questions first, writes and commits on the main session, and only
 * then writes the second, so a failure there leaves the main copy saved.
 */
#include "editor/SrvCommands.h"

#include "editor/Compressor.h"
#include "editor/MyScrollBox.h"
#include "editor/Srv.h"
#include "elements/model/MyControl_Stream.h"
#include "foundation/BaseOfEd.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/OracleQuery.h"

#include <functional>
#include <map>

// While true, SaveMnemoToServers does not ask about a lock held by someone else.
bool StructureOutdated = false;
// The save functions below have a parameter of the same name that hides this global, so its value
// reaches them only when a caller passes it.
bool SendWebPictures = false;

namespace
{

const QString CRLF = QStringLiteral("\r\n");

// Null while FOracleBase does not exist; the functions that write through it test for that first.
TOracleSession *mainSession()
{
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

// A non-null result is not enough to mirror: callers also require MirrorToReserve and a connected
// session.
TOracleSession *secondSession()
{
    return FOracleBase ? FOracleBase->BDatabase : nullptr;
}

// Takes a scheme's lock when it is free or, with ReuseOwn, already the same
// user's on the same computer.
QString takeLockSql(bool ReuseOwn)
{
    // The WHERE clause is itself the lock check, so the count of touched rows tells whether the
    // lock was won. With ReuseOwn the condition becomes (LOCK_USER IS NULL OR (LOCK_USER=:U AND
    // LOCK_COMP=:C)); without it, even the caller's own lock blocks the update.
    return QStringLiteral(
               "UPDATE MAP SET LOCK_USER=:U, LOCK_COMP=:C WHERE IDMNEMO=:ID AND (LOCK_USER IS NULL%1)")
        .arg(ReuseOwn ? QStringLiteral(" OR (LOCK_USER=:U AND LOCK_COMP=:C)") : QString());
}

} // namespace

// Fills Records in NUM order. When the query cannot be opened the error is shown, the list stays
// empty and the result is false, which tells a failure from a user who simply has no schemes.
bool ReadSrvMenuRecords(QList<TMapRecordType> &Records)
{
    Records.clear();
    TTuvakDataSet ds;
    QString sql =
        QStringLiteral("SELECT MNM_NAME, IDMNEMO, LONG_NAME, COLOR, SCALE, WIDTH, HEIGHT, DATE_TIME, "
                       "F_SHOW, MENU1, MENU2 FROM MAP ");
    // Users without full rights see only schemes granted to their group in USER_G_ME;
    // WriteMnemoToSession adds that grant when it creates a scheme.
    if (!UserIsAdmin) {
        sql += QStringLiteral("WHERE IDMNEMO IN (SELECT USER_MNM FROM USER_G_ME WHERE USER_GROUP=:GRP) ");
        ds.SetVariable(QStringLiteral("GRP"), UserGroupId);
    }
    sql += QStringLiteral("ORDER BY NUM");
    ds.SetSQLText(sql);
    try {
        ds.Open();
    } catch (const std::exception &e) {
        const TOracleSession *main = mainSession();
        ShowErrorDetails(
            (main ? main->DisplayDatabase() + QStringLiteral(".") + main->LogonUsername : QString()) + CRLF +
                ds.SQLText(),
            ExceptionText(e));
        return false;
    }
    for (; !ds.Eof(); ds.Next()) {
        TMapRecordType r;
        r.MnmName = ds.FieldAsString(QStringLiteral("MNM_NAME"));
        // Built from the number, so IDMNEMO 42 gives ID42, the same form ReadMnemoFromSrv
        // produces.
        r.DBFName = QStringLiteral("ID") + ds.FieldAsString(QStringLiteral("IDMNEMO"));
        r.LongName = ds.FieldAsString(QStringLiteral("LONG_NAME"));
        r.Color = TColor(ds.FieldAsInteger(QStringLiteral("COLOR")));
        r.Scale = ds.FieldAsInteger(QStringLiteral("SCALE"));
        r.Width = ds.FieldAsInteger(QStringLiteral("WIDTH"));
        r.Height = ds.FieldAsInteger(QStringLiteral("HEIGHT"));
        const QDateTime dt = ds.FieldAsDate(QStringLiteral("DATE_TIME"));
        // A row without a valid date gets 0 instead of a conversion of an invalid value.
        r.DateTime = dt.isValid() ? DateTimeFromQt(dt) : 0;
        r.F_Show = ds.FieldAsString(QStringLiteral("F_SHOW")) == QLatin1String("T");
        r.MMenu1 = ds.FieldAsString(QStringLiteral("MENU1"));
        r.MMenu2 = ds.FieldAsString(QStringLiteral("MENU2"));
        Records << r;
    }
    return true;
}

// Database errors pass through to the caller, since each one reacts differently: CheckMnemoLock
// refuses to open, ConfirmSaveOverLock lets the save go on. Found stays false for a missing row,
// and an empty User means the scheme is free.
TMnemoLock ReadMnemoLock(TOracleSession *Session, int Id)
{
    TOracleQuery q;
    q.Session = Session;
    q.SetSQLText(QStringLiteral("SELECT MNM_NAME, LOCK_USER, LOCK_COMP FROM MAP WHERE IDMNEMO=:ID"));
    q.DeclareVariable(QStringLiteral("ID"), otInteger);
    q.SetVariable(QStringLiteral("ID"), Id);
    q.Execute();
    TMnemoLock lock;
    if (q.Eof())
        return lock;
    lock.Found = true;
    lock.MnmName = q.FieldAsString(QStringLiteral("MNM_NAME"));
    // LOCK_USER alone decides whether a lock exists, so a leftover LOCK_COMP without a user is
    // ignored.
    if (!q.FieldIsNull(QStringLiteral("LOCK_USER"))) {
        lock.User = q.FieldAsString(QStringLiteral("LOCK_USER"));
        lock.Comp = q.FieldAsString(QStringLiteral("LOCK_COMP"));
    }
    return lock;
}

// Works on the given session without committing or catching errors; the caller must close the
// transaction for the lock to last.
bool TakeMnemoLock(TOracleSession *Session, int Id, const QString &User, const QString &Comp, bool ReuseOwn)
{
    // One conditional update: of two editors taking a free scheme at once the
    // database lets exactly one touch the row.
    TOracleQuery q;
    q.Session = Session;
    q.SetSQLText(takeLockSql(ReuseOwn));
    q.DeclareVariable(QStringLiteral("ID"), otInteger);
    q.SetVariable(QStringLiteral("ID"), Id);
    q.SetVariable(QStringLiteral("U"), User);
    q.SetVariable(QStringLiteral("C"), Comp);
    q.Execute();
    // Zero rows means either that the scheme is held or that it does not exist; ReadMnemoLock can
    // tell the two apart.
    return q.RowsProcessed() > 0;
}

namespace
{

QString lockHolderText(const TMnemoLock &Lock)
{
    return QStringLiteral("С мнемосхемой '") + Lock.MnmName + QStringLiteral("'") + CRLF +
           QStringLiteral("работает пользователь '") + Lock.User + QStringLiteral("'") + CRLF +
           QStringLiteral("за компьютером '") + Lock.Comp + QStringLiteral("'.");
}

// Both parts must match: the same user at another computer counts as a different holder. It cannot
// tell windows of this program apart, which is what heldByOtherWindow is for.
bool heldByMe(const TMnemoLock &Lock)
{
    return Lock.User == LoginUserName && Lock.Comp == GetComputerNameStr();
}

// The scheme locks the windows of this program hold, by each window's lock
// field: one user on one computer shares one lock row between his windows,
// so the row is cleared only when the last of them lets go.
struct THeldLock {
    // Scheme numbers are unique only within one database, so the database the lock was taken on is
    // kept beside the number.
    QString Database;
    int Id = 0;
};
// The key is the address of a window's lock field. The field must stay where it is while it has an
// entry, and the entry must go before the field does, or heldByOtherWindow would keep finding a
// window that is gone. The local static is built on first use, so it does not depend on the
// initialization order of globals.
std::map<const int *, THeldLock> &heldLocks()
{
    static std::map<const int *, THeldLock> held;
    return held;
}

QString lockDatabase()
{
    TOracleSession *main = mainSession();
    return main ? main->DisplayDatabase() : QString();
}

// Sets the field and the table together so they agree. A field has one entry, so holding another
// scheme replaces the earlier entry; no database row is touched here.
void holdLock(int &LockMnemoId, int Id)
{
    LockMnemoId = Id;
    heldLocks()[&LockMnemoId] = THeldLock{lockDatabase(), Id};
}

// Changes only memory; erasing a field that has no entry does nothing.
void letGoLock(int &LockMnemoId)
{
    LockMnemoId = 0;
    heldLocks().erase(&LockMnemoId);
}

// Whether a window of this program other than the one of Self holds scheme Id.
bool heldByOtherWindow(int Id, const int *Self)
{
    // Entries taken on another database are passed over. If windows A and B both hold scheme 7
    // here, asking for A finds B's entry; once B lets go, the answer for A is false.
    const QString db = lockDatabase();
    for (const auto &[holder, lock] : heldLocks())
        if (holder != Self && lock.Id == Id && lock.Database == db)
            return true;
    return false;
}

// A lock statement on the main session, then on the second while mirroring
// (which copies the main server's outcome), committed as the query wrappers
// commit. The rows touched on the main server, or -1 after a reported error.
int runLockStatement(const QString &Sql, const std::function<void(TOracleQuery &)> &Bind,
                     const QString &MirrorSql = QString())
{
    TOracleSession *main = mainSession();
    // Returns -1 without a message when there is no main session or writing is off; callers treat
    // that as a lock neither taken nor cleared.
    if (!main || !DBWriteEnabled)
        return -1;
    TOracleQuery q;
    q.Session = main;
    q.SetSQLText(Sql);
    q.DeclareVariable(QStringLiteral("ID"), otInteger);
    Bind(q);
    int rows = 0;
    try {
        q.Execute();
        rows = q.RowsProcessed();
    } catch (const std::exception &e) {
        if (ShowDBErrors)
            ShowErrorDetails(QStringLiteral("TuvakQuery.TuvakExecSQL") + CRLF + ExceptionText(e), Sql);
        FOracleBase->Rollback_();
        return -1;
    }
    TOracleSession *second = secondSession();
    // With zero rows on the main server the second is left alone, so it cannot record a lock the
    // main server refused.
    if (rows > 0 && MirrorToReserve && second && second->Connected()) {
        TOracleQuery m;
        m.Session = second;
        // Bind runs once per query, so both statements get the same values; a different MirrorSql
        // must therefore use the same variable names.
        m.SetSQLText(MirrorSql.isEmpty() ? Sql : MirrorSql);
        m.DeclareVariable(QStringLiteral("ID"), otInteger);
        Bind(m);
        try {
            m.Execute();
        } catch (const std::exception &e) {
            // A failing second server ends mirroring for later operations too, as they test this
            // flag, but the lock on the main server still goes on to its commit.
            MirrorToReserve = false;
            second->Rollback();
            ReportReserveFailure(ExceptionText(e), m.SQLText());
        }
    }
    // Until this commit succeeds the lock is not real, so a failure returns -1 and no caller
    // records a lock that was rolled back.
    try {
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        if (ShowDBErrors)
            ShowErrorDetails(QStringLiteral("TuvakQuery.TuvakExecSQL") + CRLF + ExceptionText(e), Sql);
        FOracleBase->Rollback_();
        return -1;
    }
    return rows;
}

// Takes the lock for the logged-on user on this computer; true when held.
bool takeLock(int Id, bool ReuseOwn)
{
    // The mirror statement has no lock condition: the main server has already decided, and an
    // outdated holder on the second server must not block the copy. A refused lock (0 rows) and an
    // error (-1) both come back as false.
    const int rows = runLockStatement(
        takeLockSql(ReuseOwn),
        [Id](TOracleQuery &q) {
            q.SetVariable(QStringLiteral("ID"), Id);
            q.SetVariable(QStringLiteral("U"), LoginUserName);
            q.SetVariable(QStringLiteral("C"), GetComputerNameStr());
        },
        QStringLiteral("UPDATE MAP SET LOCK_USER=:U, LOCK_COMP=:C WHERE IDMNEMO=:ID"));
    return rows > 0;
}

} // namespace

// The result says whether the window may open the scheme, not whether it holds the lock.
// LockMnemoId is set only when the lock is held or shared; after other successful returns it is
// unchanged and the scheme is open without a lock.
bool CheckMnemoLock(int Id, int EditMnemoCount, int &LockMnemoId)
{
    // Another window of this program editing the scheme is met as another
    // user would be: told, and with full rights asked; who opens it anyway
    // shares the lock, so it stays until both windows let go.
    if (heldByOtherWindow(Id, &LockMnemoId)) {
        TMnemoLock lock;
        try {
            lock = ReadMnemoLock(mainSession(), Id);
        } catch (const std::exception &) {
            lock.Found = false;
        }
        // The message needs a holder even if the row cannot be read or shows none; the other
        // window belongs to this program, so its user and computer are the current ones.
        if (!lock.Found || lock.User.isEmpty()) {
            lock.User = LoginUserName;
            lock.Comp = GetComputerNameStr();
        }
        const QString msg = lockHolderText(lock);
        if (!UserIsAdmin) {
            MessageDlgAtMouse(msg, mtWarning, mbOK, 0);
            return false;
        }
        if (MessageDlgAtMouse(msg + CRLF + QStringLiteral("Всё равно открыть?"), mtWarning, mbYesNo, 0) !=
            mrYes)
            return false;
        // The lock is shared only if the row really names this user and computer. Otherwise the
        // window opens without an entry and has no claim on the other holder's lock.
        if (heldByMe(lock))
            holdLock(LockMnemoId, Id);
        return true;
    }
    // The lock this user left on this computer is his again only while he has
    // one editor window: with two, the other window may be editing it.
    const bool reuseOwn = EditMnemoCount == 1;
    // The update is tried before the row is read, because reading first would leave a gap in which
    // another editor could take the lock. With EditMnemoCount 1 a lock left by an earlier session
    // is taken back; with 2 only a free scheme succeeds.
    if (DBWriteEnabled && takeLock(Id, reuseOwn)) {
        holdLock(LockMnemoId, Id);
        return true;
    }
    TMnemoLock lock;
    try {
        lock = ReadMnemoLock(mainSession(), Id);
    } catch (const std::exception &e) {
        if (ShowDBErrors)
            ShowErrorDetails(QStringLiteral("TuvakQuery.TuvakOpen") + CRLF + ExceptionText(e),
                             QStringLiteral("SELECT MNM_NAME, LOCK_USER, LOCK_COMP FROM MAP"));
        return false;
    }
    // A missing row is reported by the open itself; without writing the
    // scheme opens unlocked.
    if (!lock.Found || lock.User.isEmpty() || (reuseOwn && heldByMe(lock)))
        return true;
    // Reached only when the row has a holder whose lock may not be reused.
    const QString msg = lockHolderText(lock);
    // Opening over the lock leaves the row and LockMnemoId untouched, so the holder keeps the lock
    // and a later save asks again through ConfirmSaveOverLock.
    if (UserIsAdmin)
        return MessageDlgAtMouse(msg + CRLF + QStringLiteral("Всё равно открыть?"), mtWarning, mbYesNo, 0) ==
               mrYes;
    MessageDlgAtMouse(msg, mtWarning, mbOK, 0);
    return false;
}

// Taking accepts this user's own lock whatever the number of windows. Releasing returns true once
// this window no longer holds the scheme, even if the row stays locked for another window.
bool LockMnemo(int Id, bool Lock, int &LockMnemoId)
{
    if (Lock) {
        if (!takeLock(Id, true))
            return false;
        holdLock(LockMnemoId, Id);
        return true;
    }
    // Another window of this program still edits the scheme: the row keeps
    // the lock, only this window lets go.
    if (heldByOtherWindow(Id, &LockMnemoId)) {
        letGoLock(LockMnemoId);
        return true;
    }
    // Only this user's lock from this computer is cleared: after an
    // administrator's "open anyway", or once the lock went to someone else,
    // closing leaves the other user's lock alone.
    const int rows = runLockStatement(
        QStringLiteral("UPDATE MAP SET LOCK_USER=NULL, LOCK_COMP=NULL WHERE IDMNEMO=:ID AND LOCK_USER=:U "
                       "AND LOCK_COMP=:C"),
        [Id](TOracleQuery &q) {
            q.SetVariable(QStringLiteral("ID"), Id);
            q.SetVariable(QStringLiteral("U"), LoginUserName);
            q.SetVariable(QStringLiteral("C"), GetComputerNameStr());
        });
    // Zero rows is a success, since the lock was already gone or belongs to someone else. Only -1
    // keeps the field and its entry, so the release can be tried again.
    if (rows < 0)
        return false;
    letGoLock(LockMnemoId);
    return true;
}

// Drops the table entry only: the database row and the value of LockMnemoId stay. The entry has to
// be gone before the field's storage is, because the table is keyed by its address.
void ForgetMnemoLock(int &LockMnemoId)
{
    heldLocks().erase(&LockMnemoId);
}

// True means the save may go on. LockHolder is the address of the saving window's lock field, so
// its own entry does not count; with null, an entry of any window on this scheme counts as another
// editor.
bool ConfirmSaveOverLock(int Id, const int *LockHolder)
{
    TMnemoLock lock;
    try {
        lock = ReadMnemoLock(mainSession(), Id);
    } catch (const std::exception &) {
        // The save itself meets and reports the failing server.
        return true;
    }
    // Another window of this program editing the scheme counts as another user.
    const bool otherWindow = heldByOtherWindow(Id, LockHolder);
    if (!lock.Found || lock.User.isEmpty() || (heldByMe(lock) && !otherWindow))
        return true;
    return MessageDlgAtMouse(lockHolderText(lock) + CRLF + QStringLiteral("Всё равно сохранить?"), mtWarning,
                             mbYesNo, 0) == mrYes;
}

// Clears locks on every scheme except LockMnemoId and those held by other windows here. With full
// rights this covers all users; otherwise it covers this user's locks, on whichever computer they
// were taken.
bool UnlockMnemos(int LockMnemoId)
{
    TTuvakQuery q;
    QString sql = QStringLiteral("UPDATE MAP SET LOCK_USER=NULL, LOCK_COMP=NULL WHERE IDMNEMO<>:ID");
    // The schemes other windows of this program edit keep their locks too.
    const QString db = lockDatabase();
    int n = 0;
    for (const auto &[holder, lock] : heldLocks())
        if (lock.Database == db && lock.Id > 0 && lock.Id != LockMnemoId) {
            // Each held scheme gets its own bind variable. With LockMnemoId 5 and windows holding
            // 5 and 9, only 9 is added, as IDMNEMO<>:HELD0; scheme 5 is already excluded through
            // :ID. Two windows on one scheme just repeat the condition.
            const QString var = QStringLiteral("HELD%1").arg(n++);
            sql += QStringLiteral(" AND IDMNEMO<>:") + var;
            q.DeclareVariable(var, otInteger);
            q.SetVariable(var, lock.Id);
        }
    if (!UserIsAdmin) {
        sql += QStringLiteral(" AND LOCK_USER=:U");
        q.SetVariable(QStringLiteral("U"), LoginUserName);
    }
    // The text is set only now because the loop and the user condition above still extend it.
    q.SetSQLText(sql);
    q.DeclareVariable(QStringLiteral("ID"), otInteger);
    q.SetVariable(QStringLiteral("ID"), LockMnemoId);
    return q.TuvakExecSQL(true);
}

// Day comes first: 03/04/2014 is 3 April. Text that does not fit the pattern gives an invalid date
// rather than an error.
QDate DMYToDate(const QString &Text)
{
    return QDate::fromString(Text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// A failed query, a missing row and an empty date all count as too old. Only the calendar day is
// compared, so any time on 9 September 2014 is accepted.
bool CheckViewerVersion()
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT PRDATE_TIME FROM PROGRAMMEXE WHERE PRNAME='PTUVAK_O.EXE'"));
    if (!q.TuvakOpen() || q.Eof())
        return false;
    const QDateTime t = q.FieldAsDate(QStringLiteral("PRDATE_TIME"));
    return t.isValid() && t.date() >= DMYToDate(QStringLiteral("09/09/2014"));
}

// Whole is for callers that need the complete scheme: an empty stream or unreadable topology then
// fails the read, and the stream shows no messages itself. Without it an empty stream is accepted
// and a topology error is only reported. On failure Rec and Canvas may already be partly filled.
TSrvOpenResult ReadMnemoFromSrv(TOracleSession *Session, int Id, TMyScrollBox *Canvas, TMapRecordType &Rec,
                                QString *Why, bool Whole)
{
    const QString sql = QStringLiteral("SELECT * FROM MAP WHERE IDMNEMO=:ID");
    // Why is optional, so the reason is stored only when the caller gave a place for it.
    auto fail = [Why](TSrvOpenResult r, const QString &why) {
        if (Why)
            *Why = why;
        return r;
    };
    try {
        TOracleDataSet ds;
        ds.Session = Session;
        ds.SetSQLText(sql);
        ds.DeclareVariable(QStringLiteral("ID"), otInteger);
        ds.SetVariable(QStringLiteral("ID"), Id);
        ds.Open();
        if (ds.Eof())
            return fail(sorNotFound, QStringLiteral("На сервере нет мнемосхемы ID%1.").arg(Id));
        TMyMemoryStream stream;
        stream.Strict = Whole;
        stream.ShowMessages = !Whole;
        stream.SetBytes(ds.FieldAsBLOB(QStringLiteral("STREAM")));
        // Unpacks in place; the size checks and the component read below work on the unpacked
        // bytes.
        if (CompressMemStream(&stream, 1) == crError)
            return fail(sorBadStream,
                        QStringLiteral("Поток мнемосхемы на сервере повреждён: не распаковывается."));
        Rec.MnmName = ds.FieldAsString(QStringLiteral("MNM_NAME"));
        Rec.DBFName = QStringLiteral("ID%1").arg(Id);
        Rec.LongName = ds.FieldAsString(QStringLiteral("LONG_NAME"));
        Rec.Color = TColor(ds.FieldAsInteger(QStringLiteral("COLOR")));
        Rec.Scale = ds.FieldAsInteger(QStringLiteral("SCALE"));
        Rec.Width = ds.FieldAsInteger(QStringLiteral("WIDTH"));
        Rec.Height = ds.FieldAsInteger(QStringLiteral("HEIGHT"));
        Rec.F_Show = ds.FieldAsString(QStringLiteral("F_SHOW")) == QLatin1String("T");
        Rec.MMenu1 = ds.FieldAsString(QStringLiteral("MENU1"));
        Rec.MMenu2 = ds.FieldAsString(QStringLiteral("MENU2"));
        if (Whole && stream.Size() == 0)
            // Nothing to read is no scheme read whole: a pass saving it
            // would empty the scheme's rows.
            return fail(sorBadStream, QStringLiteral("На сервере нет потока мнемосхемы ID%1.").arg(Id));
        if (stream.Size() > 0) {
            stream.SetPosition(0);
            try {
                stream.MyReadComponentRes(Canvas);
            } catch (const std::exception &e) {
                return fail(sorBadStream,
                            QStringLiteral("Поток мнемосхемы на сервере не читается: ") + ExceptionText(e));
            }
        } else {
            // A row without a stream still opens as a canvas without loaded elements, with its
            // attributes taken from the columns.
            SetSrvCanvasValue(Canvas, QStringLiteral("MnmName"), Rec.MnmName);
            SetSrvCanvasValue(Canvas, QStringLiteral("Caption"), Rec.LongName);
            Canvas->SetColor(Rec.Color);
            SetSrvCanvasValue(Canvas, QStringLiteral("ShowMnm"), Rec.F_Show);
            SetSrvCanvasValue(Canvas, QStringLiteral("MMenu1"), Rec.MMenu1);
            SetSrvCanvasValue(Canvas, QStringLiteral("MMenu2"), Rec.MMenu2);
        }
        // Set after the stream is read, so the TOPO_STAT column wins over a status the stream may
        // have carried.
        SetSrvCanvasValue(Canvas, QStringLiteral("Status"),
                          TopoStatToMnemoStatus(ds.FieldAsString(QStringLiteral("TOPO_STAT"))));
        const QByteArray topology = ds.FieldAsBLOB(QStringLiteral("TOPOLOGY"));
        // The two modes use different loaders: here the canvas reads the block itself and gives
        // the error text, below the installed hook does it, and without a hook the block is
        // skipped.
        if (Whole) {
            QString error;
            if (!topology.isEmpty() && !Canvas->LoadTopology(topology, &error))
                return fail(sorBadTopology, QStringLiteral("Ошибка чтения топологии: ") + error);
        } else if (!topology.isEmpty() && SrvHooks().LoadTopology && !SrvHooks().LoadTopology(Canvas, topology)) {
            ShowErrorDetails(QStringLiteral("Ошибка чтения топологии!"), QString());
        }
        return sorOk;
    } catch (const std::exception &e) {
        return fail(sorError, ExceptionText(e) + CRLF + sql);
    }
}

namespace
{

// Missing and failed are kept apart because a missing row may be added by the save, while an error
// must stop it.
enum TSchemeRow { srFound, srMissing, srError };

// Locks the MAP row of a scheme about to be replaced before anything of it is
// written: saves of one scheme run one after the other, so its MNEMO rows are
// always those of the stream beside them.
TSchemeRow lockSchemeRow(TOracleSession *Session, int Id)
{
    // FOR UPDATE holds the row until the caller commits or rolls back, so a second save of the
    // same scheme waits here.
    const QString sql = QStringLiteral("SELECT IDMNEMO FROM MAP WHERE IDMNEMO=:ID FOR UPDATE");
    try {
        TOracleQuery q;
        q.Session = Session;
        q.SetSQLText(sql);
        q.DeclareVariable(QStringLiteral("ID"), otInteger);
        q.SetVariable(QStringLiteral("ID"), Id);
        q.Execute();
        return q.Eof() ? srMissing : srFound;
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), sql);
        return srError;
    }
}

} // namespace

// Returns the scheme number, SrvSchemeMissing if the row is absent and AddMissing is false, or -1
// on failure. Nothing is committed here, and the old rows may already be cleared when it fails, so
// the caller must roll back on failure.
int WriteMnemoToSession(TOracleSession *Session, TMyScrollBox *Canvas, bool New, int Id, bool SendWebPictures,
                        const TSrvSaveAnswers &Answers, bool AddMissing)
{
    if (New) {
        // From here on the number AddMapSrv returned is used for the streams, the rows and the
        // grant.
        Id = AddMapSrv(Session, Id);
        if (Id < 0)
            return -1;
    } else {
        switch (lockSchemeRow(Session, Id)) {
        case srError:
            return -1;
        case srMissing:
            // Rows of a scheme without its MAP row would be orphans.
            if (!AddMissing)
                return SrvSchemeMissing;
            if (AddMapSrv(Session, Id) < 0)
                return -1;
            break;
        case srFound:
            break;
        }
        // The old element rows must go before SaveToSrv writes the new set, or elements removed
        // from the canvas would keep their rows.
        if (!ClearMnemoSrv(Session, QString::number(Id)))
            return -1;
    }
    bool ok = false;
    try {
        int c = S_Begin(QStringLiteral("SaveToSrv"), -1);
        ok = SaveToSrv(Session, Canvas, Id, Answers);
        S_End(QString(), c);
        if (ok) {
            c = S_Begin(QStringLiteral("UpdateMapSrv"), -1);
            ok = UpdateMapSrv(Session, QString::number(Id), Canvas);
            S_End(QString(), c);
        }
        // The result is ignored, so a web picture that merely fails does not stop the save, though
        // an exception does. Passing false for the commit keeps the picture in the caller's
        // transaction.
        if (SendWebPictures && ok) {
            c = S_Begin(QStringLiteral("SaveMapImgSrv"), -1);
            SaveMapImgSrv(Session, Canvas, Id, false);
            S_End(QString(), c);
        }
    } catch (const std::exception &) {
        // Already reported by the routine that raised it; the save fails whole.
        return -1;
    }
    if (!ok)
        return -1;
    // Without this grant a creator without full rights would not see the new scheme in the
    // ReadSrvMenuRecords list. A failure is reported, but the scheme itself is still saved.
    if (New) {
        const QString sql = QStringLiteral("INSERT INTO USER_G_ME (USER_GROUP, USER_MNM) VALUES(:G, :ID)");
        try {
            if (EngineTableExists(*Session, QStringLiteral("USER_G_ME"))) {
                TOracleQuery q;
                q.Session = Session;
                q.SetSQLText(sql);
                q.DeclareVariable(QStringLiteral("G"), otInteger);
                q.DeclareVariable(QStringLiteral("ID"), otInteger);
                q.SetVariable(QStringLiteral("G"), UserGroupId);
                q.SetVariable(QStringLiteral("ID"), Id);
                q.Execute();
            }
        } catch (const std::exception &e) {
            ShowErrorDetails(QStringLiteral("Не добавил право редактировать эту мнемосхему!") + CRLF + sql,
                             ExceptionText(e));
        }
    }
    return Id;
}

// For one session. Without Answers it asks the questions itself before writing; a caller passing
// them must have asked already. The commit or rollback is left to the caller.
int SaveMnemoToSrv(TOracleSession *Session, TMyScrollBox *Canvas, bool New, int Id, bool SendWebPictures,
                   const TSrvSaveAnswers *Answers)
{
    const TSrvSaveAnswers asked = Answers ? TSrvSaveAnswers() : AskSrvSaveQuestions(Canvas);
    S_First();
    const int r = WriteMnemoToSession(Session, Canvas, New, Id, SendWebPictures, Answers ? *Answers : asked);
    S_Quit();
    return r;
}

QString SchemeMissingText(int Id)
{
    return QStringLiteral("Схема не сохранена. На сервере отсутствует таблица ID%1").arg(Id);
}

// Returns the number saved on the main server or -1. Trouble on the second server is shown but
// does not change the result.
int SaveMnemoToServers(TMyScrollBox *Canvas, bool New, int Id, const QString &LongName, bool SendWebPictures,
                       const int *LockHolder)
{
    TOracleSession *main = mainSession();
    if (!main)
        return -1;
    // Every question comes before the first write.
    if (!New && SrvCopyOne && !StructureOutdated && !ConfirmSaveOverLock(Id, LockHolder))
        return -1;
    // Asked once and used for both servers, so the user is not questioned again for the second.
    const TSrvSaveAnswers answers = AskSrvSaveQuestions(Canvas);
    // Both places are filled by one two-argument arg call, so a percent sign in LongName is not
    // taken for a placeholder.
    const QString failed = QStringLiteral("Не смог внести изменения в %1!") + CRLF + QStringLiteral("%2");
    // Id is overwritten by the save's result, and the message about a missing scheme needs the
    // requested number.
    const int wanted = Id;
    {
        PInfoWindowRec wait = ShowWaitWindow(QStringLiteral("Мнемосхема сохраняется на рабочем сервере"));
        Id = SaveMnemoToSrv(main, Canvas, New, Id, SendWebPictures, &answers);
        CloseWaitWindow(std::move(wait));
    }
    // Tested before the general failure so the user is told which scheme is missing.
    if (Id == SrvSchemeMissing) {
        main->Rollback();
        ShowErrorDetails(SchemeMissingText(wanted), QString());
        return -1;
    }
    if (Id < 0) {
        main->Rollback();
        ShowErrorDetails(
            failed.arg(QStringLiteral("мнемосхему ") + LongName, QStringLiteral("Выполняю откат.")),
            QString());
        return -1;
    }
    try {
        main->Commit();
    } catch (const std::exception &e) {
        main->Rollback();
        ShowErrorDetails(
            failed.arg(QStringLiteral("мнемосхему ") + LongName, QStringLiteral("Выполняю откат.")),
            ExceptionText(e));
        return -1;
    }
    TOracleSession *second = secondSession();
    if (MirrorToReserve && second && second->Connected()) {
        PInfoWindowRec wait = ShowWaitWindow(QStringLiteral("Мнемосхема сохраняется на втором сервере"));
        // A scheme the second server lacks (saved while it was away) gets its
        // row there under the main server's number.
        S_First();
        // Id now holds the number the main server returned. AddMissing is true here, so an absent
        // row is created instead of ending in SrvSchemeMissing.
        const int r = WriteMnemoToSession(second, Canvas, New, Id, SendWebPictures, answers, true);
        S_Quit();
        CloseWaitWindow(std::move(wait));
        bool ok = r >= 0;
        if (ok) {
            try {
                second->Commit();
            } catch (const std::exception &) {
                ok = false;
            }
        }
        if (!ok) {
            second->Rollback();
            ShowErrorDetails(
                failed.arg(QStringLiteral("таблицу ") + LongName + QStringLiteral(" на 2-м сервере"),
                           QStringLiteral("Выполняю откат.")),
                QString());
        }
    }
    return Id;
}

// Each pair is a scheme number and its place: (12, 1), (7, 2) puts scheme 12 before 7. The order
// is written on the main server only, in one transaction, so a failure at any pair restores the
// whole former order.
bool SaveSrvMenuOrder(const QList<QPair<int, int>> &IdNum)
{
    TOracleSession *main = mainSession();
    if (!main)
        return false;
    TOracleQuery q;
    q.Session = main;
    for (const auto &p : IdNum)
        if (!SetMnemoOrderSrv(&q, QString::number(p.first), QString::number(p.second))) {
            main->Rollback();
            return false;
        }
    try {
        main->Commit();
    } catch (const std::exception &e) {
        main->Rollback();
        ShowErrorDetails(ExceptionText(e), QString());
        return false;
    }
    return true;
}

// The main server decides the result; the second is tried only after success there, and its own
// outcome is not returned.
bool DeleteMnemoOnServers(int Id)
{
    TOracleSession *main = mainSession();
    if (!main || !DeleteMapSrv(main, QString::number(Id)))
        return false;
    TOracleSession *second = secondSession();
    if (MirrorToReserve && second && second->Connected())
        DeleteMapSrv(second, QString::number(Id));
    return true;
}

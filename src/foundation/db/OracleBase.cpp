/*
 * Keeps the main and reserve database sessions and runs statements on them for the rest of the
 * program. A TFOracleBase reads tumo.ini when it is built, sets up both sessions and publishes
 * itself in FOracleBase, from which the query, dataset and package wrappers take the main session.
 * Statements of the Tuvak wrappers pass a write switch, DBWriteEnabled, and are repeated on the
 * reserve while MirrorToReserve is on. The first failure on the reserve ends mirroring and is
 * reported, while work on the main server goes on. The TVexOra wrappers use the main session
 * directly, without switch or mirror. Build the TFOracleBase before the wrappers, since they pick
 * up their session in their constructors.
 */
#include "foundation/db/OracleBase.h"

#include "foundation/ErrorOra.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/md5hash.h"
#include "foundation/vexUtils.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbHelpers.h"

#include <QApplication>
#include <QDir>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QNetworkInterface>
#include <QStatusBar>
#include <QTimer>

// Set by the TFOracleBase constructor and cleared by its destructor. Outside that span
// mainSession() answers null, and wrappers built then start without a session.
TFOracleBase *FOracleBase = nullptr;
QString ProgramDir;
bool ShowDBErrors = false;
// While this is false, the Tuvak queries run only reading statements, package calls do nothing,
// and Commit_ and Rollback_ return at once.
bool DBWriteEnabled = false;
// A failed write or commit on the reserve clears this, so later writes go to the main server
// alone. TTuvakQuery::TuvakOpen lowers it for one call and puts it back.
bool MirrorToReserve = false;
bool DBFullMode = false;
bool TwoServers = false;
bool CPIsNumber = false;
// Goes together with CPIsNumber: the log-on hook sets "0" for a numeric CP column and "000"
// otherwise.
QString EmptyCPCode = QStringLiteral("000");
bool ShowSmenaPassword = false;
// A replaceable hook. The default quit() only asks the event loop to end, so code after the call
// still runs and the caller must return by itself.
std::function<void()> TerminateApplication = [] { QCoreApplication::quit(); };

namespace
{

const QString CRLF = QStringLiteral("\r\n");

QString errorText(const std::exception &e)
{
    if (dynamic_cast<const EOracleError *>(&e))
        return ExceptionText(e);
    if (const auto *c = dynamic_cast<const EConvertError *>(&e))
        return c->Message();
    return QString::fromUtf8(e.what());
}

// With ShowDBErrors off the error is dropped silently; callers then learn of the failure only from
// the false result of the wrapper.
void reportError(const QString &prefix, const std::exception &e, const QString &sql)
{
    if (ShowDBErrors)
        ShowErrorDetails(prefix + CRLF + errorText(e), sql);
}

// Repeats a write on the reserve session; a failure there ends mirroring and
// is reported.
void repeatOnReserve(TOracleQuery &query, const std::function<void()> &run)
{
    // The same run callback serves both servers because it uses whatever query.Session holds at
    // that moment. Session must therefore be put back on both the normal and the failing path, or
    // the next statement would go to the reserve.
    TOracleSession *main = query.Session;
    query.Session = FOracleBase ? FOracleBase->BDatabase : nullptr;
    try {
        run();
    } catch (const std::exception &e) {
        // Mirroring is ended before the report, and the reserve's open transaction is undone,
        // because Rollback_ skips the reserve once the flag is off. The exception stops here, so
        // the write already made on the main server still counts as successful.
        MirrorToReserve = false;
        if (query.Session)
            query.Session->Rollback();
        query.Session = main;
        ReportReserveFailure(errorText(e), query.SQLText());
        return;
    }
    query.Session = main;
}

// Looked up afresh on each call, so a wrapper that calls it again before running follows the
// current TFOracleBase.
TOracleSession *mainSession()
{
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

// Runs a statement under the write switch: with writing off only reading
// statements run; a write also goes to the reserve while mirroring. True
// when a write was skipped.
bool runUnderWriteSwitch(TOracleQuery &query, const std::function<void()> &run)
{
    // Reading statements run whatever the switch says and are not repeated on the reserve, which
    // is why the text is classified first.
    const bool reading = IsReadOnlySQL(query.SQLText());
    if (!DBWriteEnabled) {
        if (reading)
            run();
        return !reading;
    }
    // The main server goes first. If it throws, the reserve is not touched and the caller's
    // rollback covers both.
    run();
    if (MirrorToReserve && !reading)
        repeatOnReserve(query, run);
    return false;
}

// The TuvakExecSQL of the wrappers: exec runs the statement and answers
// whether its write was skipped. Commits when C; an error is reported and
// rolled back.
bool tuvakExec(TOracleQuery &query, const QString &where, bool C, const std::function<bool()> &exec)
{
    // Overrides a Session set by hand: this path works on the main server only, unlike a plain
    // Execute, which keeps the session given.
    query.Session = mainSession();
    try {
        // A write that did not happen is no success.
        if (exec())
            return false;
        // The commit is inside the try, so a commit that fails on the main server also ends in
        // Rollback_ and a false result.
        if (C && FOracleBase)
            FOracleBase->Commit_();
        return true;
    } catch (const std::exception &e) {
        reportError(where, e, query.SQLText());
        if (FOracleBase)
            FOracleBase->Rollback_();
        return false;
    }
}

// Runs step; an error is reported and answered with false.
bool reportedStep(TOracleQuery &query, const QString &where, const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        reportError(where, e, query.SQLText());
        return false;
    }
}

} // namespace

// Gives code outside this unit the same error handling as TuvakOpen and TuvakNext: the step's
// exception becomes a false result, shown only when ShowDBErrors is on.
bool ReportedQueryStep(TOracleQuery &Query, const QString &Where, const std::function<void()> &Step)
{
    return reportedStep(Query, Where, Step);
}

// Only informs the user. Callers clear MirrorToReserve themselves before calling.
void ReportReserveFailure(const QString &Message, const QString &SQL)
{
    // Shown whatever ShowDBErrors says: the databases now differ.
    ShowErrorDetails(QStringLiteral("Ошибка записи на резервном сервере!") + CRLF +
                         QStringLiteral("Переходим на работу с одним сервером.") + CRLF +
                         QStringLiteral("После завершения необходимо выровнять базы данных!") + CRLF +
                         Message,
                     SQL);
}

bool IsReadOnlySQL(const QString &SQL)
{
    if (TOracleQuery::IsQueryStatement(SQL))
        return true;
    // A statement that is no query still counts as reading when one of its words contains either
    // of these names, even as part of a longer name. Such a statement runs with writing off and is
    // not mirrored, so a routine that must reach the reserve may not carry them.
    for (const QString &w : TOracleQuery::SqlWords(SQL))
        if (w.contains(QLatin1String("RMT_QUERY")) || w.contains(QLatin1String("AUTO_HOUR")))
            return true;
    return false;
}

// ---------------------------------------------------------------- TFOracleBase

TFOracleBase::TFOracleBase(QObject *owner, const QString &programDir) : QObject(owner)
{
    // Trailing separators are cut because file names are built by adding "/name": "/opt/app//"
    // becomes "/opt/app". The size check keeps a lone "/" from becoming empty.
    QString dir = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    ProgramDir = dir;
    TempTmpFileName = ProgramDir + QLatin1String("/Temp.tmp");
    TOracleSession::SetDatabaseFolder(ProgramDir);
    ADatabase = new TOracleSession(this);
    ADatabase->setObjectName(QStringLiteral("ADatabase"));
    // Only the main session gets the hook; logging on to the reserve triggers neither the schema
    // checks nor the access check.
    ADatabase->AfterLogOn = [this](TOracleSession *s) { ADatabaseAfterLogOn(s); };
    BDatabase = new TOracleSession(this);
    BDatabase->setObjectName(QStringLiteral("BDatabase"));
    BDatabase->LogonPassword = QStringLiteral(" ");
    UserTabNum = 0;
    IntervalConditionServer = 3000;
    AllStateSRV = {QStringLiteral("Основной"), QStringLiteral("Резерв"), QStringLiteral("Автономный")};
    AutoConnect = false;
    TimerAutoConnect = new QTimer(this);
    TimerAutoConnect->setObjectName(QStringLiteral("TimerAutoConnect"));
    // Published before OnCreateProc and after both sessions exist, so whoever reads the global
    // finds usable pointers.
    FOracleBase = this;
    OnCreateProc();
}

TFOracleBase::~TFOracleBase()
{
    // The switches go off first, so that no wrapper writes or commits through sessions being
    // closed. The log-on hook is removed as well, since it captures this object.
    MirrorToReserve = false;
    DBWriteEnabled = false;
    DBFullMode = false;
    ADatabase->AfterLogOn = nullptr;
    Dis_Connect(ADatabase);
    Dis_Connect(BDatabase);
    // A later instance may have replaced the global; then it must stay.
    if (FOracleBase == this)
        FOracleBase = nullptr;
}

void TFOracleBase::OnCreateProc()
{
    // Needs ProgramDir, so the constructor sets that first. TwoServers is true only for N_Server
    // exactly 2; a missing key gives 1, and the reserve session then gets no settings.
    const TMemIniFile ini(ProgramDir + QLatin1String("/tumo.ini"));
    TwoServers = ini.ReadInteger(QStringLiteral("Mode"), QStringLiteral("N_Server"), 1) == 2;
    C_Server = ini.ReadInteger(QStringLiteral("Mode"), QStringLiteral("C_Server"), 0);
    ShowSmenaPassword = ini.ReadBool(QStringLiteral("Mode"), QStringLiteral("SHOW_SMENA_PASSWORD"), false);
    Get_Alias(ADatabase, 0);
    if (TwoServers)
        Get_Alias(BDatabase, 1);
}

void TFOracleBase::Get_Alias(TOracleSession *Dbs, int N)
{
    // The session is closed before its log-on settings change. N selects the ini sections: 0 reads
    // "Alias" and "Timer", 1 reads "Alias_1" and "Timer_1".
    Dis_Connect(Dbs);
    const QString suffix = N == 0 ? QString() : QStringLiteral("_%1").arg(N);
    const TMemIniFile ini(ProgramDir + QLatin1String("/tumo.ini"));
    const QString alias = QStringLiteral("Alias") + suffix;
    // The installation's default password is a setting, never built in.
    const QString defaultStored =
        ini.ReadString(QStringLiteral("Alias"), QStringLiteral("DEFAULT_PASSWORD_"), QString());
    // The fallback password belongs to the main server, so reading the reserve's settings leaves
    // it alone. A default that cannot be decoded leaves it empty.
    if (N == 0) {
        FallbackPassword.clear();
        try {
            FallbackPassword = DecodePassword(defaultStored);
        } catch (const EConvertError &) {
            FallbackPassword.clear();
        }
    }
    Dbs->LogonUsername = ini.ReadString(alias, QStringLiteral("USER_NAME"), QStringLiteral("USER_ZUL"));
    Dbs->LogonDatabase = ini.ReadString(alias, QStringLiteral("SERVER_NAME"), QStringLiteral("SERVER_ZUL"));
    // Only the main server of a first run (no server named, the default
    // embedded database) is created when it is missing: a mistyped name must
    // fail, and the second server must never become an empty new file.
    Dbs->CreateMissing =
        N == 0 && Dbs->LogonDatabase.trimmed().compare(QLatin1String("SERVER_ZUL"), Qt::CaseInsensitive) == 0;
    // The default is passed in its stored, still encoded form, because whichever value is found
    // goes through DecodePassword once.
    Dbs->LogonPassword = DecodePassword(ini.ReadString(alias, QStringLiteral("PASSWORD_"), defaultStored));
    AutoConnect = ini.ReadBool(QStringLiteral("Timer") + suffix, QStringLiteral("AutoConnect"), false);
}

void TFOracleBase::ADatabaseAfterLogOn(TOracleSession *Sender)
{
    if (!Sender || !Sender->Connected())
        return;
    TOracleQuery q;
    q.Session = Sender;
    try {
        // A database without the structure yet (it is created by the
        // structure check) is no error here.
        PasswordsHashed = false;
        // The table is looked for first, since selecting from a missing one would raise an error
        // and skip the steps below. Passwords count as hashed when the history holds the
        // SHIFRPSWMD5 row.
        if (EngineTableExists(*Sender, QStringLiteral("SCRIPT_HISTORY"))) {
            q.SetSQLText(QStringLiteral("SELECT 1 FROM SCRIPT_HISTORY WHERE SCRIPT_VERSION='SHIFRPSWMD5'"));
            q.Execute();
            PasswordsHashed = !q.Eof();
        }
        // Reads the column type from the catalog: NUMBER gives CPIsNumber true and "0" as the
        // empty code, another type gives "000". Without a row both keep their earlier values.
        q.SetSQLText(QStringLiteral("SELECT COLTYPE FROM COL WHERE TNAME='NAME_CP' AND CNAME='CP'"));
        q.Execute();
        if (!q.Eof()) {
            CPIsNumber = q.FieldAsString(QStringLiteral("COLTYPE")) == QLatin1String("NUMBER");
            EmptyCPCode = CPIsNumber ? QStringLiteral("0") : QStringLiteral("000");
        }
        const QString version = Sender->ServerVersion().trimmed();
        // This text is never executed; it lets the error dialog below show the version string
        // instead of the previous query.
        q.SetSQLText(version);
        const QString word = version.section(QLatin1Char(' '), -1);
        if (word.isEmpty() || !word.at(0).isDigit())
            throw EOracleError(
                0, QStringLiteral("'%1' is not a valid integer value").arg(word.section('.', 0, 0)));
        // BINARY_CI, which ignores case when sorting, exists from Oracle 10 on, so major version 9
        // gets BINARY and 11 gets BINARY_CI.
        if (VersionMajor(version) < 10)
            AlterSession(QStringLiteral("NLS_SORT"), QStringLiteral("'BINARY'"));
        else
            AlterSession(QStringLiteral("NLS_SORT"), QStringLiteral("'BINARY_CI'"));
    } catch (const std::exception &e) {
        ShowErrorDetails(errorText(e), q.SQLText());
    }
    // Outside the try, so the access check runs even when a step above failed.
    CheckUserAccess();
}

void TFOracleBase::CheckUserAccess()
{
    if (!ADatabase->Connected())
        return;
    // UserTabNum starts at 0, which means no user is known yet, and the check is skipped.
    if (UserTabNum > 0) {
        TTuvakQuery q;
        q.Session = ADatabase;
        q.SetSQLText(QStringLiteral("SELECT * FROM USER_PSW WHERE (TABNUM = :TABNUM) AND (WENABLED = 'F')"));
        q.SetVariable(QStringLiteral("TABNUM"), UserTabNum);
        try {
            q.Execute();
            // The query selects only a disabled user, so a row found means refusal. Both sessions
            // are closed before the program is asked to end, and the return keeps the calls below
            // from using a closed session.
            if (!q.Eof()) {
                ShowErrorDetails(QStringLiteral("Вам запрещена работа с сервером. Сеанс прекращен."),
                                 QStringLiteral("Обратитесь к администратору ЗУЛ за допуском к работе."));
                Dis_Connect(ADatabase);
                Dis_Connect(BDatabase);
                if (TerminateApplication)
                    TerminateApplication();
                return;
            }
        } catch (const std::exception &e) {
            ShowErrorDetails(errorText(e), q.SQLText());
        }
    }
    // Labels the session on the server with program name, workstation address and user number.
    // CallProcedure obeys the write switch, so with writing off no label is set.
    TTuvakPackage p;
    p.Session = ADatabase;
    p.PackageName = QStringLiteral("DBMS_Application_Info");
    try {
        p.CallProcedure(QStringLiteral("Set_Module"), {QCoreApplication::applicationName(), GetIPAddr()});
        p.CallProcedure(QStringLiteral("Set_Client_Info"), {QString::number(UserTabNum)});
    } catch (const std::exception &e) {
        ShowErrorDetails(errorText(e), QStringLiteral("DBMS_Application_Info"));
    }
}

QString TFOracleBase::GetIPAddr()
{
    // The address the server sees this workstation connect from. A loopback
    // one (server on this machine) says nothing of the workstation, nor does
    // its host name, which a stock installation maps to 127.0.1.1.
    if (FOracleBase && FOracleBase->ADatabase && FOracleBase->ADatabase->Connected()) {
        const QString seen = FOracleBase->ADatabase->ClientAddress();
        const QHostAddress a(seen);
        // An IPv4 address wrapped in IPv6 form (prefix ::ffff:) is returned as plain IPv4, so the
        // same workstation gives the same text either way.
        if (!a.isNull() && !a.isLoopback())
            return a.protocol() == QAbstractSocket::IPv6Protocol && a.toIPv4Address()
                       ? QHostAddress(a.toIPv4Address()).toString()
                       : a.toString();
    }
    // Second choice, used when not connected or when the server sees only a loopback address. The
    // host name lookup comes last, as fromName blocks until the lookup ends.
    const QString local = FirstNetworkAddress();
    if (!local.isEmpty())
        return local;
    const QString host = QHostInfo::localHostName();
    if (host.isEmpty())
        return QStringLiteral("Неизвестный");
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return QStringLiteral("Неизвестный");
}

// Returns the first IPv4 address of an interface that is up, running and not loopback. Link-local
// addresses are passed over because they are self-assigned and identify no workstation. Empty when
// nothing fits.
QString FirstNetworkAddress()
{
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : i.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal())
                return a.toString();
        }
    }
    return {};
}

void TFOracleBase::Commit_()
{
    if (!DBWriteEnabled)
        return;
    // The main server commits first; if that throws, the reserve stays uncommitted and tuvakExec
    // rolls both back. Once it has succeeded, a failure on the reserve can no longer be undone on
    // the main server, so it ends mirroring instead of being passed on.
    if (ADatabase->InTransaction())
        ADatabase->Commit();
    if (MirrorToReserve && BDatabase->InTransaction()) {
        try {
            BDatabase->Commit();
        } catch (const std::exception &e) {
            MirrorToReserve = false;
            ReportReserveFailure(errorText(e), QStringLiteral("COMMIT"));
        }
    }
}

void TFOracleBase::Rollback_()
{
    if (!DBWriteEnabled)
        return;
    if (ADatabase->InTransaction())
        ADatabase->Rollback();
    // After mirroring has ended the reserve is not touched here; the code that ended it for a
    // failed statement has already rolled it back.
    if (MirrorToReserve && BDatabase->InTransaction())
        BDatabase->Rollback();
}

void TFOracleBase::Dis_Connect(TOracleSession *Dbs)
{
    if (!Dbs)
        return;
    // Errors while logging off are swallowed because the destructor calls this, and an exception
    // leaving a destructor ends the program.
    try {
        if (Dbs->Connected())
            Dbs->LogOff();
    } catch (...) {
    }
}

QString TFOracleBase::NameSRVText() const
{
    QString text;
    const QString db = ADatabase->DisplayDatabase();
    // One server shows user@database; two servers show whether mirroring is still on, so the text
    // changes after a reserve failure once it is asked for again.
    if (!TwoServers)
        text =
            QStringLiteral("   ") + ADatabase->LogonUsername + QLatin1Char('@') + db + QStringLiteral("   ");
    else if (MirrorToReserve)
        text = QStringLiteral("   Два сервера. Работаю с: \"") + db + QStringLiteral("\"   ");
    else
        text = QStringLiteral("   Нет горячего резерва. Работаю с: \"") + db + QStringLiteral("\"   ");
    if (!UserAllName.isEmpty())
        text += QStringLiteral("Пользователь: \"") + UserAllName + QLatin1Char('"');
    return text;
}

void TFOracleBase::NameSRVToSB(QStatusBar *Sb)
{
    if (!Sb)
        return;
    // The label is found by its object name, so repeated calls update one panel instead of adding
    // another. Its width is fixed to the measured text plus 8 pixels and must be set again with
    // each new text.
    auto *panel = Sb->findChild<QLabel *>(QStringLiteral("Panel0"));
    if (!panel) {
        panel = new QLabel(Sb);
        panel->setObjectName(QStringLiteral("Panel0"));
        Sb->addWidget(panel);
    }
    panel->setText(NameSRVText());
    panel->setFixedWidth(Sb->fontMetrics().horizontalAdvance(panel->text()) + 8);
}

// ---------------------------------------------------------------- unit routines

bool ConnectSession(TOracleSession *Session, bool Explain)
{
    if (!Session)
        return false;
    // Only EOracleError becomes false; other exceptions go to the caller. Without Explain the
    // failure is silent, which suits repeated attempts.
    try {
        Session->SetConnected(true);
        return Session->Connected();
    } catch (const EOracleError &e) {
        if (Explain) {
            const QString msg = e.Message();
            const QString db = Session->DisplayDatabase();
            QString text;
            // An embedded database is named by the file the program looked for.
            const QString where = TOracleSession::EngineOf(Session->LogonDatabase) == TDbEngine::SQLite
                                      ? TOracleSession::SqliteFileOf(Session->LogonDatabase)
                                      : db;
            // The codes are matched at the start of the message only; a text with something before
            // the code is shown unchanged.
            if (msg.startsWith(QLatin1String("ORA-12154")))
                text = QStringLiteral("Неверное имя сервера '") + where + QStringLiteral("'!") + CRLF +
                       QStringLiteral("Проверьте параметр SERVER_NAME в файле 'tumo.ini'") + CRLF +
                       QStringLiteral("и настройки TNS ORACLE!");
            else if (msg.startsWith(QLatin1String("ORA-01017")))
                text = QStringLiteral("Неверное имя базы данных '") + Session->LogonUsername +
                       QStringLiteral("' на сервере '") + db + QStringLiteral("'!") + CRLF +
                       QStringLiteral("Проверьте параметр USER_NAME в файле 'tumo.ini'!");
            else if (msg.startsWith(QLatin1String("ORA-12545")))
                text = QStringLiteral("Сервер '") + db + QStringLiteral("' в данный момент не подключен!");
            else
                text = msg;
            MessageDlgAtMouse(text, mtError, {mbOK}, 0);
        }
        return false;
    }
}

bool AlterSession(const QString &Parameter, const QString &Value)
{
    // Runs on the main session, as the query's constructor chooses it. Value goes into the
    // statement as it stands, so a text value must bring its own quotes, such as 'BINARY'.
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("ALTER SESSION SET ") + Parameter + QStringLiteral(" = ") + Value);
    try {
        q.Execute();
        return !q.WriteSkipped();
    } catch (const std::exception &e) {
        reportError(QStringLiteral("TuvakQuery.TuvakExecSQL"), e, q.SQLText());
        return false;
    }
}

// ---------------------------------------------------------------- TTuvakQuery

TTuvakQuery::TTuvakQuery(QObject *owner) : TOracleQuery(owner)
{
    Session = mainSession();
}

void TTuvakQuery::Execute()
{
    // Cleared first, so that a statement that throws does not leave the answer of the previous
    // run. The lambda names the base class Execute; calling the override would recurse.
    FWriteSkipped = false;
    FWriteSkipped = runUnderWriteSwitch(*this, [this] { TOracleQuery::Execute(); });
}

bool TTuvakQuery::TuvakExecSQL(bool C)
{
    return tuvakExec(*this, QStringLiteral("TuvakQuery.TuvakExecSQL"), C, [this] {
        Execute();
        return FWriteSkipped;
    });
}

bool TTuvakQuery::TuvakOpen()
{
    // A query opened for its rows must end on the main server with its result intact, so mirroring
    // is off for this one run. reportedStep turns exceptions into false, so the restore below is
    // reached.
    const bool mirror = MirrorToReserve;
    Session = mainSession();
    MirrorToReserve = false;
    const bool ok = reportedStep(*this, QStringLiteral("TuvakQuery.TuvakOpen"), [this] { Execute(); });
    MirrorToReserve = mirror;
    // A write skipped by the switch raises no error but opened nothing, so it also answers false.
    return ok && !FWriteSkipped;
}

bool TTuvakQuery::TuvakNext()
{
    // The session is left as it is, since the rows being fetched belong to the one the query was
    // opened on.
    return reportedStep(*this, QStringLiteral("TuvakQuery.TuvakNext"), [this] { Next(); });
}

// ---------------------------------------------------------------- TTuvakDataSet

TTuvakDataSet::TTuvakDataSet(QObject *owner) : TOracleDataSet(owner)
{
    Session = mainSession();
}

void TTuvakDataSet::ExecSQL()
{
    FWriteSkipped = false;
    FWriteSkipped = runUnderWriteSwitch(*this, [this] { TOracleDataSet::ExecSQL(); });
}

bool TTuvakDataSet::TuvakExecSQL(bool C)
{
    return tuvakExec(*this, QStringLiteral("TuvakDataSet.TuvakExecSQL"), C, [this] {
        ExecSQL();
        return FWriteSkipped;
    });
}

void TTuvakDataSet::Open()
{
    // Taken again here because the dataset may have been built before TFOracleBase existed, with a
    // null session.
    Session = mainSession();
    TOracleDataSet::Open();
}

bool TTuvakDataSet::TuvakOpen()
{
    return reportedStep(*this, QStringLiteral("TuvakDataSet.TuvakOpen"), [this] { Open(); });
}

bool TTuvakDataSet::TuvakNext()
{
    return reportedStep(*this, QStringLiteral("TuvakDataSet.TuvakNext"), [this] { Next(); });
}

// ---------------------------------------------------------------- TTuvakPackage

TTuvakPackage::TTuvakPackage(QObject *owner) : TOraclePackage(owner)
{
    Session = mainSession();
}

void TTuvakPackage::mirrorOnReserve(const QString &Name, const QVariantList &Parameters)
{
    // The reserve is called before the main server, the reverse of the order for queries. Its
    // result is ignored; the callers return what the main server answers.
    if (!MirrorToReserve || !FOracleBase)
        return;
    try {
        callOn(FOracleBase->BDatabase, Name, Parameters);
    } catch (const std::exception &e) {
        // A failure ends mirroring and undoes the reserve's transaction but is not thrown on, so
        // the caller's call on the main server still takes place.
        MirrorToReserve = false;
        FOracleBase->BDatabase->Rollback();
        ReportReserveFailure(errorText(e), PackageName + QLatin1Char('.') + Name);
    }
    // Needed on both paths: the callers pass Session to callOn next, and that call must reach the
    // main server.
    Session = FOracleBase->ADatabase;
}

int TTuvakPackage::CallIntegerFunction(const QString &FunctionName, const QVariantList &Parameters)
{
    // The answer -1 stands both for a call not made because writing is off and for a null result,
    // so callers cannot tell these apart.
    if (!DBWriteEnabled)
        return -1;
    mirrorOnReserve(FunctionName, Parameters);
    const QVariant v = callOn(Session, FunctionName, Parameters);
    return v.isNull() ? -1 : v.toInt();
}

void TTuvakPackage::CallProcedure(const QString &ProcedureName, const QVariantList &Parameters)
{
    if (!DBWriteEnabled)
        return;
    // Nothing is committed here; the transactions opened on both servers wait for Commit_ or
    // Rollback_.
    mirrorOnReserve(ProcedureName, Parameters);
    callOn(Session, ProcedureName, Parameters);
}

// ---------------------------------------------------------------- plain wrappers

TVexOraQuery::TVexOraQuery(QObject *owner) : TOracleQuery(owner)
{
    Session = mainSession();
}

bool TVexOraQuery::TuvakExecSQL(bool C)
{
    // Commits or rolls back its own Session instead of going through Commit_ and Rollback_, so it
    // writes even with DBWriteEnabled off and nothing reaches the reserve. With C false the
    // transaction stays open for the caller.
    try {
        TOracleQuery::Execute();
        if (C && Session)
            Session->Commit();
        return true;
    } catch (const std::exception &e) {
        reportError(QStringLiteral("TuvakQuery.TuvakExecSQL"), e, SQLText());
        if (Session)
            Session->Rollback();
        return false;
    }
}

TVexOraDataSet::TVexOraDataSet(QObject *owner) : TOracleDataSet(owner)
{
    // Fixed at construction: this class does not look the session up again before opening, unlike
    // TTuvakDataSet.
    Session = mainSession();
}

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

bool StructureOutdated = false;
bool SendWebPictures = false;

namespace
{

const QString CRLF = QStringLiteral("\r\n");

TOracleSession *mainSession()
{
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

TOracleSession *secondSession()
{
    return FOracleBase ? FOracleBase->BDatabase : nullptr;
}

} // namespace

bool ReadSrvMenuRecords(QList<TMapRecordType> &Records)
{
    Records.clear();
    TTuvakDataSet ds;
    QString sql =
        QStringLiteral("SELECT MNM_NAME, IDMNEMO, LONG_NAME, COLOR, SCALE, WIDTH, HEIGHT, DATE_TIME, "
                       "F_SHOW, MENU1, MENU2 FROM MAP ");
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
        r.DBFName = QStringLiteral("ID") + ds.FieldAsString(QStringLiteral("IDMNEMO"));
        r.LongName = ds.FieldAsString(QStringLiteral("LONG_NAME"));
        r.Color = TColor(ds.FieldAsInteger(QStringLiteral("COLOR")));
        r.Scale = ds.FieldAsInteger(QStringLiteral("SCALE"));
        r.Width = ds.FieldAsInteger(QStringLiteral("WIDTH"));
        r.Height = ds.FieldAsInteger(QStringLiteral("HEIGHT"));
        const QDateTime dt = ds.FieldAsDate(QStringLiteral("DATE_TIME"));
        r.DateTime = dt.isValid() ? DateTimeFromQt(dt) : 0;
        r.F_Show = ds.FieldAsString(QStringLiteral("F_SHOW")) == QLatin1String("T");
        r.MMenu1 = ds.FieldAsString(QStringLiteral("MENU1"));
        r.MMenu2 = ds.FieldAsString(QStringLiteral("MENU2"));
        Records << r;
    }
    return true;
}

bool CheckMnemoLock(int Id, int EditMnemoCount)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT MNM_NAME, LOCK_USER, LOCK_COMP FROM MAP WHERE IDMNEMO=:ID"));
    q.DeclareVariable(QStringLiteral("ID"), otInteger);
    q.SetVariable(QStringLiteral("ID"), Id);
    if (!q.TuvakOpen())
        return false;
    if (q.Eof() || q.FieldIsNull(QStringLiteral("LOCK_USER")))
        return true;
    const QString user = q.FieldAsString(QStringLiteral("LOCK_USER"));
    const QString comp = q.FieldAsString(QStringLiteral("LOCK_COMP"));
    if (EditMnemoCount == 1 && user == LoginUserName && comp == GetComputerNameStr())
        return true;
    const QString msg = QStringLiteral("С мнемосхемой '") + q.FieldAsString(QStringLiteral("MNM_NAME")) +
                        QStringLiteral("'") + CRLF + QStringLiteral("работает пользователь '") + user +
                        QStringLiteral("'") + CRLF + QStringLiteral("за компьютером '") + comp +
                        QStringLiteral("'.");
    if (UserIsAdmin)
        return MessageDlgAtMouse(msg + CRLF + QStringLiteral("Всё равно открыть?"), mtWarning, mbYesNo, 0) ==
               mrYes;
    MessageDlgAtMouse(msg, mtWarning, mbOK, 0);
    return false;
}

bool LockMnemo(int Id, bool Lock, int &LockMnemoId)
{
    TTuvakQuery q;
    if (Lock) {
        q.SetSQLText(QStringLiteral("UPDATE MAP SET LOCK_USER=:U, LOCK_COMP=:C WHERE IDMNEMO=:ID"));
        q.SetVariable(QStringLiteral("U"), LoginUserName);
        q.SetVariable(QStringLiteral("C"), GetComputerNameStr());
    } else {
        q.SetSQLText(QStringLiteral("UPDATE MAP SET LOCK_USER=NULL, LOCK_COMP=NULL WHERE IDMNEMO=:ID"));
    }
    q.DeclareVariable(QStringLiteral("ID"), otInteger);
    q.SetVariable(QStringLiteral("ID"), Id);
    if (!q.TuvakExecSQL(true))
        return false;
    LockMnemoId = Lock ? Id : 0;
    return true;
}

bool UnlockMnemos(int LockMnemoId)
{
    TTuvakQuery q;
    QString sql = QStringLiteral("UPDATE MAP SET LOCK_USER=NULL, LOCK_COMP=NULL WHERE IDMNEMO<>:ID");
    if (!UserIsAdmin) {
        sql += QStringLiteral(" AND LOCK_USER=:U");
        q.SetVariable(QStringLiteral("U"), LoginUserName);
    }
    q.SetSQLText(sql);
    q.DeclareVariable(QStringLiteral("ID"), otInteger);
    q.SetVariable(QStringLiteral("ID"), LockMnemoId);
    return q.TuvakExecSQL(true);
}

QDate DMYToDate(const QString &Text)
{
    return QDate::fromString(Text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

bool CheckViewerVersion()
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT PRDATE_TIME FROM PROGRAMMEXE WHERE PRNAME='PTUVAK_O.EXE'"));
    if (!q.TuvakOpen() || q.Eof())
        return false;
    const QDateTime t = q.FieldAsDate(QStringLiteral("PRDATE_TIME"));
    return t.isValid() && t.date() >= DMYToDate(QStringLiteral("09/09/2014"));
}

TSrvOpenResult ReadMnemoFromSrv(TOracleSession *Session, int Id, TMyScrollBox *Canvas, TMapRecordType &Rec)
{
    const QString sql = QStringLiteral("SELECT * FROM MAP WHERE IDMNEMO=:ID");
    try {
        TOracleDataSet ds;
        ds.Session = Session;
        ds.SetSQLText(sql);
        ds.DeclareVariable(QStringLiteral("ID"), otInteger);
        ds.SetVariable(QStringLiteral("ID"), Id);
        ds.Open();
        if (ds.Eof())
            return sorNotFound;
        TMyMemoryStream stream;
        stream.SetBytes(ds.FieldAsBLOB(QStringLiteral("STREAM")));
        if (CompressMemStream(&stream, 1) == crError)
            return sorBadStream;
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
        if (stream.Size() > 0) {
            stream.SetPosition(0);
            stream.MyReadComponentRes(Canvas);
        } else {
            SetSrvCanvasValue(Canvas, QStringLiteral("MnmName"), Rec.MnmName);
            SetSrvCanvasValue(Canvas, QStringLiteral("Caption"), Rec.LongName);
            Canvas->SetColor(Rec.Color);
            SetSrvCanvasValue(Canvas, QStringLiteral("ShowMnm"), Rec.F_Show);
            SetSrvCanvasValue(Canvas, QStringLiteral("MMenu1"), Rec.MMenu1);
            SetSrvCanvasValue(Canvas, QStringLiteral("MMenu2"), Rec.MMenu2);
        }
        SetSrvCanvasValue(Canvas, QStringLiteral("Status"),
                          TopoStatToMnemoStatus(ds.FieldAsString(QStringLiteral("TOPO_STAT"))));
        const QByteArray topology = ds.FieldAsBLOB(QStringLiteral("TOPOLOGY"));
        if (!topology.isEmpty() && SrvHooks().LoadTopology && !SrvHooks().LoadTopology(Canvas, topology))
            ShowErrorDetails(QStringLiteral("Ошибка чтения топологии!"), QString());
        return sorOk;
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), sql);
        return sorError;
    }
}

int SaveMnemoToSrv(TOracleSession *Session, TMyScrollBox *Canvas, bool New, int Id, bool SendWebPictures)
{
    if (New) {
        Id = AddMapSrv(Session, Id);
        if (Id < 0)
            return -1;
    } else if (!ClearMnemoSrv(Session, QString::number(Id))) {
        return -1;
    }
    bool ok = false;
    S_First();
    try {
        int c = S_Begin(QStringLiteral("SaveToSrv"), -1);
        ok = SaveToSrv(Session, Canvas, Id);
        S_End(QString(), c);
        if (ok) {
            c = S_Begin(QStringLiteral("UpdateMapSrv"), -1);
            ok = UpdateMapSrv(Session, QString::number(Id), Canvas);
            S_End(QString(), c);
        }
        if (SendWebPictures && ok) {
            c = S_Begin(QStringLiteral("SaveMapImgSrv"), -1);
            SaveMapImgSrv(Session, Canvas, Id, false);
            S_End(QString(), c);
        }
    } catch (const std::exception &) {
        // Already reported by the routine that raised it; the save fails whole.
        S_Quit();
        return -1;
    }
    S_Quit();
    if (!ok)
        return -1;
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

int SaveMnemoToServers(TMyScrollBox *Canvas, bool New, int Id, const QString &LongName, bool SendWebPictures)
{
    TOracleSession *main = mainSession();
    if (!main)
        return -1;
    const QString failed = QStringLiteral("Не смог внести изменения в %1!") + CRLF + QStringLiteral("%2");
    {
        PInfoWindowRec wait = ShowWaitWindow(QStringLiteral("Мнемосхема сохраняется на рабочем сервере"));
        Id = SaveMnemoToSrv(main, Canvas, New, Id, SendWebPictures);
        CloseWaitWindow(std::move(wait));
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
        const int r = SaveMnemoToSrv(second, Canvas, New, Id, SendWebPictures);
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

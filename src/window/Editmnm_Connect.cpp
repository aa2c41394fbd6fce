// The connection of the editor windows to the database server: the connect
// command, the connection step of the refresher, reconnect, change of server,
// the watch over the second server and the scheme named on the command line.

#include "addressing/CIM.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "editor/MScrBx.h"
#include "editor/SrvCommands.h"
#include "window/Compon_.h"
#include "window/Editmnm.h"
#include "window/ElementHints.h"
#include "window/UChangeSRV.h"
#include "window/WaitCursor.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "foundation/db/uBaseUpgrade.h"
#include "platform/core/WholeFile.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OracleQuery.h"
#include "telemetry/SignTable.h"

#include <QThread>
#include <QTimer>

#include <atomic>

// Connects the editor windows to the main server and watches over the second one. The connect
// command only flips a check mark; SyncConnection does the work, with window 1 logging the main
// session on or off and the other windows following its state. A log-on runs through the login,
// the structure check, the signal table and the server menu, and a failure in one of them leads to
// the log-off branch. ReconnectPending, set by miReconnectClick, makes the next log-on skip the
// form. For the second server, tmCheckSecSrvTimer finds out whether it answers, and
// finishSecondServerCheck sets SecondServerOk and MirrorToReserve.
bool ReconnectPending = false;
// Set after the first structure check, so that later connections, from whichever window, skip the
// check and its warning.
bool StructureChecked = false;
// The result of the last check of the second server. It lets the message about its return appear
// on a change only, not at each check.
bool SecondServerOk = false;

namespace
{

const QString CRLF = QStringLiteral("\r\n");

QString mainServerName()
{
    const TOracleSession *s = FOracleBase->ADatabase;
    // Database orcl and user scott give ORCL.SCOTT.
    return (s->DisplayDatabase() + QStringLiteral(".") + s->LogonUsername).toUpper();
}

// The structure updates the editor relies on.
const QList<int> EditorBaseUpdates = {66,  75,  77,  80,  83,  91,  93,  96,
                                      110, 115, 121, 124, 126, 128, 129, CIMTablesUpdate,
                                      TelemetryTablesUpdate, ComputedParamsUpdate, AddressingTablesUpdate,
                                      LinksTablesUpdate, PassportTablesUpdate, ReportSettingsUpdate,
                                      DispatchNamesUpdate, SettingsTablesUpdate, GeneratorTablesUpdate,
                                      HourValuesUpdate};

} // namespace

// ---------------------------------------------------------------- commands

void TEditMnemo::toggleConnect()
{
    FConnectChecked = !FConnectChecked;
    miConnect->setChecked(FConnectChecked);
    tbConnect->setChecked(FConnectChecked);
}

void TEditMnemo::miConnectClick()
{
    // Qt flips a checkable item on its own; the check follows the command only.
    miConnect->setChecked(FConnectChecked);
    tbConnect->setChecked(FConnectChecked);
    // The check mark belongs to window 1, so the other windows pass the click on to it. A window
    // toggles its own mark only if window 1 does not exist.
    if (FWindNo == 1 || !EditMnemoTable[1])
        toggleConnect();
    else
        EditMnemoTable[1]->miConnectClick();
    UpdateConnectHint();
}

void TEditMnemo::UpdateConnectHint()
{
    if (!FOracleBase)
        return;
    QString caption = miConnect->text();
    caption.remove(QLatin1Char('&'));
    const QString hint = caption + QStringLiteral(" \"") + mainServerName() + QStringLiteral("\"");
    tbConnect->setToolTip(hint);
    miConnect->setToolTip(hint);
}

void TEditMnemo::miReconnectClick()
{
    // Puts the button back to the pending state, undoing the flip that Qt made on the click.
    tbReConnect->setChecked(ReconnectPending);
    DBWriteEnabled = false;
    MirrorToReserve = false;
    // Reconnecting is two clicks on the connect command. Between them SyncMethod runs in each open
    // window, so the first change is dealt with before the second is asked for.
    miConnectClick();
    for (int i = 1; i <= 4; ++i)
        if (TEditMnemo *w = EditMnemoTable[i])
            w->SyncMethod();
    // Set only after the first half, so that it is there for the log-on that follows, where
    // SyncConnection uses it up.
    ReconnectPending = true;
    miConnectClick();
}

void TEditMnemo::miNewServerClick()
{
    TFChangeSRV dlg(this);
    if (ExecModal(&dlg) != mrOk || dlg.ItemIndex() != 1)
        return;
    DBWriteEnabled = false;
    MirrorToReserve = false;
    TOracleSession *a = FOracleBase->ADatabase;
    TOracleSession *b = FOracleBase->BDatabase;
    // Both sessions are closed before their log-on data change hands. The session objects stay
    // where they are and only the data are swapped, so ADatabase then leads to the former second
    // server.
    TFOracleBase::Dis_Connect(a);
    TFOracleBase::Dis_Connect(b);
    std::swap(a->LogonDatabase, b->LogonDatabase);
    std::swap(a->LogonUsername, b->LogonUsername);
    // Whether a missing database may be created goes with its name.
    std::swap(a->CreateMissing, b->CreateMissing);
    // Each password belongs to its server's log-on data.
    std::swap(a->LogonPassword, b->LogonPassword);
    UpdateConnectHint();
}

// ---------------------------------------------------------------- the connection step

void TEditMnemo::SyncConnection()
{
    TOracleSession *main = FOracleBase->ADatabase;
    const bool isMain = FWindNo == 1;
    // In window 1 this is the opposite of the present state: connected gives false and logs off,
    // not connected gives true and logs on. Another window gets true only when the main session is
    // already up, so it does not log on itself.
    bool wanted = isMain ? !main->Connected() : main->Connected();
    {
        TWaitCursor wait;
        try {
            if (wanted) {
                if (isMain) {
                    main->LogOn();
                    if (TwoServers)
                        tmCheckSecSrvTimer();
                    TEditLogin login(this);
                    if (ReconnectPending) {
                        // The repeated log-on must pass the same checks as
                        // the first; a failed one falls back to the form next time.
                        ReconnectPending = false;
                        login.Reconnect();
                        wanted = login.ModalResult() == mrOk;
                    } else {
                        wanted = login.ShowModal() == mrOk;
                    }
                }
                // A database that lacks updates gives a warning and sets StructureOutdated, but
                // the connection goes on.
                if (wanted && !StructureChecked) {
                    if (!CheckBaseUpdates(EditorBaseUpdates)) {
                        MessageDlgAtMouse(QStringLiteral("Структура базы данных не обновлена!") + CRLF +
                                              QStringLiteral("Возможны сбои в работе программы!"),
                                          mtWarning, mbOK, 0);
                        StructureOutdated = true;
                    }
                    StructureChecked = true;
                }
                if (wanted) {
                    TOracleQuery q(this);
                    q.Session = main;
                    try {
                        // The row count is read first because the signal table is created with it.
                        q.SetSQLText(QStringLiteral("SELECT COUNT(*) ACOUNT FROM MAIN"));
                        q.Execute();
                        const int count = q.FieldAsInteger(QStringLiteral("ACOUNT"));
                        // The left join keeps signals whose control point has no name in the view;
                        // an inner join would lose them.
                        q.SetSQLText(QStringLiteral(
                            "SELECT MAIN.TMA, MAIN.NAME, MAIN.CP, CIM_NAME_CP_V.NAME NAME_CP "
                            "FROM MAIN LEFT JOIN CIM_NAME_CP_V ON MAIN.CP = CIM_NAME_CP_V.CP"));
                        q.Execute();
                        // Done once the query has succeeded; the old table is freed before the new
                        // one is built, so the two are not in memory together.
                        SignTable.reset();
                        SignTable = std::make_unique<TSignTable>(count);
                        SignTable->LoadFromQuery(q);
                    } catch (const std::exception &e) {
                        // Caught here rather than below, so that the SQL text can be shown with
                        // the error. The false then leads to the log-off branch.
                        ShowErrorDetails(ExceptionText(e), q.SQLText());
                        wanted = false;
                    }
                }
                if (wanted) {
                    if (FScrBox && SignTable)
                        AddHints(FScrBox.get(), SignTable.get(), miOldHint->isChecked());
                    wanted = BuildSrvMenu();
                }
            }
            // The flag is set before the call, so a failure while opening the scheme does not
            // bring a second try. If the log-on throws, this point is not reached and the scheme
            // waits for the next pass.
            if (!NotFirstRun) {
                NotFirstRun = true;
                OpenCmdLineScheme();
            }
        } catch (const std::exception &e) {
            ShowErrorDetails(QStringLiteral("Ошибка подключения к БД ") + mainServerName(), ExceptionText(e));
            wanted = false;
        }
        if (!wanted) {
            SignTable.reset();
            if (isMain) {
                // An error while logging off is only reported, so the hint and the check mark
                // below are still brought up to date.
                try {
                    main->LogOff();
                    if (FOracleBase->BDatabase->Connected())
                        FOracleBase->BDatabase->LogOff();
                } catch (const std::exception &e) {
                    ShowErrorDetails(ExceptionText(e), QString());
                }
                UpdateConnectHint();
            }
        }
        // Brings the mark in line with the real session. After a refused login the mark is on and
        // the session is off, so it is toggled back.
        if (FConnectChecked != main->Connected())
            toggleConnect();
        // The group inspector is refreshed here once it exists.
        if (isMain && wanted && main->Connected()) {
            // Without a local library the server's becomes the local one; a
            // library that is there but cannot be read is no missing one.
            QByteArray local;
            if (readFileWhole(CustomCompFileName(), local) == TReadOutcome::Missing)
                takeServerLibrary();
            // A complete load refreshes the local copy; an interrupted one
            // (reported by the query) leaves the file as it was.
            if (LoadCIMDictionaries())
                SaveCIMQualFile(QString::fromLatin1(CIMQualFileName));
        }
    }
    // The questions of the first connection (settings, colours, layers, the
    // user element library) come with their commands; a silent reconnection
    // will ask nothing.
    RefreshCommands();
}

// Loads the library from the server and writes it to the local file. If writing fails, the error
// is shown and the palette is still rebuilt.
void TEditMnemo::takeServerLibrary()
{
    LoadCustomCompsFromDB();
    try {
        SaveCustomCompsToFile(CustomCompFileName());
    } catch (const Exception &e) {
        ShowErrorDetails(QStringLiteral("Библиотека пользовательских элементов не сохранена"), e.Message());
    }
    RecreateCompPalette();
}

void TEditMnemo::OpenCmdLineScheme()
{
    // The scheme name is what follows the first at sign. ID-1 asks for a new scheme and needs no
    // user before the sign; other names are ignored without one.
    const QString argument = LogonArgument();
    const int at = argument.indexOf(QLatin1Char('@'));
    if (at < 0)
        return;
    const QString scheme = argument.mid(at + 1);
    if (scheme.isEmpty())
        return;
    const bool withUser = at > 0;
    if (scheme == QLatin1String("ID-1")) {
        FileNew(mFileNew);
        return;
    }
    if (!withUser)
        return;
    TMnmMenuItemIndex index;
    // The name is looked up in the server menu, so BuildSrvMenu must have filled it before. A name
    // not found there ends in a new scheme.
    if (FindMnemoMenuIndex(miFOpenSrv, scheme, index))
        if (TMnmMenuItem *item = MnmMenuItemByIndex(miFOpenSrv, index)) {
            miFOpenSrvClick(item);
            return;
        }
    FileNew(mFileNew);
}

// ---------------------------------------------------------------- the second server

void TEditMnemo::tmCheckSecSrvTimer()
{
    if (!DBWriteEnabled) {
        SecondServerOk = false;
        MirrorToReserve = false;
        return;
    }
    // One probe at a time: the running one reports through finishSecondServerCheck when it ends.
    if (FSecondProbe)
        return;
    // From here on each way out must lead to finishSecondServerCheck, since that is where the
    // timer is started again.
    tmCheckSecSrv->stop();
    bool usable = false;
    try {
        TOracleQuery q;
        q.Session = FOracleBase->ADatabase;
        q.SetSQLText(QStringLiteral("SELECT SECOND FROM SRV"));
        q.Execute();
        // Needs a row with a value of 0 or more: 0 counts as usable, -1, null or an empty table do
        // not.
        usable = !q.Eof() && !q.FieldIsNull(QStringLiteral("SECOND")) &&
                 q.FieldAsInteger(QStringLiteral("SECOND")) >= 0;
        q.Close();
    } catch (const std::exception &) {
        // A failing check counts as "not usable"; the watch goes on.
        usable = false;
    }
    if (!usable) {
        finishSecondServerCheck(false);
        return;
    }
    TOracleSession *second = FOracleBase->BDatabase;
    // An open session may have lost its server, so a trivial query tests it. If that fails, the
    // session is dropped and the probe below decides.
    if (second->Connected()) {
        try {
            TOracleQuery q;
            q.Session = second;
            q.SetSQLText(QStringLiteral("SELECT 1 FROM DUAL"));
            q.Execute();
            finishSecondServerCheck(true);
            return;
        } catch (const std::exception &) {
            TFOracleBase::Dis_Connect(second);
        }
    }
    // Whether the server answers is found out on a thread of its own, so an
    // unreachable server never holds up the window; only a server that
    // answered is logged on here.
    const QString database = second->LogonDatabase;
    const QString user = second->LogonUsername;
    const QString password = second->LogonPassword;
    // Shared by the thread and the finished handler, so it lives until both are done with it.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // The thread works on copies of the log-on data and on its own session, and does not touch
    // BDatabase. The catch of everything is needed because an exception leaving a thread ends the
    // program.
    FSecondProbe = QThread::create([database, user, password, answered] {
        TOracleSession probe;
        probe.LogonDatabase = database;
        probe.LogonUsername = user;
        probe.LogonPassword = password;
        try {
            probe.LogOn();
            *answered = true;
            probe.LogOff();
        } catch (...) {
            *answered = false;
        }
    });
    FSecondProbe->setParent(this);
    // With this window as the context, the handler runs in the window's thread, where sessions and
    // message boxes may be used.
    connect(FSecondProbe, &QThread::finished, this, [this, answered] {
        FSecondProbe->deleteLater();
        // Cleared before the result is handled; otherwise the next timer tick would take the probe
        // for a running one and return.
        FSecondProbe = nullptr;
        TOracleSession *second = FOracleBase ? FOracleBase->BDatabase : nullptr;
        if (second && *answered && !second->Connected())
            try {
                second->LogOn();
            } catch (const std::exception &) {
            }
        // A failed log-on is not reported on its own; the state of the session is the result.
        finishSecondServerCheck(second && second->Connected());
    });
    FSecondProbe->start();
}

void TEditMnemo::finishSecondServerCheck(bool Working)
{
    if (Working) {
        if (!SecondServerOk) {
            SecondServerOk = true;
            // Tag 1 applies to one check: it holds back this message and lets the failure branch
            // report a server that was not connected to begin with. The tag is reset at the end.
            if (tmCheckSecSrvTag == 0)
                MessageDlgAtMouse(QStringLiteral("Второй сервер снова в работе."), mtInformation, mbOK, 0);
            MirrorToReserve = true;
        }
    } else {
        SecondServerOk = false;
        const QString after = CRLF + QStringLiteral("После подключения необходимо выполнить") + CRLF +
                              QStringLiteral("синхронизацию мнемосхем.");
        // Clearing the flag makes the warning appear once for each loss; further failing checks
        // with tag 0 stay silent.
        if (MirrorToReserve) {
            MirrorToReserve = false;
            MessageDlgAtMouse(QStringLiteral("*** ВНИМАНИЕ! ***") + CRLF +
                                  QStringLiteral("Отключился второй сервер!") + after,
                              mtWarning, mbOK, 0);
        } else if (tmCheckSecSrvTag == 1) {
            MessageDlgAtMouse(QStringLiteral("*** ВНИМАНИЕ! ***") + CRLF +
                                  QStringLiteral("Не подключен второй сервер!") + after,
                              mtWarning, mbOK, 0);
        }
    }
    tmCheckSecSrvTag = 0;
    // Only window 1 keeps the timer going, and only when two servers are in use.
    if (FWindNo == 1 && TwoServers)
        tmCheckSecSrv->start();
}

bool TEditMnemo::SecondServerCheckRunning() const
{
    return FSecondProbe != nullptr;
}

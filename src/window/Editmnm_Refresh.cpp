// The command-state refresher: after anything happened in the application,
// each window recomputes the state of its commands from its own state and
// keeps its connection in step with the check of "Регистрация на сервере".

#include "editor/MScrBx.h"
#include "editor/SrvCommands.h"
#include "window/Editmnm.h"
#include "properties/LayersForm.h"
#include "window/Editmnm_GISMap.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexClasses.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QTimer>

TEditMnemo *SecondEditMnemo = nullptr;

namespace
{

// Watches the event loop: when it is about to wait and something other than
// a refresher pass happened since the last time, every window gets a pulse.
// Skipping the passes' own wake-ups keeps an idle program idle.
class TIdleHook : public QObject
{
public:
    using QObject::QObject;
    bool Dirty = true;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!(event->type() == QEvent::Timer && watched && qobject_cast<TEditorThread *>(watched->parent())))
            Dirty = true;
        return false;
    }

    void aboutToBlock()
    {
        // While a modal dialog is up the states stay frozen until it closes.
        if (!Dirty || QApplication::activeModalWidget())
            return;
        Dirty = false;
        PulseAllEditorThreads();
    }
};

} // namespace

void installIdleHook()
{
    static TIdleHook *hook = nullptr;
    if (hook || !qApp)
        return;
    hook = new TIdleHook(qApp);
    qApp->installEventFilter(hook);
    if (auto *d = QAbstractEventDispatcher::instance(qApp->thread()))
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, hook, [] { hook->aboutToBlock(); });
}

void PulseAllEditorThreads()
{
    for (int i = 1; i <= 4; ++i)
        if (TEditMnemo *w = EditMnemoTable[i])
            if (TEditorThread *t = w->EditorThread())
                t->Pulse();
}

// ---------------------------------------------------------------- TEditorThread

TEditorThread::TEditorThread(TEditMnemo *Window) : FEditMnemo(Window)
{
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    // At most about a hundred passes a second.
    FTimer->setInterval(10);
    connect(FTimer, &QTimer::timeout, this, &TEditorThread::Execute);
}

TEditorThread::~TEditorThread() = default;

void TEditorThread::Pulse()
{
    if (FEditMnemo && !FTimer->isActive())
        FTimer->start();
}

void TEditorThread::StopAndFree()
{
    FTimer->stop();
    FEditMnemo = nullptr;
}

void TEditorThread::Execute()
{
    // A pass that shows a dialog runs a nested loop; a pulse arriving then
    // is answered after the pass instead of inside it.
    if (!FEditMnemo)
        return;
    if (FRunning) {
        FTimer->start();
        return;
    }
    FRunning = true;
    FEditMnemo->SyncMethod();
    FRunning = false;
}

// ---------------------------------------------------------------- the pass

void TEditMnemo::SyncMethod()
{
    SecondEditMnemo = nullptr;
    for (int i = 2; i <= 4 && !SecondEditMnemo; ++i)
        SecondEditMnemo = EditMnemoTable[i];
    if (FWindNo == 0)
        return;
    if (Start_) {
        Start_ = false;
        cbLrs->setFocus();
    }
    TOracleSession *main = FOracleBase ? FOracleBase->ADatabase : nullptr;
    if (main && FConnectChecked != main->Connected())
        SyncConnection();
    if (FWindNo != 1 && main)
        SessionChange(main);
    if (CurEditMnemo == EditMnemoTable[1] && main) {
        DBWriteEnabled = main->Connected();
        MirrorToReserve = FOracleBase->BDatabase->Connected() && SecondServerOk;
    }
    RefreshCommands();
}

void TEditMnemo::RefreshCommands()
{
    ApplyCommandState(CommandState());
    refreshEditCommands();
    refreshArrangeCommands();
    refreshLinkCommands();
    RefreshGISMapCommands(this);
}

void TEditMnemo::SessionChange(TOracleSession *Sender)
{
    if (!FOracleBase)
        return;
    if (Sender == FOracleBase->ADatabase) {
        const bool connected = Sender->Connected();
        DBWriteEnabled = connected;
        miServer->setEnabled(connected);
        miServer->menuAction()->setEnabled(connected);
        if (TfrLayers *layers = TfrLayers::Instance())
            layers->SessionChanged(connected);
        if (connected && FWindNo == 1) {
            TTuvakQuery q;
            q.SetSQLText(QStringLiteral("SELECT NAME_, VALUE_ FROM SYS_PARA"));
            if (q.TuvakOpen())
                for (; !q.Eof(); q.Next()) {
                    const QString name = q.FieldAsString(QStringLiteral("NAME_"));
                    const QString value = q.FieldAsString(QStringLiteral("VALUE_"));
                    if (name == QLatin1String("FIRM00"))
                        FirmName = value;
                    else if (name == QLatin1String("SEND_WEB"))
                        SendWebPictures = value == QLatin1String("1");
                    else if (name == QLatin1String("TOPO_SERVER"))
                        SetUseTPLServer(value == QLatin1String("1"));
                }
        } else if (!connected) {
            clearServerMenus();
            FirmName.clear();
            SendWebPictures = false;
            SetUseTPLServer(false);
        }
    } else if (Sender == FOracleBase->BDatabase) {
        MirrorToReserve = Sender->Connected() && SecondServerOk;
    }
}

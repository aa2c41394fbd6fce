#include "window/Editmnm.h"
#include "window/Editmnm_TopoCommands.h"
#include "window/SettingsCommands.h"
#include "window/Editmnm_TmaDialogs.h"
#include "window/Editmnm_GISMap.h"
#include "window/RemoteServers.h"
#include "foundation/vexClasses.h"

#include "editor/EditHist.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SrvCommands.h"
#include "window/Compon_.h"
#include "elements/model/LayersGrid.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "telemetry/SignTable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

TEditMnemo *EditMnemoTable[5] = {};
int EditMnemoCount = 0;
TEditMnemo *CurEditMnemo = nullptr;
bool KeepSelection = false;

namespace
{

const QString kCRLF = QStringLiteral("\r\n");
const QString kQuote = QStringLiteral("\"");
const QString kAppTitle = QStringLiteral("Редактор мнемосхем");
const QString kLayersFile = QStringLiteral("Layers.ini");

QString layersPath()
{
    return QDir::current().filePath(kLayersFile);
}

// Takes w out of the window table; the later windows move down one slot.
void removeFromTable(TEditMnemo *w)
{
    for (int i = 1; i <= 4; ++i) {
        if (EditMnemoTable[i] != w)
            continue;
        for (int j = i; j < 4; ++j)
            EditMnemoTable[j] = EditMnemoTable[j + 1];
        EditMnemoTable[4] = nullptr;
        --EditMnemoCount;
        break;
    }
    if (CurEditMnemo == w)
        CurEditMnemo = nullptr;
}

// The main window has closed: the program ends, whatever else is on screen.
// Every other window closes as it does then, asking its own question (the
// generator whether to save its rows); a window that stays open does not
// keep the program, and what each keeps is written when it is destroyed.
void endProgram(QWidget *Main)
{
    QList<QPointer<QWidget>> others;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != Main && w->isVisible())
            others << w;
    for (const QPointer<QWidget> &w : others)
        if (w && w->isVisible())
            w->close();
    QCoreApplication::exit(0);
}

} // namespace

TEditMnemo *EditMnemoByIndex(int Index)
{
    if (Index == 0)
        return CurEditMnemo;
    return Index >= 1 && Index <= 4 ? EditMnemoTable[Index] : nullptr;
}

// ---------------------------------------------------------------- the window

TEditMnemo::TEditMnemo(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("EditMnemo"));
    setWindowTitle(kAppTitle);
    setAttribute(Qt::WA_QuitOnClose, true);
    resize(1024, 700);
    InstallTopologyServerHooks();

    for (int i = 1; i <= 4; ++i)
        if (!EditMnemoTable[i]) {
            EditMnemoTable[i] = this;
            FWindNo = i;
            ++EditMnemoCount;
            break;
        }

    // The menu and the tool bar, in their order (Editmnm_Menus.cpp).
    buildMenus();
    for (QAction *a : {miPixelsCoord, miMetricCoord})
        connect(a, &QAction::triggered, this, [this, a] { miCoordUnitClick(a); });
    // The two open buttons drop down their scheme menus. The menus are not
    // handed to the buttons: a menu given to a second action would report its
    // enabled state to that action instead of to its own item.
    for (const auto &pair : {std::pair{tbFileOpen, miFOpenLoc}, std::pair{tbmiFOpen, miFOpenSrv}}) {
        QAction *button = pair.first;
        QMenu *menu = pair.second;
        connect(button, &QAction::triggered, this, [this, button, menu] {
            QWidget *w = TBarOpenClose->widgetForAction(button);
            menu->exec(w ? w->mapToGlobal(QPoint(0, w->height())) : QCursor::pos());
        });
    }

    connect(mFileNew, &QAction::triggered, this, [this] { FileNew(mFileNew); });
    connect(miFSaveNew, &QAction::triggered, this, &TEditMnemo::miFSaveNewClick);
    connect(miFSaveAs, &QAction::triggered, this, &TEditMnemo::miFSaveAsClick);
    connect(miClose, &QAction::triggered, this, &TEditMnemo::miCloseClick);
    connect(miName, &QAction::triggered, this, &TEditMnemo::miNameClick);
    connect(miOpenAnotherWind, &QAction::triggered, this, &TEditMnemo::miOpenAnotherWindClick);
    connect(miSaveAnotherSel, &QAction::triggered, this, &TEditMnemo::miSaveAnotherSelClick);
    connect(miExit, &QAction::triggered, this, &TEditMnemo::FileExit);
    connect(miAbout, &QAction::triggered, this, &TEditMnemo::miAboutClick);
    connect(miSpeed, &QAction::triggered, this, &TEditMnemo::miSpeedClick);
    connect(miGiveBack, &QAction::triggered, this, &TEditMnemo::miGiveBackClick);
    connect(tbmiFSave, &QAction::triggered, this, &TEditMnemo::miGiveBackClick);
    connect(miFNew, &QAction::triggered, this, &TEditMnemo::miFNewClick);
    connect(miSaveForWeb, &QAction::triggered, this, &TEditMnemo::miSaveForWebClick);
    connect(miFSort, &QAction::triggered, this, &TEditMnemo::miFSortClick);
    connect(tbmiFSort, &QAction::triggered, this, &TEditMnemo::miFSortClick);
    connect(miUnlockMnemos, &QAction::triggered, this, &TEditMnemo::miUnlockMnemosClick);
    connect(miFImage, &QAction::triggered, this, &TEditMnemo::miFImageClick);
    connect(miConnect, &QAction::triggered, this, &TEditMnemo::miConnectClick);
    connect(tbConnect, &QAction::triggered, this, &TEditMnemo::miConnectClick);
    connect(miReconnect, &QAction::triggered, this, &TEditMnemo::miReconnectClick);
    connect(tbReConnect, &QAction::triggered, this, &TEditMnemo::miReconnectClick);
    connect(miNewServer, &QAction::triggered, this, &TEditMnemo::miNewServerClick);
    connect(tbNewServer, &QAction::triggered, this, &TEditMnemo::miNewServerClick);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    stbEdit = new QLabel(this);
    stbEdit->setObjectName(QStringLiteral("stbEdit"));
    statusBar()->addWidget(stbEdit, 1);

    FCanvasHolder = new QWidget(this);
    FCanvasHolder->setObjectName(QStringLiteral("CanvasHolder"));
    auto *lay = new QVBoxLayout(FCanvasHolder);
    lay->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(FCanvasHolder);
    buildViewCommands();
    buildPropertyCommands();
    buildPrintCommands();
    buildDesignerCommands();
    buildGeneratorCommands();
    buildEditCommands();
    buildTelemetryCommands();
    buildArrangeCommands();
    buildLinkCommands();
    BuildAddressingCommands(this);
    BuildSettingsCommands(this);
    buildTopologyCommands();
    buildServiceCommands();
    buildDebugCommands();
    BuildTmaDialogCommands(this);
    BuildGISMapCommands(this);
    assignHelpContexts();
    DirAndExeName = QDir::current().filePath(
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());

    tmCheckSecSrv = new QTimer(this);
    tmCheckSecSrv->setObjectName(QStringLiteral("tmCheckSecSrv"));
    tmCheckSecSrv->setInterval(1000);
    connect(tmCheckSecSrv, &QTimer::timeout, this, &TEditMnemo::tmCheckSecSrvTimer);
    FEditorThread = std::make_unique<TEditorThread>(this);
    if (FWindNo == 1)
        installIdleHook();
    // The session object lives with the first window; it reads tumo.ini of
    // the working folder.
    if (!FOracleBase)
        new TFOracleBase(this, QDir::currentPath());
    if (FWindNo == 1) {
        const auto change = [](TOracleSession *s) {
            if (TEditMnemo *w = EditMnemoTable[1])
                w->SessionChange(s);
        };
        FOracleBase->ADatabase->OnChange = change;
        if (TwoServers)
            FOracleBase->BDatabase->OnChange = change;
    }
    if (FWindNo == 1 && TwoServers)
        tmCheckSecSrv->start();
    miNewServer->setVisible(TwoServers);
    tbNewServer->setVisible(TwoServers);
    UpdateConnectHint();

    // The remote servers and the settings file of the later subsystems plug
    // in here, after the local catalogue.
    LoadLocalMenu(LocalDir, true);

    // Layer names: the main window reads them from the current folder, a
    // secondary window takes the main window's, and with them what the main
    // window's read of the file was. The reader alone tells a missing file
    // from one that cannot be read.
    TLayersList layers;
    FLayersFile = THeldFile(layersPath());
    if (FWindNo == 1) {
        if (layers.LoadFromFile(FLayersFile))
            SetLayerItems(layers);
        FLayersFile.TellFailedRead();
    } else if (EditMnemoTable[1] && EditMnemoTable[1] != this) {
        EditMnemoTable[1]->GetLayerItems(layers);
        SetLayerItems(layers);
        FLayersFile = EditMnemoTable[1]->FLayersFile;
    }
    if (cbLrs->count() > 0)
        cbLrs->setCurrentIndex(0);
    RestoreSettings();
    RefreshCommands();
}

TEditMnemo::~TEditMnemo()
{
    // Reports its own failures: nothing leaves the destructor.
    try {
        SaveSettings();
    } catch (...) {
    }
    FEditorThread->StopAndFree();
    tmCheckSecSrv->stop();
    if (FSecondProbe) {
        FSecondProbe->disconnect(this);
        FSecondProbe->wait(); // freed with the window, its parent
    }
    // The sessions die with this window: no change handler may reach it then.
    if (FOracleBase && FWindNo == 1) {
        FOracleBase->ADatabase->OnChange = nullptr;
        FOracleBase->BDatabase->OnChange = nullptr;
    }
    dropCanvas();
    ForgetMnemoLock(FLockMnemoId);
    // Every window writes its layer names; the last one closed wins.
    TLayersList layers;
    GetLayerItems(layers);
    try {
        if (!layers.SaveToFile(FLayersFile))
            FLayersFile.TellRefused();
    } catch (...) {
    }
    removeFromTable(this);
}

void TEditMnemo::ReportHiddenByLayers(int Hidden)
{
    // One line for the whole scheme, never a box per element: in the log
    // panel, which shows itself, and in the status bar when that is shown.
    if (Hidden <= 0)
        return;
    const QString text =
        QStringLiteral("Скрыто элементов на слоях вне списка слоев: %1 (\"Управление слоями...\")").arg(Hidden);
    statusBar()->showMessage(text);
    if (FTopoCommands)
        FTopoCommands->ShowLog({text});
}

void TEditMnemo::GetLayerItems(TListStrings &List) const
{
    List.Clear();
    for (int i = 0; i < cbLrs->count(); ++i)
        List.AddFlags(cbLrs->itemText(i), cbLrs->itemData(i).toInt());
}

void TEditMnemo::SetLayerItems(const TListStrings &List)
{
    cbLrs->clear();
    for (int i = 0; i < List.Count(); ++i)
        cbLrs->addItem(List.Strings(i), List.Flags(i));
}

void TEditMnemo::miAboutClick()
{
    QDialog about(this);
    about.setObjectName(QStringLiteral("About_Tuvak_o"));
    about.setWindowTitle(QStringLiteral("О программе"));
    auto *lay = new QVBoxLayout(&about);
    auto *text = new QLabel(&about);
    text->setObjectName(QStringLiteral("lbAbout"));
    text->setText(QStringLiteral("Модуль\n   ") + kQuote + kAppTitle + kQuote +
                  QStringLiteral("\n      v7.0.3"));
    lay->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    lay->addWidget(buttons);
    ExecModal(&about);
}

void TEditMnemo::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TEditMnemo::FormActivate()
{
    // The window left behind drops its selection unless the user keeps it.
    if (CurEditMnemo && CurEditMnemo != this && !KeepSelection)
        if (QAction *unselect = CurEditMnemo->FindCommand(QStringLiteral("mUnSelectAll"));
            unselect && unselect->isEnabled())
            unselect->trigger();
    CurEditMnemo = this;
    CurCoordUnit = TCoordUnit(FCoordUnit);
    FitFormToScreens(this);
    // A scheme to edit wants its palette, should it have been closed.
    if (FScrBox && F_Comp)
        ShowCompPalette(this);
}

void TEditMnemo::miCoordUnitClick(QAction *Sender)
{
    const int unit = Sender == miPixelsCoord ? cuPixels : cuMetric;
    if (unit == FCoordUnit)
        return;
    FCoordUnit = unit;
    CurCoordUnit = TCoordUnit(unit);
    RefreshGroupInspector();
}

void TEditMnemo::closeEvent(QCloseEvent *event)
{
    if (FWindNo == 1 && EditMnemoCount > 1) {
        const TModalResult r =
            MessageDlgAtMouse(QStringLiteral("*** ВНИМАНИЕ! ***") + kCRLF +
                                  QStringLiteral("Вы закрываете главное окно мнемосхем, однако имеются") +
                                  kCRLF + QStringLiteral("другие не закрытые окна мнемосхем.") + kCRLF +
                                  QStringLiteral("Закрытие главного окна приведёт к их закрытию тоже.") +
                                  kCRLF + QStringLiteral("Закрыть все окна мнемосхем ?"),
                              mtConfirmation, mbYesNo, 0);
        if (r != mrYes) {
            event->ignore();
            return;
        }
        for (int i = 4; i >= 2; --i)
            if (TEditMnemo *w = EditMnemoTable[i])
                w->close();
        if (EditMnemoCount > 1) {
            event->ignore();
            return;
        }
    }
    if (!CloseMnemo(false)) {
        event->ignore();
        return;
    }
    event->accept();
    if (FWindNo != 1) {
        FClosedWindNo = FWindNo; // its settings are written under this number
        removeFromTable(this);
        for (int i = 1; i <= 4; ++i)
            if (EditMnemoTable[i])
                EditMnemoTable[i]->FWindNo = i;
        FWindNo = 0;
        setAttribute(Qt::WA_DeleteOnClose);
        return;
    }
    endProgram(this);
}

void TEditMnemo::miOpenAnotherWindClick()
{
    if (EditMnemoCount >= 4)
        return;
    auto *w = new TEditMnemo; // a secondary window frees itself when closed
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    for (int i = 1; i <= 4; ++i)
        if (EditMnemoTable[i])
            EditMnemoTable[i]->RefreshCommands();
}

void TEditMnemo::miSaveAnotherSelClick()
{
    KeepSelection = miSaveAnotherSel->isChecked();
}

void TEditMnemo::FileExit()
{
    close();
}

// ---------------------------------------------------------------- schemes
bool TEditMnemo::CloseWindowMnemo(bool AskMissing)
{
    if (!CloseMnemo(AskMissing))
        return false;
    setWindowTitle(kAppTitle);
    FCurMenuItem = nullptr;
    return true;
}

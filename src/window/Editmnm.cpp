#include "window/Editmnm.h"
#include "window/Editmnm_TopoCommands.h"
#include "window/SettingsCommands.h"
#include "properties/LayersForm.h"
#include "window/Editmnm_TmaDialogs.h"
#include "window/Editmnm_GISMap.h"
#include "addressing/PanelTest.h"
#include "window/RemoteServers.h"
#include "foundation/vexClasses.h"

#include "editor/EditHist.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SrvCommands.h"
#include "editor/TuvakShape.h"
#include "window/Compon_.h"
#include "window/ElementHints.h"
#include "elements/model/LayersGrid.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "gis/GISInstall.h"
#include "telemetry/SignTable.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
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

} // namespace

TEditMnemo *EditMnemoByIndex(int Index)
{
    if (Index == 0)
        return CurEditMnemo;
    return Index >= 1 && Index <= 4 ? EditMnemoTable[Index] : nullptr;
}

// ---------------------------------------------------------------- catalogue

TMapMnemo::TMapMnemo(TEditMnemo *AOwner, const QString &FileName, bool FreeMnemo)
    : FOwner(AOwner), FMap(SharedMapFile(FileName))
{
    if (FreeMnemo)
        FOwner->CloseWindowMnemo(false);
    FOwner->miFOpenLoc->clear();
    FOwner->mFileDelete->clear();
    QStringList sections;
    FMap->ReadSections(sections);
    for (const QString &s : sections) {
        TMapRecordType rec;
        FMap->GetMapRec(s, rec);
        TMnmMenuItemIndex idx;
        FOwner->NewItemOpenDelete(rec, QFileInfo(FileName).absolutePath(), idx, false);
    }
}

bool TMapMnemo::DeleteFromMap(TMnmMenuItem *mi)
{
    const QString name = mi->objectName();
    const TMnmMenuItemIndex idx = mi->MnmMenuItemIndex();
    // The catalogue is shared: every window of the folder drops the entry.
    for (int i = 1; i <= 4; ++i) {
        TEditMnemo *w = EditMnemoTable[i];
        if (!w || !w->MapMnemo || w->MapMnemo->Map() != FMap.get())
            continue;
        TMnmMenuItemIndex at = idx;
        if (w != FOwner && !FindMnemoMenuIndex(w->miFOpenLoc, name, at))
            continue;
        FreeMnmMenuItem(w->miFOpenLoc, at);
        FreeMnmMenuItem(w->mFileDelete, at);
    }
    return FMap->DeleteFromMap(name);
}

bool TMapMnemo::UpdateMapRec(const QString &Section, TMapRecordType &AMapRec)
{
    const bool ok = FMap->UpdateMapRec(Section, AMapRec);
    if (TMnmMenuItem *cur = FOwner->CurMenuItem()) {
        cur->SetCaption(AMapRec.LongName);
        if (TMnmMenuItem *del = MnmMenuItemByIndex(FOwner->mFileDelete, cur->MnmMenuItemIndex()))
            del->SetCaption(AMapRec.LongName);
        cur->Rec.MMenu1 = AMapRec.MMenu1;
        cur->Rec.MMenu2 = AMapRec.MMenu2;
        cur->Rec.LongName = AMapRec.LongName;
        cur->Rec.Color = AMapRec.Color;
        cur->Rec.F_Show = AMapRec.F_Show;
        FOwner->setWindowTitle(AMapRec.LongName);
        // The same colour again must not turn "Стандартный цвет" off.
        if (TMSB *box = FOwner->VScrollBox(); box && box->Color() != AMapRec.Color)
            box->SetColor(AMapRec.Color);
    }
    return ok;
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
    // secondary window takes the main window's.
    TLayersList layers;
    if (FWindNo == 1) {
        if (QFileInfo::exists(layersPath()) && layers.LoadFromFile(layersPath()))
            SetLayerItems(layers);
    } else if (EditMnemoTable[1] && EditMnemoTable[1] != this) {
        EditMnemoTable[1]->GetLayerItems(layers);
        SetLayerItems(layers);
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
    layers.SaveToFile(layersPath());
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
    }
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

void TEditMnemo::SetVScrollBox(std::unique_ptr<TMSB> Box)
{
    // The mouse editing of the old canvas writes into it when it goes.
    FMouseEdit.reset();
    FScrBox = std::move(Box);
    // Area rectangles belong to the scheme they were drawn on.
    if (QAction *a = FindCommand(QStringLiteral("miViewLinkCP")))
        a->setChecked(false);
}

void TEditMnemo::dropCanvas()
{
    if (FTopoCommands && FScrBox)
        FTopoCommands->SchemeClosing();
    ClearEditHistory();
    // The mouse editing unhooks itself from the canvas: it goes first.
    FMouseEdit.reset();
    FScrBox.reset();
}

std::unique_ptr<TMSB> TEditMnemo::NewCanvas()
{
    auto box = std::make_unique<TMSB>(nullptr, FCanvasHolder);
    box->hide();
    return box;
}

void TEditMnemo::LoadLocalMenu(const QString &Dir, bool FreeMnemo)
{
    MapMnemo.reset();
    MapMnemo = std::make_unique<TMapMnemo>(this, QDir(Dir).filePath(QStringLiteral("Map.mmn")), FreeMnemo);
}

void TEditMnemo::NewItemOpenDelete(const TMapRecordType &Rec, const QString &Dir, TMnmMenuItemIndex &Index,
                                   bool ForAll)
{
    for (int i = 1; i <= 4; ++i) {
        TEditMnemo *w = ForAll ? EditMnemoTable[i] : (i == 1 ? this : nullptr);
        if (!w)
            continue;
        const QString path = SchemeFilePath(Dir, Rec.DBFName, QStringLiteral(".mnm"));
        const bool exists = !path.isEmpty() && QFileInfo(path).isFile();
        TMnmMenuItem *open =
            AddMnmMenuItem(Rec, exists, w->miFOpenLoc, [w](TMnmMenuItem *item) { w->miFOpenLocClick(item); });
        AddMnmMenuItem(Rec, true, w->mFileDelete, [w](TMnmMenuItem *item) { w->FileDelete(item); });
        if (w == this)
            Index = open->MnmMenuItemIndex();
    }
}

void TEditMnemo::SetupMnemo(TMapRecordType Rec, QMenu *Menu, bool FromServer, TMnmMenuItemIndex Index)
{
    // Map files from the server come with the map underlay.
    TMSB *box = FScrBox.get();
    // The canvas text (its widget title) is the scheme's long name.
    const QString caption = box->windowTitle();
    setWindowTitle(caption);
    // The map underlay: newer files from the server, then the map itself.
    if (box->UseGISMap()) {
        SetupCanvasMap(box, FromServer, FOracleBase ? FOracleBase->ADatabase : nullptr);
        ConnectGISMapMouse(this);
    }
    // A scheme opens at 100 %.
    setupCanvasView(box);
    if (Index.ItemIndex == -2) {
        TMnemoGrid *g = box->Grid();
        g->SetGridMain(GridMain_);
        g->SetGridWidth(GridWidth_);
        g->SetGridHeight(GridHeight_);
        g->SetGridDWidth(GridDWidth_);
        g->SetGridDHeight(GridDHeight_);
        g->SetGridColorB(GridColorB_);
        g->SetGridColorS(GridColorS_);
    }
    stbEdit->clear();
    TMnmMenuItemIndex at = Index;
    if (Index.ItemIndex < 0)
        NewItemOpenDelete(Rec, LocalDir, at, true);
    FCurMenuItem = MnmMenuItemByIndex(Menu, at);
    if (TMnmMenuItem *cur = FCurMenuItem) {
        cur->Rec.MnmName = box->MnmName();
        cur->SetCaption(caption);
        cur->Rec.LongName = caption;
        cur->Rec.MMenu1 = box->MMenu1();
        cur->Rec.MMenu2 = box->MMenu2();
    }
    if (TfrLayers *layers = TfrLayers::Instance())
        layers->MyScrollBox = box;
    // Every element takes the visibility and sensitivity of its layer. Without
    // any layer names (no layer file) nothing is known of the layers, and the
    // scheme is shown whole rather than emptied.
    if (cbLrs->count() > 0) {
        TLayersList layers;
        GetLayerItems(layers);
        int beyond = 0;
        for (int i = 0; i < box->ComponentCount(); ++i)
            if (auto *e = dynamic_cast<TMyControl *>(box->Components(i))) {
                e->SetVisSend(&layers);
                beyond += e->MyLevel() > layers.Count() ? 1 : 0;
            }
        ReportHiddenByLayers(beyond);
    }
    if (FromServer)
        loadServerPictures();
    // Element hints from the signal table; with "Восстанавливать подсказку"
    // the table's names replace the hints the scheme brought.
    if (SignTable)
        AddHints(box, SignTable.get(), miOldHint->isChecked());
    setupMouseEditing(box);
    FCanvasHolder->layout()->addWidget(box);
    // The frame is drawn over the elements read in.
    box->Shape->BringToFront();
    box->show();
    box->setFocus();
    box->SetAutoSetURI(true);
    RefreshCommands();
}

void TEditMnemo::setupMouseEditing(TMSB *Box)
{
    FMouseEdit = std::make_unique<TMouseEdit>(Box);
    TMouseEdit *ed = FMouseEdit.get();
    ed->DialogOwner = this;
    ed->InstallAll();
    ed->PanelTestMode = [this] { return PanelTestStampMode(FindCommand(QStringLiteral("miTestInd"))); };
    applyEditOptions(); // the window's switches: group move, pan, line and TMA selection
    if (FTopoCommands)
        FTopoCommands->ApplyMouseView(); // a topology view on stays on for the new canvas
    ed->CurrentLayer = cbLrs->count() > 0 && cbLrs->currentIndex() >= 0 ? cbLrs->currentIndex() + 1 : -1;
    ed->OnPlaced = [this](TMyControl *E) {
        if (cbLrs->count() > 0) {
            TLayersList layers;
            GetLayerItems(layers);
            E->SetVisSend(&layers);
        }
        RefreshCommands();
    };
    // The undo history takes each finished edit here.
    setupEditHistory(Box);
    setupArrangeHooks(Box);
    setupLinkHooks(Box);
    Box->OnStatusHint = [this](const QString &Text) { stbEdit->setText(Text); };
    // After a zoom the current window's refresher gets a pulse.
    Box->OnScaleChanged = [] {
        if (CurEditMnemo && CurEditMnemo->EditorThread())
            CurEditMnemo->EditorThread()->Pulse();
    };
    // New elements take the template of their class and kind kept by the main window.
    ed->TemplateFor = [](const QString &Key) -> TComponent * {
        TEditMnemo *main = EditMnemoTable[1];
        if (!main)
            return nullptr;
        for (const auto &[key, t] : main->StoredMyComp)
            if (key == Key)
                return t.get();
        return nullptr;
    };
    ed->ChoosePicture = [this] {
        return getOpenFileName(this, QString(), QString(), QStringLiteral("Картинки (*.bmp *.jpg)"));
    };
    ed->LoadPicture = [](TMyControl *E, const QString &File) {
        if (LoadPlacedPicture(E, File))
            return true;
        ShowMessageAtMouse(QStringLiteral("Не удалось прочитать картинку ") + kQuote + File + kQuote);
        return false;
    };
    // One palette for the program, made with the first scheme and shown
    // again with every scheme, should a window manager have closed it.
    if (!F_Comp) {
        F_Comp = new TF_Comp(EditMnemoTable[1] ? static_cast<QWidget *>(EditMnemoTable[1]) : this);
        // Where the user left it; a first start puts it over the scheme's corner.
        if (!F_Comp->BoundsRestored())
            placePalette(F_Comp);
    }
    ShowCompPalette(this);
}

bool TEditMnemo::CloseMnemo(bool AskMissing)
{
    if (!FScrBox)
        return true;
    // Topology and real-state views of the topology subsystem close here.
    const QString name = FCurMenuItem ? FCurMenuItem->objectName() : FScrBox->Name();
    const QString scheme =
        kQuote + name + kQuote + QStringLiteral(" схемы ") + kQuote + windowTitle() + kQuote;
    bool declined = false;
    // Asked whatever changed: the scheme's stream does not hold what a save
    // writes beside it (the topology built since the last save).
    if (FCopyOne) {
        const TModalResult r = MessageDlgAtMouse(QStringLiteral("Внимание ! Файл ") + scheme +
                                                     QStringLiteral(" Сохранить в локальном каталоге?"),
                                                 mtWarning, mbYesNoCancel, 0);
        if (r == mrCancel || r == mrNone)
            return false;
        // A save that failed keeps the scheme open: nothing is lost.
        if (r == mrYes && !miFSaveNewClick())
            return false;
        declined = r == mrNo;
    }
    // A catalogue entry whose file is not there (a scheme from the server, or
    // one added to the server and not saved here) leaves with the scheme.
    const auto fileMissing = [this] {
        const QString path = SchemeFilePath(LocalDir, FCurMenuItem->Rec.DBFName, QStringLiteral(".mnm"));
        return path.isEmpty() || !QFileInfo(path).isFile();
    };
    if (FCurMenuItem && FCopyOne && (!FCurMenuItem->isEnabled() || fileMissing())) {
        // Declining the save above already answered for an entry made here.
        if (AskMissing && !(declined && FCurMenuItem->isEnabled()) &&
            MessageDlgAtMouse(QStringLiteral("Внимание ! Файл ") + scheme +
                                  QStringLiteral(" в локальном каталоге отсутствует. Продолжить?"),
                              mtWarning, mbOKCancel, 0) != mrOk)
            return false;
        MapMnemo->DeleteFromMap(FCurMenuItem);
        FCurMenuItem = nullptr;
    }
    dropCanvas();
    if (FLockMnemoId > 0 && !StructureOutdated)
        LockMnemo(FLockMnemoId, false);
    RefreshCommands();
    return true;
}

bool TEditMnemo::CloseWindowMnemo(bool AskMissing)
{
    if (!CloseMnemo(AskMissing))
        return false;
    setWindowTitle(kAppTitle);
    FCurMenuItem = nullptr;
    return true;
}

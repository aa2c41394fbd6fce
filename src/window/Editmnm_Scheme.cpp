// The scheme on the window's canvas: the canvas made, set up for the scheme
// opened with its mouse editing, and dropped when the scheme closes.

#include "addressing/PanelTest.h"
#include "editor/TuvakShape.h"
#include "properties/LayersForm.h"
#include "window/Editmnm.h"
#include "window/Editmnm_GISMap.h"

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SrvCommands.h"
#include "elements/model/LayersGrid.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "gis/GISInstall.h"
#include "window/Compon_.h"
#include "window/Editmnm_TopoCommands.h"
#include "window/ElementHints.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>

namespace
{
const QString kQuote = QStringLiteral("\"");
} // namespace

void TEditMnemo::SetVScrollBox(std::unique_ptr<TMSB> Box)
{
    // The mouse editing of the old canvas writes into it when it goes.
    FMouseEdit.reset();
    FScrBox = std::move(Box);
    // Its right click opens the element menu; the window's own must not follow.
    if (FScrBox)
        FScrBox->setContextMenuPolicy(Qt::PreventContextMenu);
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
    FTopologyFile = THeldFile();
}

std::unique_ptr<TMSB> TEditMnemo::NewCanvas()
{
    auto box = std::make_unique<TMSB>(nullptr, FCanvasHolder);
    box->hide();
    return box;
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
    ed->CurrentLayer = [this] { return cbLrs->count() > 0 && cbLrs->currentIndex() >= 0 ? CurLevel() : -1; };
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
    }
    // Only an entry whose item says its file is not here (a new scheme never
    // saved, a scheme from the server) leaves with the scheme. A file that
    // cannot be read now (a link into a share that is away) keeps its entry.
    if (FCurMenuItem && FCopyOne && !FCurMenuItem->isEnabled()) {
        if (AskMissing &&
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

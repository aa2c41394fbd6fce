// The undo and redo commands of the editor window, the items of the edit
// menu they share with the clipboard and selection commands, and the seam
// through which the property editors record their changes.

#include "editor/EditHist.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "elements/model/LayersGrid.h"
#include "elements/model/MyPoliLine.h"
#include "window/Editmnm.h"

#include <QComboBox>
#include <QToolBar>

// Creates the edit actions and the history object, wires the actions to their commands, and keeps
// enabled states and captions in step with the history. buildEditCommands has to run first,
// because refreshEditCommands and the record methods use FEditHist unchecked. setupEditHistory
// then ties the history to one canvas: mouse edits and bounds changes of the selection list arrive
// through callbacks, while the property editors call the Add methods directly. FEditHistUndoItem
// is the shared position that separates the records to undo from those to redo. ClearEditHistory
// detaches the canvas but keeps the history object.
void TEditMnemo::buildEditCommands()
{
    FEditHist = std::make_unique<TEditHist>();
    FMyControlList = std::make_unique<TMyControlList>(this);

    // Each item goes to the place the window's menu keeps for it.
    auto item = [this](const char *name, const QString &caption, const char *shortcut) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        // An empty string means no shortcut, as for miDupl and miCopyTMA.
        if (*shortcut)
            a->setShortcut(QKeySequence(QLatin1String(shortcut)));
        PlaceMenuItem(a);
        return a;
    };
    mSelectAll = item("mSelectAll", QStringLiteral("Выделить все"), "Ctrl+A");
    mInvertAll = item("mInvertAll", QStringLiteral("Обратить выделение"), "Ctrl+S");
    mUnSelectAll = item("mUnSelectAll", QStringLiteral("Отменить выделение"), "Ctrl+D");
    mCut = item("mCut", QStringLiteral("Вырезать"), "Ctrl+X");
    mCopy = item("mCopy", QStringLiteral("Копировать"), "Ctrl+C");
    mPaste = item("mPaste", QStringLiteral("Вставить"), "Ctrl+V");
    miDupl = item("miDupl", QStringLiteral("&Дублировать"), "");
    miDel = item("miDel", QStringLiteral("&Удалить"), "Del");
    miUndo = item("miUndo", QStringLiteral("Отменить"), "Ctrl+Z");
    miRedo = item("miRedo", QStringLiteral("Вернуть"), "Ctrl+Alt+Z");
    for (QAction *a : {mUnSelectAll, mCut, mCopy, mPaste, miDupl, miDel})
        a->setEnabled(false);
    miCopyTMA = item("miCopyTMA", QStringLiteral("Сохранять ТМА при копировании"), "");
    miCopyTMA->setCheckable(true);

    auto tool = [this](const char *name, const QString &hint) {
        auto *a = new QAction(hint, TBarOpenClose);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        PlaceToolButton(a);
        return a;
    };
    tbCopyTMA = tool("tbCopyTMA", QStringLiteral("Сохранять ТМА при копировании"));
    tbCopyTMA->setCheckable(true);
    tbUndo = tool("tbUndo", QStringLiteral("Отменить"));
    tbRedo = tool("tbRedo", QStringLiteral("Вернуть"));

    connect(mSelectAll, &QAction::triggered, this, [this] { mSelectAllClick(); });
    connect(mInvertAll, &QAction::triggered, this, [this] { mInvertAllClick(); });
    connect(mUnSelectAll, &QAction::triggered, this, [this] { mUnSelectAllClick(); });
    // One handler serves all four commands and tells them apart by the action it is passed.
    for (QAction *a : {mCut, mCopy, miDupl, miDel})
        connect(a, &QAction::triggered, this, [this, a] { mCutClick(a); });
    connect(mPaste, &QAction::triggered, this, [this] { mPasteClick(); });
    for (QAction *a : {miUndo, tbUndo})
        connect(a, &QAction::triggered, this, [this] { tbUndoClick(); });
    for (QAction *a : {miRedo, tbRedo})
        connect(a, &QAction::triggered, this, [this] { tbRedoClick(); });
    // The command toggles the check of both itself.
    connect(miCopyTMA, &QAction::triggered, this, [this] {
        // Qt has already flipped a checkable action when triggered arrives. Flipping it back
        // restores the state before the click, so the toggle in the command counts once: off, on
        // by Qt, off here, on by the command.
        miCopyTMA->setChecked(!miCopyTMA->isChecked());
        miCopyTMAClick();
    });
    connect(tbCopyTMA, &QAction::triggered, this, [this] {
        tbCopyTMA->setChecked(!tbCopyTMA->isChecked());
        miCopyTMAClick();
    });

    // The callback is set before the first caption update, so later caption changes reported by
    // the history reach both the menu and the tool bar.
    FEditHist->OnCaptions = [this] { UpdateUndoCaptions(); };
    UpdateUndoCaptions();
    miUndo->setEnabled(false);
    miRedo->setEnabled(false);
    tbUndo->setEnabled(false);
    tbRedo->setEnabled(false);
}

// Everything here depends on a canvas shown at 100 %, the clipboard and selection commands
// included. With 3 records and the undo position at 2, both undo and redo are enabled; at 0 only
// redo is, at 3 only undo.
void TEditMnemo::refreshEditCommands()
{
    const bool E = VPanelExist() && FScrBox->Scale() == 100;
    // VPanelExist() is tested first, so FScrBox is not touched without a panel; a missing
    // selection list counts as nothing selected.
    const int selected = VPanelExist() && FScrBox->ListOfSelect ? FScrBox->ListOfSelect->Count() : 0;
    // The history is replayed at 100 % only, where its positions hold.
    const bool undo = E && FEditHist->FEditHistUndoItem > 0;
    const bool redo = E && FEditHist->FEditHistUndoItem < FEditHist->FEditHistCount;
    miUndo->setEnabled(undo);
    tbUndo->setEnabled(undo);
    miRedo->setEnabled(redo);
    tbRedo->setEnabled(redo);
    mPaste->setEnabled(E && ClipboardList != nullptr);
    for (QAction *a : {mCut, mCopy, miDupl, miDel})
        a->setEnabled(E && selected > 0);
    mSelectAll->setEnabled(E);
    mInvertAll->setEnabled(E);
    mUnSelectAll->setEnabled(E && selected > 0);
}

// FEditHist, FMouseEdit and the selection list of Box must exist before this call, since the
// callbacks are assigned through them without a check.
void TEditMnemo::setupEditHistory(TMSB *Box)
{
    FEditHist->SetBox(Box);
    FEditHist->OnInstall = [this](TMyControl *E) {
        if (FMouseEdit)
            FMouseEdit->InstallHandlers(E);
        // With an empty layer box the element keeps its visibility as it is. The list is a local,
        // so its address holds only during the SetVisSend call.
        if (cbLrs->count() > 0) {
            TLayersList layers;
            GetLayerItems(layers);
            E->SetVisSend(&layers);
        }
    };
    // Elements lose their selected mark first and then leave the list in one call, so
    // selectionDone gets the count of those that remain.
    FEditHist->OnUnselect = [this, Box](const std::vector<TMyControl *> &Elements) {
        std::vector<TControl *> leaving;
        leaving.reserve(Elements.size());
        for (TMyControl *E : Elements) {
            E->SetSelect(false);
            leaving.push_back(E);
        }
        Box->ListOfSelect->RemoveSels(leaving);
        selectionDone(Box->ListOfSelect->Count());
    };
    // The callbacks keep this raw pointer, so the history object must not be replaced while they
    // are installed.
    TEditHist *hist = FEditHist.get();
    FMouseEdit->OnEdit = [this, hist](const TEditRecord &R) {
        if (R.Kind == edBounds) {
            // A bounds record holds offsets of the four sides for all the controls together, not
            // their final positions.
            hist->AddBoundsHistItem(R.Offsets.Left, R.Offsets.Top, R.Offsets.Right, R.Offsets.Bottom,
                                    R.Controls);
        } else if (auto *line = R.Controls.empty() ? nullptr : dynamic_cast<TMyPoliLine *>(R.Controls[0])) {
            // A kind that is neither a move nor an insert is recorded as a point deletion, so a
            // new record kind needs its own branch. Only the first control is looked at, and if it
            // is not a polyline nothing is recorded.
            const TEditAction kind = R.Kind == edMovePoint  ? TEditAction::edMovePoint
                                     : R.Kind == edInsPoint ? TEditAction::edInsPoint
                                                            : TEditAction::edDelPoint;
            hist->AddPointHistItem(kind, line, R.Point, R.Index);
        }
        RefreshCommands();
    };
    Box->ListOfSelect->OnBoundsRecord = [this, hist](const TRect &Offsets,
                                                     const std::vector<TControl *> &Controls) {
        hist->AddBoundsHistItem(Offsets.Left, Offsets.Top, Offsets.Right, Offsets.Bottom, Controls);
        RefreshCommands();
    };
}

void TEditMnemo::tbUndoClick()
{
    if (FEditHist->Undo())
        RefreshCommands();
}

void TEditMnemo::tbRedoClick()
{
    if (FEditHist->Redo())
        RefreshCommands();
}

void TEditMnemo::UpdateUndoCaptions()
{
    // The other three actions are created in the same method as miUndo, so this one test covers
    // them.
    if (!miUndo)
        return;
    miUndo->setText(FEditHist->UndoCaption());
    miRedo->setText(FEditHist->RedoCaption());
    tbUndo->setToolTip(miUndo->text());
    tbRedo->setToolTip(miRedo->text());
}

void TEditMnemo::ClearEditHistory()
{
    if (FEditHist)
        FEditHist->SetBox(nullptr);
}

// ---------------------------------------------------------------- IEditHistory

int TEditMnemo::AddPropHistItem(const QString &NameEng, const QString &NameRus, TTypeKind TypeKind,
                                const QVariant &NewValue)
{
    FEditHist->AddPropHistItem(NameEng, NameRus, TypeKind, NewValue);
    // The position after the new record serves as its number, counted from 1, for
    // AddControlPropItem. Unlike the mouse callbacks, this method does not call RefreshCommands
    // itself.
    return FEditHist->FEditHistUndoItem;
}

int TEditMnemo::AddPropHistItem(const QString &NameEng, const QString &NameRus, const TPersistent *NewValue)
{
    FEditHist->AddPropHistItem(NameEng, NameRus, NewValue);
    return FEditHist->FEditHistUndoItem;
}

// The range is tested before the record is read: with 3 records, 0 and 4 are dropped, and 3 is
// taken only if it is a property record.
void TEditMnemo::AddControlPropItem(int Record, TMyControl *MyControl, const QString &PropName)
{
    // A number that no longer names an open property record is ignored.
    if (Record < 1 || Record > FEditHist->FEditHistCount ||
        FEditHist->Record(Record).Action != TEditAction::edProperty)
        return;
    FEditHist->AddControlPropItem(&FEditHist->Record(Record), MyControl, PropName);
}

void TEditMnemo::AddElementsHistItem(const QString &Caption, const QList<TMyControl *> &Elements)
{
    // The copy into a vector holds pointers only; the elements themselves are not duplicated.
    FEditHist->AddElementsHistItem(Caption, std::vector<TMyControl *>(Elements.begin(), Elements.end()));
}

// The undo and redo commands of the editor window, the items of the edit
// menu they share with the clipboard and selection commands, and the seam
// through which the property editors record their changes.

#include "editor/EditHist.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "editor/window/Editmnm.h"
#include "editor/window/EditmnmIcons.h"
#include "elements/model/LayersGrid.h"
#include "elements/model/MyPoliLine.h"

#include <QComboBox>
#include <QMenu>
#include <QToolBar>

namespace
{

// Adds a named item in front of before, or at the end of the menu when before is null. The menu is
// the action's parent and so deletes it.
QAction *editItem(QMenu *menu, QAction *before, const char *name, const QString &caption,
                  const char *shortcut = nullptr)
{
    auto *a = new QAction(caption, menu);
    a->setObjectName(QLatin1String(name));
    if (shortcut)
        a->setShortcut(QKeySequence(QLatin1String(shortcut)));
    menu->insertAction(before, a);
    return a;
}

// Toolbar counterpart of editItem: the hint serves as both text and tooltip, and a null before
// appends.
QAction *editTool(QToolBar *bar, QAction *before, const char *name, const QString &hint)
{
    auto *a = new QAction(hint, bar);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    bar->insertAction(before, a);
    SetToolIcon(a);
    return a;
}

} // namespace

// Needs the edit and settings menus, the toolbar, miSaveAnotherSel and tbAutoSave to exist
// already. It also creates the history, so it must run before setupEditHistory, which dereferences
// it.
void TEditMnemo::buildEditCommands()
{
    FEditHist = std::make_unique<TEditHist>();
    FMyControlList = std::make_unique<TMyControlList>(this);

    // "&Правка": the selection commands, the clipboard and the history first.
    QAction *first = mEdit->actions().value(0);
    // Each item goes in front of the same action, so the menu shows them in the order of these
    // calls, ahead of whatever it held before.
    mSelectAll = editItem(mEdit, first, "mSelectAll", QStringLiteral("Выделить все"), "Ctrl+A");
    mInvertAll = editItem(mEdit, first, "mInvertAll", QStringLiteral("Обратить выделение"), "Ctrl+S");
    mUnSelectAll = editItem(mEdit, first, "mUnSelectAll", QStringLiteral("Отменить выделение"), "Ctrl+D");
    mUnSelectAll->setEnabled(false);
    mEdit->insertSeparator(first);
    mCut = editItem(mEdit, first, "mCut", QStringLiteral("Вырезать"), "Ctrl+X");
    mCopy = editItem(mEdit, first, "mCopy", QStringLiteral("Копировать"), "Ctrl+C");
    mPaste = editItem(mEdit, first, "mPaste", QStringLiteral("Вставить"), "Ctrl+V");
    miDupl = editItem(mEdit, first, "miDupl", QStringLiteral("&Дублировать"));
    miDel = editItem(mEdit, first, "miDel", QStringLiteral("&Удалить"), "Del");
    for (QAction *a : {mCut, mCopy, mPaste, miDupl, miDel})
        a->setEnabled(false);
    miUndo = editItem(mEdit, first, "miUndo", QStringLiteral("Отменить"), "Ctrl+Z");
    miRedo = editItem(mEdit, first, "miRedo", QStringLiteral("Вернуть"), "Ctrl+Alt+Z");
    if (first)
        mEdit->insertSeparator(first);

    // "&Настройки": the switch of the copies' TMA before the selection switch.
    miCopyTMA = new QAction(QStringLiteral("Сохранять ТМА при копировании"), miSetting);
    miCopyTMA->setObjectName(QStringLiteral("miCopyTMA"));
    miCopyTMA->setCheckable(true);
    miSetting->insertAction(miSaveAnotherSel, miCopyTMA);

    // Tool buttons: the TMA switch before autosave, undo and redo after it.
    const QList<QAction *> tools = TBarOpenClose->actions();
    const int at = tools.indexOf(tbAutoSave);
    // Found before anything is inserted. With A, autosave, B on the bar the neighbour is B, and
    // the result is A, TMA switch, autosave, separator, undo, redo, B. If autosave is last or
    // absent this is null and the new buttons go to the end.
    QAction *afterAutoSave = at >= 0 && at + 1 < tools.size() ? tools[at + 1] : nullptr;
    tbCopyTMA =
        editTool(TBarOpenClose, tbAutoSave, "tbCopyTMA", QStringLiteral("Сохранять ТМА при копировании"));
    tbCopyTMA->setCheckable(true);
    TBarOpenClose->insertSeparator(afterAutoSave);
    tbUndo = editTool(TBarOpenClose, afterAutoSave, "tbUndo", QStringLiteral("Отменить"));
    tbRedo = editTool(TBarOpenClose, afterAutoSave, "tbRedo", QStringLiteral("Вернуть"));

    connect(mSelectAll, &QAction::triggered, this, [this] { mSelectAllClick(); });
    connect(mInvertAll, &QAction::triggered, this, [this] { mInvertAllClick(); });
    connect(mUnSelectAll, &QAction::triggered, this, [this] { mUnSelectAllClick(); });
    // One handler serves four commands and is passed the action to tell them apart. The action is
    // captured by value because the loop variable changes.
    for (QAction *a : {mCut, mCopy, miDupl, miDel})
        connect(a, &QAction::triggered, this, [this, a] { mCutClick(a); });
    connect(mPaste, &QAction::triggered, this, [this] { mPasteClick(); });
    for (QAction *a : {miUndo, tbUndo})
        connect(a, &QAction::triggered, this, [this] { tbUndoClick(); });
    for (QAction *a : {miRedo, tbRedo})
        connect(a, &QAction::triggered, this, [this] { tbRedoClick(); });
    // The command toggles the check of both itself.
    connect(miCopyTMA, &QAction::triggered, this, [this] {
        // Qt has already flipped a checkable action when triggered arrives, so this flips it back
        // and miCopyTMAClick starts from the old state. setChecked does not emit triggered, so
        // there is no recursion.
        miCopyTMA->setChecked(!miCopyTMA->isChecked());
        miCopyTMAClick();
    });
    connect(tbCopyTMA, &QAction::triggered, this, [this] {
        tbCopyTMA->setChecked(!tbCopyTMA->isChecked());
        miCopyTMAClick();
    });

    // Set only after the four undo and redo actions exist, since the callback writes their texts.
    // The direct call after it supplies the first captions.
    FEditHist->OnCaptions = [this] { UpdateUndoCaptions(); };
    UpdateUndoCaptions();
    miUndo->setEnabled(false);
    miRedo->setEnabled(false);
    tbUndo->setEnabled(false);
    tbRedo->setEnabled(false);
}

// Brings the enabled state in line with the box, the selection, the clipboard and the history.
// VPanelExist is tested first in each condition because FScrBox is dereferenced right after it.
void TEditMnemo::refreshEditCommands()
{
    const bool E = VPanelExist() && FScrBox->Scale() == 100;
    const int selected = VPanelExist() && FScrBox->ListOfSelect ? FScrBox->ListOfSelect->Count() : 0;
    // The history is replayed at 100 % only, where its positions hold.
    const bool undo = E && FEditHist->FEditHistUndoItem > 0;
    // FEditHistUndoItem counts the records that can still be undone. With 5 records and a position
    // of 3 both commands are on; at 0 only redo is, at 5 only undo.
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

// Ties the history, the mouse editor and the selection list to one box. FMouseEdit and the box's
// ListOfSelect must exist by now. The callbacks keep plain pointers to Box and to the history, so
// neither may be destroyed while a callback can still fire.
void TEditMnemo::setupEditHistory(TMSB *Box)
{
    FEditHist->SetBox(Box);
    FEditHist->OnInstall = [this](TMyControl *E) {
        if (FMouseEdit)
            FMouseEdit->InstallHandlers(E);
        // With an empty layer list the element's visibility is left as it is.
        if (cbLrs->count() > 0) {
            TLayersList layers;
            GetLayerItems(layers);
            E->SetVisSend(&layers);
        }
    };
    FEditHist->OnUnselect = [this, Box](TMyControl *E) {
        // The selection is kept in two places, the element's own flag and the box's list, and both
        // have to be cleared to stay in step.
        E->SetSelect(false);
        selectionDone(Box->ListOfSelect->SetSel(E, false));
    };
    TEditHist *hist = FEditHist.get();
    FMouseEdit->OnEdit = [this, hist](const TEditRecord &R) {
        // One record covers the whole gesture: dragging three elements adds a single item with one
        // set of offsets and three controls.
        if (R.Kind == edBounds) {
            TEditHistRec *rec =
                hist->AddBoundsHistItem(R.Offsets.Left, R.Offsets.Top, R.Offsets.Right, R.Offsets.Bottom);
            for (TControl *c : R.Controls)
                rec->ControlList.emplace_back(c);
        } else if (auto *line = R.Controls.empty() ? nullptr : dynamic_cast<TMyPoliLine *>(R.Controls[0])) {
            // Point edits are recorded only when the first control is a TMyPoliLine. A kind that
            // is neither a move nor an insertion is taken as a point deletion.
            const TEditAction kind = R.Kind == edMovePoint  ? TEditAction::edMovePoint
                                     : R.Kind == edInsPoint ? TEditAction::edInsPoint
                                                            : TEditAction::edDelPoint;
            hist->AddPointHistItem(kind, line, R.Point, R.Index);
        }
        RefreshCommands();
    };
    // Bounds changes reported by the selection list get the same kind of record as mouse edits, so
    // undo treats both alike.
    Box->ListOfSelect->OnBoundsRecord = [this, hist](const TRect &Offsets,
                                                     const std::vector<TControl *> &Controls) {
        TEditHistRec *rec = hist->AddBoundsHistItem(Offsets.Left, Offsets.Top, Offsets.Right, Offsets.Bottom);
        for (TControl *c : Controls)
            rec->ControlList.emplace_back(c);
        RefreshCommands();
    };
}

void TEditMnemo::tbUndoClick()
{
    // The commands are refreshed only when the history reports that a step was made.
    if (FEditHist->Undo())
        RefreshCommands();
}

void TEditMnemo::tbRedoClick()
{
    if (FEditHist->Redo())
        RefreshCommands();
}

// The menu texts come from the history and the tool buttons repeat them as tooltips. Does nothing
// until the actions have been built.
void TEditMnemo::UpdateUndoCaptions()
{
    if (!miUndo)
        return;
    miUndo->setText(FEditHist->UndoCaption());
    miRedo->setText(FEditHist->RedoCaption());
    tbUndo->setToolTip(miUndo->text());
    tbRedo->setToolTip(miRedo->text());
}

// Detaches the history from its box. The history object itself stays, ready for the next
// setupEditHistory.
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
    // The history position after the addition is the number that the caller passes to
    // AddControlPropItem to attach elements to this record.
    return FEditHist->FEditHistUndoItem;
}

int TEditMnemo::AddPropHistItem(const QString &NameEng, const QString &NameRus, const TPersistent *NewValue)
{
    // Same contract as the overload above, for a property whose value is an object rather than a
    // QVariant.
    FEditHist->AddPropHistItem(NameEng, NameRus, NewValue);
    return FEditHist->FEditHistUndoItem;
}

// Records count from 1: with 4 in the history, 0 and 5 are ignored, and so is 3 if it holds a
// bounds change. The range is tested first because Record() is called with the number right after.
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
    // The history takes a std::vector, so the list is converted; only the pointers are copied, not
    // the elements.
    FEditHist->AddElementsHistItem(Caption, std::vector<TMyControl *>(Elements.begin(), Elements.end()));
}

// The clipboard and selection commands of the editor window: cut, copy,
// paste, duplicate and delete of the selected elements, and the commands
// that select all, invert, clear or filter the selection.

#include "editor/EditHist.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "editor/TuvakShape.h"
#include "window/Editmnm.h"
#include "elements/model/LayersGrid.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "platform/vcl/Streaming.h"
#include "telemetry/SignTable.h"

#include <QComboBox>

#include <algorithm>
#include <climits>

// Copies selected elements into a clipboard list, pastes them back and changes which elements are
// selected. Cut, copy, duplicate and delete share mCutClick, which tells them apart by the action
// passed in, and mPasteClick puts copies on the canvas. ClipboardList owns nothing: it points at
// the list that a window filled last, so a paste may take its copies from another window. An
// element's own select flag and the canvas's ListOfSelect are changed together, and selectionDone
// then brings the inspector, the view and the commands up to date.
TMyControlList *ClipboardList = nullptr;

// ---------------------------------------------------------------- TMyControlList

TMyControlList::TMyControlList(TEditMnemo *AOwner) : FOwner(AOwner) {}

TMyControlList::~TMyControlList()
{
    // Only the list that is the current clipboard resets the pointer. Left set, it would dangle,
    // and the null test in mPasteClick would not stop a paste.
    if (ClipboardList == this)
        ClipboardList = nullptr;
}

// Takes ownership of the copy and returns its index, so the first item gives 0. Paste is enabled
// in the owner window only, and only if that window has the action.
int TMyControlList::AddObj(std::unique_ptr<TControl> Item)
{
    FItems.push_back(std::move(Item));
    if (FOwner && FOwner->mPaste)
        FOwner->mPaste->setEnabled(true);
    return Count() - 1;
}

void TMyControlList::ClearObj()
{
    FItems.clear();
    if (FOwner && FOwner->mPaste)
        FOwner->mPaste->setEnabled(false);
}

int TMyControlList::MinLeft() const
{
    // An empty list gives 0; without this test INT_MAX would go into the paste offset. Lefts of
    // 40, 15 and 90 give 15.
    if (FItems.empty())
        return 0;
    int m = INT_MAX;
    for (const auto &c : FItems)
        m = std::min(m, c->Left());
    return m;
}

int TMyControlList::MinTop() const
{
    if (FItems.empty())
        return 0;
    int m = INT_MAX;
    for (const auto &c : FItems)
        m = std::min(m, c->Top());
    return m;
}

// Looks through window slots 1 to 4 and passes over empty slots and windows without a canvas, so a
// position in the result is not a window number.
std::vector<TMSB *> GetEditMnemos()
{
    std::vector<TMSB *> r;
    for (int i = 1; i <= 4; ++i)
        if (TEditMnemo *w = EditMnemoTable[i]; w && w->VScrollBox())
            r.push_back(w->VScrollBox());
    return r;
}

// ---------------------------------------------------------------- commands

namespace
{
// A copy made without its signal: no address and no CIM codes, as an
// element that never had them.
void dropSignal(TControl *Copy)
{
    // The cast gives null for a control that is no TMyControl, and such a copy is left as it is.
    auto *e = dynamic_cast<TMyControl *>(Copy);
    if (!e)
        return;
    if (e->MyControlStyle().contains(mcsTMA))
        e->SetTMA(QString());
    if (auto *c = dynamic_cast<TMyComponent *>(e))
        for (int i = 1; i <= 6; ++i)
            c->SetCIMPart(i, 0);
}
} // namespace

// Callers pass the count themselves. At 0 the selection's shape is taken off its parent, as there
// is nothing left for it to surround. Commands are refreshed last, after the selection's other
// users have been told.
void TEditMnemo::selectionDone(int Count)
{
    TListOfSelect *sel = FScrBox ? FScrBox->ListOfSelect.get() : nullptr;
    if (sel && Count == 0 && sel->Shape())
        sel->Shape()->SetParent(nullptr);
    if (sel && sel->OnMyInsp)
        sel->OnMyInsp(sel);
    if (FMouseEdit)
        FMouseEdit->SelectionChanged(Count);
    if (FScrBox)
        FScrBox->viewport()->update();
    FindInterMnemoPair();
    RefreshCommands();
}

void TEditMnemo::mCutClick(QAction *Sender)
{
    // Copies and records keep 100 % positions: the edit menu works at 100 % only.
    if (!VPanelExist() || FScrBox->Scale() != 100)
        return;
    TMSB *box = FScrBox.get();
    TListOfSelect *sel = box->ListOfSelect.get();
    // Any other sender means a plain copy, which neither removes elements nor shifts the copies.
    const bool del = Sender == miDel, cut = Sender == mCut, dupl = Sender == miDupl;
    // Asked before the clipboard, the history or the selection is touched, so a refusal changes
    // nothing.
    if (del &&
        MessageDlgAtMouse(QStringLiteral("Внимание! Выделенные элементы будут удалены!") +
                              QStringLiteral(" Всего ") + QString::number(sel->Count()) + QStringLiteral("!"),
                          mtWarning, mbOKCancel, 0) != mrOk)
        return;
    const bool remove = cut || del;
    // Deleting leaves the earlier clipboard content in place.
    if (!del)
        FMyControlList->ClearObj();
    TEditHistRec *rec = remove ? FEditHist->AddEditHistItem(TEditAction::edDelete, false) : nullptr;
    // A duplicate is shifted by one grid cell: with a 10 by 10 grid, an element at 50, 60 gets its
    // copy at 60, 70. The paste below adds no offset of its own.
    const TPoint shift = dupl ? TPoint(box->Grid()->GridWidth(), box->Grid()->GridHeight()) : TPoint(0, 0);
    // A copy keeps its signal only when cut or asked to.
    const bool noTMA = !cut && !miCopyTMA->isChecked();
    // The selection empties first: freeing then touches no list.
    const std::vector<TControl *> items = sel->Items();
    for (TControl *c : items)
        if (auto *e = dynamic_cast<TMyControl *>(c))
            e->SetSelect(false);
    sel->Clear();
    TEditHist::TControlMap moved;
    TReadReport report; // one report for all the copies taken
    for (TControl *c : items) {
        if (!del) {
            // The clipboard keeps what the stream keeps, in canvas coordinates.
            std::unique_ptr<TControl> copy = FEditHist->CreateUndoControl(c);
            copy->SetBounds(copy->Left() + shift.X, copy->Top() + shift.Y, copy->Width(), copy->Height());
            if (noTMA)
                dropSignal(copy.get());
            FMyControlList->AddObj(std::move(copy));
        }
        if (remove)
            moved.emplace(c, FEditHist->AddUndoControl(rec, c));
    }
    if (remove) {
        // Must come before FreeControls: the keys of the map are pointers to the elements about to
        // be freed, and history records such as those made by mPasteClick are filled with pointers
        // to canvas elements.
        FEditHist->ReplaceHistControls(moved, 1, FEditHist->FEditHistUndoItem - 1);
        FreeControls(items);
    }
    selectionDone(0);
    if (!del)
        ClipboardList = FMyControlList.get();
    // Works through ClipboardList, so it has to follow the assignment above.
    if (dupl)
        mPasteClick();
}

// At is a point in the visible part of the canvas. Without it the copies keep the coordinates they
// were stored with.
void TEditMnemo::mPasteClick(const TPoint *At)
{
    if (!VPanelExist() || FScrBox->Scale() != 100 || !ClipboardList)
        return;
    TMSB *box = FScrBox.get();
    TListOfSelect *sel = box->ListOfSelect.get();
    TEditHistRec *rec = FEditHist->AddEditHistItem(TEditAction::edPaste, false);
    const TPoint s(box->PositionHSB(), box->PositionVSB());
    TPoint offset(0, 0);
    // The scroll position turns the point into canvas coordinates, and the group's top left corner
    // is moved there. With At.X 100, scroll 30 and MinLeft 50 the offset is 80, so the leftmost
    // copy lands at 130.
    if (At)
        offset = TPoint(At->X + s.X - ClipboardList->MinLeft(), At->Y + s.Y - ClipboardList->MinTop());
    // Plain pointers only: the clipboard goes on owning its copies, so the same content can be
    // pasted again.
    std::vector<const TControl *> copies;
    copies.reserve(std::size_t(ClipboardList->Count()));
    for (int i = 0; i < ClipboardList->Count(); ++i)
        copies.push_back(ClipboardList->Items(i));
    // Each placed element goes into the history record and joins the selection. After a duplicate
    // the selection was emptied first, so it then holds just the new elements.
    for (TMyControl *e : FEditHist->PlaceCopies(copies, offset)) {
        rec->ControlList.emplace_back(e);
        e->SetSelect(true);
        sel->AddSel(e);
    }
    if (box->Shape)
        box->Shape->BringToFront();
    selectionDone(sel->Count());
}

void TEditMnemo::miCopyTMAClick()
{
    mitbClick(miCopyTMA, tbCopyTMA);
}

namespace
{
// Elements the selection commands work on: the canvas's elements that a
// layer has not hidden.
std::vector<TMyControl *> visibleElements(TMSB *box)
{
    std::vector<TMyControl *> r;
    for (int i = 0; i < box->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(box->Components(i)); e && !e->Invisible())
            r.push_back(e);
    return r;
}

void unselectAll(TListOfSelect *sel)
{
    for (TControl *c : sel->Items())
        if (auto *e = dynamic_cast<TMyControl *>(c))
            e->SetSelect(false);
    sel->Clear();
}
} // namespace

// Clearing first also drops hidden elements that were selected, since the loop adds visible ones
// only.
void TEditMnemo::mSelectAllClick()
{
    if (!VPanelExist())
        return;
    TListOfSelect *sel = FScrBox->ListOfSelect.get();
    unselectAll(sel);
    for (TMyControl *e : visibleElements(FScrBox.get())) {
        e->SetSelect(true);
        sel->AddSel(e);
    }
    selectionDone(sel->Count());
}

// Hidden elements are not visited and keep their state. The flag is flipped first, and the list
// then follows its new value.
void TEditMnemo::mInvertAllClick()
{
    if (!VPanelExist())
        return;
    TListOfSelect *sel = FScrBox->ListOfSelect.get();
    for (TMyControl *e : visibleElements(FScrBox.get())) {
        e->SetSelect(!e->Select());
        sel->SetSel(e, e->Select());
    }
    selectionDone(sel->Count());
}

void TEditMnemo::mUnSelectAllClick()
{
    if (!VPanelExist())
        return;
    TListOfSelect *sel = FScrBox->ListOfSelect.get();
    sel->SetAsContainer(false);
    for (TControl *c : sel->Items())
        if (auto *e = dynamic_cast<TMyControl *>(c)) {
            e->SetSelect(false);
            e->SetSelectTMA(false);
        }
    sel->Clear();
    selectionDone(0);
}

namespace
{
// The control point of an element's signal; empty without one.
QString controlPointOf(TSignTable *table, const TMyControl *e)
{
    if (!table || !e->MyControlStyle().contains(mcsTMA) || e->TMA().isEmpty())
        return QString();
    // The record starts out empty; a TMA still empty after the look-up means that the table does
    // not know the signal.
    TSignRec rec;
    table->GetValue_(e->TMA(), rec);
    return rec.TMA.isEmpty() ? QString() : rec.CP.trimmed();
}
} // namespace

void TEditMnemo::mSelectAllCP(const QString &CP)
{
    if (!VPanelExist())
        return;
    TListOfSelect *sel = FScrBox->ListOfSelect.get();
    unselectAll(sel);
    for (TMyControl *e : visibleElements(FScrBox.get())) {
        const QString cp = controlPointOf(SignTable.get(), e);
        // Elements without a control point are not taken, so an empty CP selects nothing.
        const bool take = !cp.isEmpty() && cp == CP;
        e->SetSelect(take);
        if (take)
            sel->AddSel(e);
    }
    selectionDone(sel->Count());
}

// Narrows the present selection: T keeps the elements of this control point, not T keeps those of
// other points, and elements without one leave in both cases. With points 5, 7 and none and CP 5,
// T keeps the first and not T the second.
void TEditMnemo::mSelectCP(const QString &CP, bool T)
{
    if (!VPanelExist())
        return;
    TListOfSelect *sel = FScrBox->ListOfSelect.get();
    // The loop walks a copy, because RemoveSel changes the list itself.
    const std::vector<TControl *> items = sel->Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto *e = dynamic_cast<TMyControl *>(*it);
        const QString cp = e ? controlPointOf(SignTable.get(), e) : QString();
        const bool keep = !cp.isEmpty() && (cp == CP) == T;
        if (!keep) {
            if (e)
                e->SetSelect(false);
            sel->RemoveSel(*it);
        }
    }
    selectionDone(sel->Count());
}

// Within the selection, hidden elements are made visible and stay selected, while those already
// visible leave it.
void TEditMnemo::SelectInvisible()
{
    if (!VPanelExist())
        return;
    TListOfSelect *sel = FScrBox->ListOfSelect.get();
    const std::vector<TControl *> items = sel->Items();
    for (TControl *c : items) {
        auto *e = dynamic_cast<TMyControl *>(c);
        if (!e)
            continue;
        if (e->Invisible()) {
            e->SetInvisible(false);
        } else {
            e->SetSelect(false);
            sel->RemoveSel(e);
        }
    }
    selectionDone(sel->Count());
}

// The counterpart of SelectInvisible: hidden elements are made visible too, but they leave the
// selection and the visible ones stay.
void TEditMnemo::UnSelectInvisible()
{
    if (!VPanelExist())
        return;
    TListOfSelect *sel = FScrBox->ListOfSelect.get();
    const std::vector<TControl *> items = sel->Items();
    for (TControl *c : items) {
        auto *e = dynamic_cast<TMyControl *>(c);
        if (e && e->Invisible()) {
            e->SetInvisible(false);
            e->SetSelect(false);
            sel->RemoveSel(e);
        }
    }
    selectionDone(sel->Count());
}

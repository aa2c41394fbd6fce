/*
 * Keeps an editor's undo and redo history in a bounded array of records, used from slot 1.
 * FEditHistCount is the last filled slot and FEditHistUndoItem the last record in force; the
 * records between them can be redone. Editing commands add a record through open(), and Undo and
 * Redo hand one record to replay(), which chooses the work by its action. Places are kept as
 * canvas positions at 100 % zoom, so replay needs that zoom and takes the scroll offset off again.
 * A removed element lives on as a copy owned by its record, and guards in other records are
 * redirected whenever element and copy change places.
 */
#include "editor/EditHist.h"

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoliLine.h"
#include "platform/vcl/Streaming.h"

#include <QMetaType>

#include <algorithm>

namespace
{

using EA = TEditAction;

// Null for a control of another class as well as for a null pointer, so one test of the result
// covers both.
TMyComponent *asComp(TControl *c)
{
    return dynamic_cast<TMyComponent *>(c);
}

// A copy of an object value: a font through its own class, anything else
// through its registered factory.
std::unique_ptr<TPersistent> clonePersistent(const TPersistent *Value)
{
    if (!Value)
        return nullptr;
    std::unique_ptr<TPersistent> copy;
    const TMetaClass *cls = Value->ClassType();
    if (cls->persistentFactory)
        copy.reset(cls->persistentFactory());
    else if (cls->componentFactory)
        copy.reset(cls->componentFactory(nullptr));
    // A class with neither factory gives a null copy. setProperty then finds no object and leaves
    // the property as it is.
    if (copy)
        copy->Assign(Value);
    return copy;
}

// Other types pass unchanged; only a bool is turned into the number 1 or 0 before it reaches the
// orientation handler and the setter.
QVariant boolAsInt(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return QVariant(v.toBool() ? 1 : 0);
    return v;
}

} // namespace

QString EditHistCaption(const TEditHistRec &R, bool Undo)
{
    const QString verb = Undo ? QStringLiteral("Отменить") : QStringLiteral("Вернуть");
    // The action is reduced to its in-force form, so a record already undone finds the same case
    // when it is named for redo.
    switch (InForceAction(R.Action)) {
    case EA::edDelete:
        return verb + QStringLiteral(" удаление");
    case EA::edPaste:
        return verb + QStringLiteral(" вставку");
    case EA::edBounds:
        // Width is tested before height: a record with dw_ 5 and dh_ 3 is named as a width change.
        // Only when both are zero is it a move.
        if (R.dw_ != 0)
            return verb + QStringLiteral(" изменение ширины");
        if (R.dh_ != 0)
            return verb + QStringLiteral(" изменение высоты");
        return verb + QStringLiteral(" перемещение");
    case EA::edProperty:
        return verb + QStringLiteral(" изменение \"") + R.PropNameRu + QLatin1Char('"');
    case EA::edDelPoint:
        return verb + QStringLiteral(" удаление точки");
    case EA::edInsPoint:
        return verb + QStringLiteral(" вставку точки");
    case EA::edMovePoint:
        return verb + QStringLiteral(" перемещение точки");
    case EA::edSepPolyline:
        return verb + QStringLiteral(" разделение полилинии");
    case EA::edAlign:
        return verb + QStringLiteral(" выравнивание");
    case EA::edMnemoExt:
        return verb + QStringLiteral(" расширение");
    case EA::edScaleLctn:
        return verb + QStringLiteral(" масштабирование");
    case EA::edMirror:
        return verb + QStringLiteral(" отражение");
    default:
        return verb;
    }
}

TEditHist::TEditHist() = default;

TEditHist::~TEditHist()
{
    // Clearing the history calls UpdateUndoCaptions, so the callback is dropped first; otherwise
    // it would run while this object is being destroyed.
    OnCaptions = nullptr;
    ClearEditHistory();
}

void TEditHist::SetBox(TMSB *Box)
{
    // The records refer to elements and positions of the box being left, so they cannot be
    // replayed on another one.
    ClearEditHistory();
    FBox = Box;
}

// Added to a client position this gives a canvas position, which stays the same when the view is
// scrolled. Without a box the offset is zero.
TPoint TEditHist::scroll() const
{
    return FBox ? TPoint(FBox->PositionHSB(), FBox->PositionVSB()) : TPoint(0, 0);
}

// Turns a length at the present zoom into its 100 % value: 30 at 50 % becomes 60, at 200 % it
// becomes 15. A zoom of zero or less leaves the value alone, which also avoids a division by zero.
int TEditHist::toFull(int Value) const
{
    const int z = FBox ? FBox->Scale() : 100;
    return z == 100 || z <= 0 ? Value : MulDiv(Value, 100, z);
}

// The recorded 100 % values are applied as they are, without scaling, so a step at another zoom
// would put elements in the wrong place.
bool TEditHist::CanReplay() const
{
    return FBox && FBox->Scale() == 100;
}

// ---------------------------------------------------------------- records

TEditHistRec &TEditHist::open(TEditAction Action)
{
    // A new change discards what could have been redone.
    for (int i = FEditHistUndoItem + 1; i <= FEditHistCount; ++i)
        FreeEditHistItem(i);
    // With five records and the index at 3, slots 4 and 5 have just been emptied; the count drops
    // to 3 and the new record goes into slot 4.
    FEditHistCount = FEditHistUndoItem;
    // When the array is full the oldest record is lost and the others move down one slot. A
    // reference to a record kept from before this call may therefore name a different record
    // afterwards.
    if (FEditHistCount == kEditHistMax) {
        FreeEditHistItem(1);
        for (int i = 1; i < kEditHistMax; ++i)
            FEditHistory[std::size_t(i)] = std::move(FEditHistory[std::size_t(i + 1)]);
        FEditHistory[kEditHistMax] = TEditHistRec();
    } else {
        ++FEditHistCount;
    }
    // Count and index meet at the new record, so nothing is left to redo.
    FEditHistUndoItem = FEditHistCount;
    TEditHistRec &r = FEditHistory[std::size_t(FEditHistCount)];
    r = TEditHistRec();
    r.Action = Action;
    return r;
}

// With FillCtrlsList the record refers to the elements selected now; otherwise its control list
// stays empty for the caller to fill. The returned pointer is to a slot of the history and should
// not be kept past the next recorded change.
TEditHistRec *TEditHist::AddEditHistItem(TEditAction Action, bool FillCtrlsList)
{
    TEditHistRec &r = open(Action);
    if (FillCtrlsList && FBox && FBox->ListOfSelect)
        for (TControl *c : FBox->ListOfSelect->Items())
            r.ControlList.emplace_back(c);
    UpdateUndoCaptions();
    return &r;
}

// The offsets are scaled to 100 % here, so callers pass them as measured on screen. The control
// list stays empty, and with no places recorded replay() moves the elements by the offsets.
TEditHistRec *TEditHist::AddBoundsHistItem(int dx, int dy, int dw, int dh)
{
    TEditHistRec &r = open(EA::edBounds);
    r.dx_ = toFull(dx);
    r.dy_ = toFull(dy);
    r.dw_ = toFull(dw);
    r.dh_ = toFull(dh);
    UpdateUndoCaptions();
    return &r;
}

TEditHistRec *TEditHist::AddBoundsHistItem(int dx, int dy, int dw, int dh,
                                           const std::vector<TControl *> &Controls)
{
    // For a resize this has to run before the elements change, because placeOf reads them as they
    // stand now.
    TEditHistRec *r = AddBoundsHistItem(dx, dy, dw, dh);
    // A move comes back by the offsets; a resize re-fits the element, which
    // only its place before can undo.
    const bool resize = dw != 0 || dh != 0;
    // Places runs parallel to ControlList, one entry for each control in the same order;
    // swapPlaces pairs them by index.
    for (TControl *c : Controls) {
        r->ControlList.emplace_back(c);
        if (resize)
            r->Places.push_back(placeOf(c));
    }
    return r;
}

// Holds the one new value shared by all elements of the change; the old values are added for each
// element by AddControlPropItem. For Left and Top the new value must be a 100 % canvas position,
// since redo passes it through setProperty, which subtracts scroll and picture offset.
TEditHistRec *TEditHist::AddPropHistItem(const QString &NameEng, const QString &NameRus, TTypeKind TypeKind,
                                         const QVariant &NewValue)
{
    TEditHistRec &r = open(EA::edProperty);
    r.PropNameEn = NameEng;
    r.PropNameRu = NameRus;
    r.PropTypeKind = TypeKind;
    r.PropNewValue = NewValue;
    UpdateUndoCaptions();
    return &r;
}

TEditHistRec *TEditHist::AddPropHistItem(const QString &NameEng, const QString &NameRus,
                                         const TPersistent *NewValue)
{
    TEditHistRec &r = open(EA::edProperty);
    r.PropNameEn = NameEng;
    r.PropNameRu = NameRus;
    r.PropTypeKind = tkClass;
    // The record owns a copy, so later changes to the caller's object do not alter what redo
    // applies.
    r.PropNewObject = clonePersistent(NewValue);
    UpdateUndoCaptions();
    return &r;
}

// Reads the present value as the one to undo to, so it has to be called before the new value is
// set. The item does not keep PropName: undo looks the property up by the record's PropNameEn, so
// both must name the same property.
TControlPropItem *TEditHist::AddControlPropItem(TEditHistRec *UndoControls, TMyControl *MyControl,
                                                const QString &PropName)
{
    if (!UndoControls || !MyControl)
        return nullptr;
    TControlPropItem item;
    item.MyControl = TGuard<TControl>(MyControl);
    const TPropPath path = FindPropPath(MyControl, PropName);
    if (path.Info && path.Info->Kind == tkClass) {
        if (path.Info->getObj)
            item.PropObject = clonePersistent(path.Info->getObj(path.Instance));
    } else if (path.Info) {
        QVariant v = GetPropValue(path.Instance, *path.Info);
        // Left and Top are kept as canvas positions of the picture.
        if (PropName == QLatin1String("Left")) {
            // With Left 40, a horizontal scroll of 100 and a picture offset of 5, the value kept
            // at 100 % zoom is 145. setProperty subtracts the same two offsets on the way back.
            const TMyComponent *c = asComp(MyControl);
            v = toFull(v.toInt() + scroll().X + (c ? c->PctLeft() : 0));
        } else if (PropName == QLatin1String("Top")) {
            const TMyComponent *c = asComp(MyControl);
            v = toFull(v.toInt() + scroll().Y + (c ? c->PctTop() : 0));
        }
        item.PropValue = v;
    }
    // An item is added even when the property was not found; it then holds neither a value nor an
    // object.
    UndoControls->PropItems.push_back(std::move(item));
    return &UndoControls->PropItems.back();
}

namespace
{
// A copy of an element through its stream: every stored property and the
// element's own stream data (points, pictures).
// What the stream carries of From, read into To, a fresh element without
// owner; false when the stream refuses From.
// Without the stream: Assign, then every stored property the registry
// lists (Assign leaves some out, as Cursor and KadrX on the plainer kinds),
// then what the stream carries beside them.
void copyWhole(const TMyControl *From, TMyControl *To)
{
    // Assign goes first, as the steps after it are meant to overwrite what it set.
    To->Assign(From);
    try {
        CopyPublishedProperties(From, To);
    } catch (const std::exception &) {
        // A value a setter refuses stays as Assign left it.
    }
    To->CopyStreamData(From);
}

bool streamInto(const TMyControl *From, TComponent *To)
{
    try {
        TMemoryStream s;
        s.WriteComponent(const_cast<TMyControl *>(From));
        // Writing leaves the position at the end of the data; reading has to start from the
        // beginning.
        s.SetPosition(0);
        s.ReadComponent(To);
        return true;
    } catch (const std::exception &) {
        // The target may hold part of the values by now, which is why snapshot and placeCopy start
        // again with a new object after a refusal.
        return false;
    }
}

// The copy is made by the element's own class and has no owner, so the returned pointer alone
// keeps it alive.
std::unique_ptr<TComponent> snapshot(TMyControl *Element)
{
    std::unique_ptr<TComponent> copy(Element->ClassType()->CreateComponent(nullptr));
    if (!streamInto(Element, copy.get())) {
        // An element the stream refuses (too many points) is copied as a
        // whole instead, so the recording editor never fails.
        copy.reset(Element->ClassType()->CreateComponent(nullptr));
        copyWhole(Element, static_cast<TMyControl *>(copy.get()));
    }
    return copy;
}

} // namespace

// Records whole elements, for a change that touches more than one property. It must be called
// before the change, since the snapshots are the state undo returns to. The state after the change
// is taken only when the record is undone.
TEditHistRec *TEditHist::AddElementsHistItem(const QString &Caption,
                                             const std::vector<TMyControl *> &Elements)
{
    TEditHistRec &r = open(EA::edProperty);
    // The caption goes where a property's name would be, so EditHistCaption shows it between the
    // quotes.
    r.PropNameRu = Caption;
    r.WholeElements = true;
    TReadReport report; // one report for all the snapshots
    for (TMyControl *e : Elements) {
        if (!e)
            continue;
        TControlPropItem item;
        item.MyControl = TGuard<TControl>(e);
        item.Before = snapshot(e);
        item.BeforePlace = placeOf(e);
        r.PropItems.push_back(std::move(item));
    }
    UpdateUndoCaptions();
    return &r;
}

// Points are held relative to the line's top left corner. A point (5, 5) of a line at Left 20, Top
// 10 under a scroll of (100, 0) gives (125, 15), a value that does not change with scrolling or
// when the line's rectangle is fitted anew.
std::vector<TPoint> TEditHist::canvasPoints(TMyPoliLine *Line) const
{
    std::vector<TPoint> r;
    const TPoint s = scroll();
    const std::vector<TPoint> pts = fullPoints(Line);
    // At another zoom the 100 % rectangle gives the place on the canvas.
    const TPoint origin = zoomed(Line) ? Line->ReadInitValues().TopLeft()
                                       : TPoint(Line->Left() + s.X, Line->Top() + s.Y);
    for (const TPoint &p : pts)
        r.emplace_back(p.X + origin.X, p.Y + origin.Y);
    return r;
}

// The kept 100 % points count only while there are as many of them as present points. After a
// point was added or removed at this zoom the two lists no longer match by index.
bool TEditHist::zoomed(TMyPoliLine *Line) const
{
    return FBox && FBox->Scale() != 100 && FBox->Scale() > 0 && int(Line->InitPoints().size()) == Line->Count();
}

std::vector<TPoint> TEditHist::fullPoints(TMyPoliLine *Line) const
{
    if (zoomed(Line))
        return Line->InitPoints();
    std::vector<TPoint> r;
    for (int i = 0; i < Line->Count(); ++i)
        r.push_back(Line->GetAPoint(i));
    return r;
}

// Has to run before the command touches the line: PointsBefore and the offset are both taken from
// the points as they are now.
void TEditHist::AddPointHistItem(TEditAction Action, TMyPoliLine *AMyPolyLine, TPoint APoint, int PointNo)
{
    // Two points are the least that works, because the reference for index 0 is the point after
    // it.
    if (!IsPointEditAction(Action) || !AMyPolyLine || AMyPolyLine->Count() < 2)
        return;
    // Every command that moves, adds or removes a point records it here.
    if (FBox)
        FBox->MarkTopologyStale();
    TEditHistRec &r = open(Action);
    r.ControlList.emplace_back(AMyPolyLine);
    // Everything in 100 % values, as replay runs at 100 % only: the points
    // the last zoom change kept, and a new point scaled as they are.
    const std::vector<TPoint> pts = fullPoints(AMyPolyLine);
    const int z = FBox ? FBox->Scale() : 100;
    const int last = int(pts.size()) - 1;
    // The reference point the replay uses: redo of an insertion runs on the
    // points before it, where the point before index 0 clamps to point 0.
    TPoint ref = PointNo <= 0 ? pts[1] : pts[std::size_t(std::min(PointNo - 1, last))];
    // A deleted point 0 is measured from pts[1], which is itself point 0 by the time undo puts the
    // other back. An insertion at 0 is redone on the old points, so there the neighbour is pts[0].
    if (Action == EA::edInsPoint && PointNo <= 0)
        ref = pts[0];
    TPoint at = APoint;
    // A deleted or moved point is recorded at the place it has in the line, and APoint is not
    // used. Only an insertion, or an index out of range, takes APoint.
    if (Action != EA::edInsPoint && PointNo >= 0 && PointNo <= last)
        at = pts[std::size_t(PointNo)];
    else if (zoomed(AMyPolyLine))
        at = TPoint(MulDiv(APoint.X, 100, z), MulDiv(APoint.Y, 100, z));
    // The point is kept as an offset from its neighbour, which holds even when the line's origin
    // moves. Deleting point 2 of (0, 0), (10, 0), (20, 5) stores (10, 5), and undo adds that to
    // point 1.
    r.Point_dx = at.X - ref.X;
    r.Point_dy = at.Y - ref.Y;
    r.Point_no = PointNo;
    r.PointsBefore = canvasPoints(AMyPolyLine);
    UpdateUndoCaptions();
}

// Called after the split, when Tail already holds its points. Both lines go into the list in a
// fixed order, the kept part at 0 and the tail at 1, and the replay relies on it.
void TEditHist::AddSepPolylineHistItem(TMyPoliLine *Line, TMyPoliLine *Tail, int PointNo)
{
    if (!Line || !Tail)
        return;
    if (FBox)
        FBox->MarkTopologyStale();
    TEditHistRec &r = open(EA::edSepPolyline);
    r.ControlList.emplace_back(Line);
    r.ControlList.emplace_back(Tail);
    // Steps between neighbouring points are kept, not positions: a tail (0, 0), (10, 0), (10, 5)
    // gives (10, 0) and (0, 5). The tail's first point needs no entry, as it is also the last
    // point of the remaining line.
    for (int i = 1; i < Tail->Count(); ++i) {
        const TPoint a = Tail->GetAPoint(i - 1), b = Tail->GetAPoint(i);
        r.Offsets.emplace_back(b.X - a.X, b.Y - a.Y);
    }
    r.Point_no = PointNo;
    UpdateUndoCaptions();
}

// First half of a pair: call this before aligning and AfterAlignHistItem after it. With ForAll
// each TMyControl of the box is recorded, otherwise the selection.
void TEditHist::AddAlignHistItem(bool ForAll)
{
    TEditHistRec &r = open(EA::edAlign);
    auto add = [&](TControl *c) {
        TAlignHistItem item;
        item.Control = TGuard<TControl>(c);
        // New starts out equal to Old; without the second call redo would leave the elements where
        // they were.
        item.Old = item.New = placeOf(c);
        r.AlignItems.push_back(std::move(item));
    };
    if (FBox && ForAll) {
        for (int i = 0; i < FBox->ComponentCount(); ++i)
            if (auto *e = dynamic_cast<TMyControl *>(FBox->Components(i)))
                add(e);
    } else if (FBox && FBox->ListOfSelect) {
        for (TControl *c : FBox->ListOfSelect->Items())
            add(c);
    }
    UpdateUndoCaptions();
}

// Fills in the places that redo returns to. It works on the last record in force, so no other
// change may be recorded between the two calls. Elements freed since are skipped.
void TEditHist::AfterAlignHistItem()
{
    if (FEditHistUndoItem < 1)
        return;
    TEditHistRec &r = FEditHistory[std::size_t(FEditHistUndoItem)];
    for (TAlignHistItem &item : r.AlignItems)
        if (TControl *c = item.Control.get())
            item.New = placeOf(c);
}

void TEditHist::AddMnemoExtHistItem(int FromX, int FromY, int HorzExt, int VertExt)
{
    TEditHistRec &r = open(EA::edMnemoExt);
    r.dx_ = toFull(FromX + scroll().X);
    r.dy_ = toFull(FromY + scroll().Y);
    // dw_ and dh_ are stored as given, while the position above is converted to the canvas at 100
    // %. Replay takes a nonzero dh_ as a vertical extension and ignores dw_ then.
    r.dw_ = HorzExt;
    r.dh_ = VertExt;
    UpdateUndoCaptions();
}

// Must be called before the elements are moved, since their present places are what undo restores.
// With nothing selected, the box's own elements are recorded.
void TEditHist::AddScaleLctnHistItem(int kX, int kY)
{
    TEditHistRec &r = open(EA::edScaleLctn);
    // Replay goes by the recorded places and does not read these two values.
    r.dx_ = kX;
    r.dy_ = kY;
    auto add = [&](TControl *c) { r.ScaleItems.push_back({TGuard<TControl>(c), placeOf(c)}); };
    if (FBox && FBox->ListOfSelect && FBox->ListOfSelect->Count() > 0) {
        for (TControl *c : FBox->ListOfSelect->Items())
            add(c);
    } else if (FBox) {
        for (TControl *c : FBox->ControlList())
            if (dynamic_cast<TMyControl *>(c))
                add(c);
    }
    UpdateUndoCaptions();
}

void TEditHist::AddMirrorHistItem(bool LeftRight, int Axis)
{
    TEditHistRec &r = open(EA::edMirror);
    if (LeftRight)
        r.dx_ = Axis;
    else
        r.dy_ = Axis;
    // dw_ is a flag here, not a width: 1 means left to right with the axis in dx_, 0 means the
    // axis is in dy_.
    r.dw_ = LeftRight ? 1 : 0;
    // Mirrored twice an element is as it was, but for a re-fit on the way
    // (a caption moved to the other side): its place is kept as well.
    if (FBox && FBox->ListOfSelect)
        for (TControl *c : FBox->ListOfSelect->Items()) {
            r.ControlList.emplace_back(c);
            r.Places.push_back(placeOf(c));
        }
    UpdateUndoCaptions();
}

// Makes the copy that stands in for an element while it is off the canvas. The caller owns it.
std::unique_ptr<TControl> TEditHist::CreateUndoControl(TControl *MyControl) const
{
    // Through the stream: every stored property, not only those Assign copies.
    std::unique_ptr<TControl> copy;
    if (auto *e = dynamic_cast<TMyControl *>(MyControl)) {
        copy.reset(static_cast<TControl *>(snapshot(e).release()));
    } else {
        copy.reset(static_cast<TControl *>(MyControl->ClassType()->CreateComponent(nullptr)));
        copy->Assign(MyControl);
    }
    // The copy keeps canvas positions instead of client ones, so it can come back correctly after
    // the view was scrolled. placeCopy subtracts the scroll in force at that time.
    const TPoint s = scroll();
    copy->SetBounds(MyControl->Left() + s.X, MyControl->Top() + s.Y, MyControl->Width(), MyControl->Height());
    if (TMyComponent *c = asComp(copy.get()))
        if (const TMyComponent *src = asComp(MyControl))
            // The element keeps its number in the canvas's table until it is freed.
            c->CopyURIOf(src);
    return copy;
}

// ControlList only refers to the copy and Copies owns it, so the returned pointer is good for as
// long as the record keeps the copy.
TControl *TEditHist::AddUndoControl(TEditHistRec *UndoControls, TControl *MyControl)
{
    std::unique_ptr<TControl> copy = CreateUndoControl(MyControl);
    TControl *p = copy.get();
    UndoControls->ControlList.emplace_back(p);
    UndoControls->Copies.push_back(std::move(copy));
    return p;
}

// ---------------------------------------------------------------- the history

void TEditHist::FreeEditHistItem(int Index)
{
    // Slot 0 is not used; an index outside the array is ignored.
    if (Index < 1 || Index > kEditHistMax)
        return;
    // Copies, items and object values are owned by the record; live
    // elements are only referred to.
    FEditHistory[std::size_t(Index)] = TEditHistRec();
}

void TEditHist::ClearEditHistory()
{
    // Runs to the count and not to the undo index, so records waiting for redo are dropped as
    // well.
    for (int i = 1; i <= FEditHistCount; ++i)
        FreeEditHistItem(i);
    FEditHistCount = 0;
    FEditHistUndoItem = 0;
    UpdateUndoCaptions();
}

void TEditHist::ReplaceHistControl(const TControl *Old, TControl *New, int FromIndex, int ToIndex)
{
    ReplaceHistControls({{Old, New}}, FromIndex, ToIndex);
}

// Redirects the guards of the records FromIndex to ToIndex from each key of the map to its value.
// The keys must still be alive: the guard of a freed control yields null and would no longer be
// found.
void TEditHist::ReplaceHistControls(const TControlMap &Map, int FromIndex, int ToIndex)
{
    if (Map.empty())
        return;
    // An empty range is normal: undoing a deletion held in slot 1 asks for 1 to 0, and the loop
    // does not run.
    FromIndex = std::max(FromIndex, 1);
    ToIndex = std::min(ToIndex, kEditHistMax);
    auto swap = [&Map](TGuard<TControl> &g) {
        if (auto it = Map.find(g.get()); it != Map.end())
            g = TGuard<TControl>(it->second);
    };
    // One pass over each record, whatever the number of elements.
    for (int i = FromIndex; i <= ToIndex; ++i) {
        TEditHistRec &r = FEditHistory[std::size_t(i)];
        // Undone records are matched by their in-force action too, because they also name elements
        // and will be replayed later.
        switch (InForceAction(r.Action)) {
        case EA::edNone:
            break;
        case EA::edProperty:
            for (TControlPropItem &item : r.PropItems)
                swap(item.MyControl);
            break;
        case EA::edAlign:
            for (TAlignHistItem &item : r.AlignItems)
                swap(item.Control);
            break;
        case EA::edScaleLctn:
            for (TScaleHistItem &item : r.ScaleItems)
                swap(item.Control);
            break;
        default:
            for (TGuard<TControl> &g : r.ControlList)
                swap(g);
            break;
        }
    }
}

// Builds a new element from a copy and puts it on the canvas; the copy itself is left as it was.
// Needs a box. Gives null when the class does not make a TMyControl.
TMyControl *TEditHist::placeCopy(const TControl *Copy, TPoint Shift, bool Restoring)
{
    std::unique_ptr<TComponent> made(Copy->ClassType()->CreateComponent(nullptr));
    auto *e = dynamic_cast<TMyControl *>(made.get());
    if (!e)
        return nullptr;
    // Read as a scheme file reads it, so it streams as the copy does.
    const auto *from = dynamic_cast<const TMyControl *>(Copy);
    if (!from || !streamInto(from, e)) {
        // The refused read may have filled part of the element, so the fallback starts from a
        // fresh one.
        made.reset(Copy->ClassType()->CreateComponent(nullptr));
        e = static_cast<TMyControl *>(made.get());
        if (from)
            copyWhole(from, e);
        else
            e->Assign(Copy);
    }
    // The number comes from the canvas: a new one, or the copy's when it
    // comes back (restoreCopies); a name only where no other has it.
    if (TMyComponent *c = asComp(e))
        c->FlushURI();
    // The name is looked up before the element is inserted; afterwards the search could find the
    // element itself.
    if (!Restoring || (!e->Name().isEmpty() && FBox->FindComponent(e->Name())))
        e->SetName(QString());
    // The box owns the element from here on, and e is only a reference to it.
    FBox->InsertComponent(std::move(made));
    e->SetParent(FBox);
    if (OnInstall)
        OnInstall(e);
    const TPoint s = scroll();
    // From canvas back to client position: a copy at 150, shifted by 10 under a scroll of 100,
    // lands at 60.
    e->SetBounds(Copy->Left() + Shift.X - s.X, Copy->Top() + Shift.Y - s.Y, Copy->Width(), Copy->Height());
    // Taken after the bounds are set, so the 100 % values that placeOf reads at other zooms match
    // the new place.
    e->SaveInitValues(s);
    return e;
}

// Adds no record itself. A copy that cannot be turned into an element is left out, so the result
// may be shorter than the input; the order stays the same.
std::vector<TMyControl *> TEditHist::PlaceCopies(const std::vector<const TControl *> &Copies, TPoint Shift)
{
    std::vector<TMyControl *> placed;
    if (!FBox)
        return placed;
    placed.reserve(Copies.size());
    TReadReport report; // one report for all the copies read
    for (const TControl *c : Copies)
        if (TMyControl *e = placeCopy(c, Shift, false))
            placed.push_back(e);
    FBox->SetChildrenOrder(placed);
    return placed;
}

// Turns the record's copies into live elements again. From and To give the other records whose
// guards named those copies and must now name the new elements.
void TEditHist::restoreCopies(TEditHistRec &R, int From, int To)
{
    TControlMap moved;
    std::vector<TMyControl *> placed;
    // The numbers come from the copies, not from the numbering of new elements.
    const bool autoURI = FBox->AutoSetURI();
    // Switched off only for the loop; the former setting is put back before the records are
    // redirected.
    FBox->SetAutoSetURI(false);
    for (TGuard<TControl> &g : R.ControlList) {
        TControl *copy = g.get();
        if (!copy)
            continue;
        TMyControl *e = placeCopy(copy, TPoint(0, 0), true);
        if (!e)
            continue;
        if (TMyComponent *c = asComp(e))
            if (TMyComponent *src = asComp(copy)) {
                // A number another element took meanwhile is not taken back.
                const int n = FBox->FreeURIFor(c, src->URI());
                if (n == src->URI())
                    c->TakeURIFrom(src);
                else
                    c->TakeURI(n);
                c->SetLockURI(src->LockURI());
            }
        moved.emplace(copy, e);
        g = TGuard<TControl>(e);
        placed.push_back(e);
    }
    FBox->SetAutoSetURI(autoURI);
    FBox->SetChildrenOrder(placed);
    // Has to come before the copies are freed in the next step, while the guards can still be
    // matched with them.
    ReplaceHistControls(moved, From, To);
    // Only copies that were placed are freed. One that could not be placed stays with the record.
    std::erase_if(R.Copies, [&moved](const std::unique_ptr<TControl> &c) { return moved.contains(c.get()); });
}

// The reverse of restoreCopies: elements from index First on are replaced by copies and freed.
// Rejoining a polyline passes 1, so the remaining line at index 0 stays on the canvas.
void TEditHist::detachElements(TEditHistRec &R, std::size_t First, int From, int To)
{
    TControlMap moved;
    std::vector<TControl *> leaving;
    std::vector<TMyControl *> selected;
    for (std::size_t i = First; i < R.ControlList.size(); ++i) {
        TGuard<TControl> &g = R.ControlList[i];
        TControl *e = g.get();
        if (!e)
            continue;
        std::unique_ptr<TControl> copy = CreateUndoControl(e);
        moved.emplace(e, copy.get());
        if (auto *m = dynamic_cast<TMyControl *>(e); m && m->Select())
            selected.push_back(m);
        g = TGuard<TControl>(copy.get());
        R.Copies.push_back(std::move(copy));
        leaving.push_back(e);
    }
    // Redirected while the elements still exist; once they are freed their guards would be null
    // and the records would lose them for good.
    ReplaceHistControls(moved, From, To);
    // Selected elements leave the selection in one step.
    if (!selected.empty() && OnUnselect)
        OnUnselect(selected);
    // Last of all, when no record in the range and no selection refers to the elements any more.
    FreeControls(leaving);
}

void TEditHist::setProperty(TControl *Element, const TEditHistRec &R, const QVariant &Value,
                            const TPersistent *Object)
{
    auto *e = dynamic_cast<TMyControl *>(Element);
    if (!e)
        return;
    const TPropPath path = FindPropPath(e, R.PropNameEn);
    if (!path.Info)
        return;
    // An object value goes through the property's setter if it has one, otherwise it is assigned
    // into the object the element already holds. Without a recorded object nothing changes.
    if (R.PropTypeKind == tkClass || path.Info->Kind == tkClass) {
        if (!Object)
            return;
        if (path.Info->setObj)
            path.Info->setObj(path.Instance, const_cast<TPersistent *>(Object));
        else if (path.Info->getObj)
            if (TPersistent *to = path.Info->getObj(path.Instance))
                to->Assign(Object);
        return;
    }
    QVariant v = boolAsInt(Value);
    const QString upper = R.PropNameEn.toUpper();
    // Called before the value is set, so the handler still finds the element in its former
    // orientation.
    if ((upper == QLatin1String("SHAPE") || upper == QLatin1String("DIRECTION")) && OnOrientation)
        OnOrientation(e, R.PropNameEn, v);
    const TMyComponent *c = asComp(e);
    // The inverse of AddControlPropItem: a stored 145 under a scroll of 100 with a picture offset
    // of 5 gives Left 40 again. The scroll is the present one, which may differ from that at
    // recording.
    if (R.PropNameEn == QLatin1String("Left"))
        v = v.toInt() - scroll().X - (c ? c->PctLeft() : 0);
    else if (R.PropNameEn == QLatin1String("Top"))
        v = v.toInt() - scroll().Y - (c ? c->PctTop() : 0);
    SetPropValue(path.Instance, *path.Info, v);
    if (R.PropNameEn == QLatin1String("Left") || R.PropNameEn == QLatin1String("Top"))
        e->SaveInitValues(scroll());
}

namespace
{
// Puts an element at a place, picture and caption included. The picture
// goes back where it was, not re-fitted: a re-fit would give a border to a
// picture that sits without one, as files and newly placed elements hold
// it. The caption then lies beside the picture as reading the element from
// its stream lays it.
void placeExactly(TControl *c, const TElementPlace &p, TPoint s)
{
    const int x = p.X - s.X, y = p.Y - s.Y;
    if (auto *pl = dynamic_cast<TMyPoliLine *>(c); pl && !p.Points.empty()) {
        // Each point step may refit the line, which keeps client positions:
        // the points are placed by those.
        for (int i = 0; i < std::min(pl->Count(), int(p.Points.size())); ++i) {
            const TPoint at = p.Points[std::size_t(i)];
            // Left and Top are read anew for each point, because the step before may have moved
            // them. For a line to stand at x 50, a point at 5 becomes 10 while the line's Left is
            // 45.
            const TPoint q(x + at.X - pl->Left(), y + at.Y - pl->Top());
            if (q != pl->GetAPoint(i))
                pl->SetAPoint(i, q);
        }
        // The line keeps the size its points have given it; only the position comes from the
        // recorded place.
        c->SetBounds(x, y, c->Width(), c->Height());
    } else if (TMyComponent *m = asComp(c)) {
        m->SetBounds(x, y, p.Size.X, p.Size.Y);
        m->UpdatePictBounds(p.Pict.Left, p.Pict.Top, p.Pict.Right, p.Pict.Bottom);
        if (!IsRectEmpty(m->GetTextRect()))
            streamInto(m, m);
    } else {
        c->SetBounds(x, y, p.Size.X, p.Size.Y);
    }
    if (auto *e = dynamic_cast<TMyControl *>(c))
        e->SaveInitValues(s);
}
} // namespace

// Gives a place in 100 % canvas values whatever the zoom, so places read at different zooms and
// scroll positions can be compared and swapped.
TElementPlace TEditHist::placeOf(TControl *Element) const
{
    TElementPlace p;
    auto *e = dynamic_cast<TMyControl *>(Element);
    TMyComponent *m = asComp(Element);
    if (e && FBox && FBox->Scale() != 100 && FBox->Scale() > 0) {
        // Away from 100 % the element's own 100 % values.
        const TRect r = e->ReadInitValues();
        // The kept values are exact, while scaling back what is on screen is not: 101 rounded to
        // 51 at 50 % would come back as 102.
        p.X = r.Left;
        p.Y = r.Top;
        p.Size = TPoint(r.Width(), r.Height());
        if (m)
            p.Pict = m->FInitPctBounds;
    } else {
        const TPoint s = scroll();
        p.X = toFull(Element->Left() + s.X);
        p.Y = toFull(Element->Top() + s.Y);
        p.Size = TPoint(Element->Width(), Element->Height());
        // Not a true rectangle: Right and Bottom hold the picture's width and height, and
        // placeExactly hands them on in that sense.
        if (m)
            p.Pict = TRect(m->PctLeft(), m->PctTop(), m->PctWidth(), m->PctHeight());
    }
    if (auto *pl = dynamic_cast<TMyPoliLine *>(Element))
        p.Points = fullPoints(pl);
    return p;
}

// An element already in place is not touched, which spares it the bounds, picture and stream steps
// of placeExactly.
void TEditHist::putPlace(TControl *Element, const TElementPlace &Place) const
{
    if (placeOf(Element) != Place)
        placeExactly(Element, Place, scroll());
}

// Each recorded place is exchanged for the one the element is leaving, so the same call serves
// undo and redo in turn. A freed element keeps its entry, and the two lists stay in step.
void TEditHist::swapPlaces(std::vector<TGuard<TControl>> &Elements, std::vector<TElementPlace> &Places) const
{
    for (std::size_t i = 0; i < std::min(Elements.size(), Places.size()); ++i)
        if (TControl *c = Elements[i].get()) {
            TElementPlace now = placeOf(c);
            putPlace(c, Places[i]);
            Places[i] = std::move(now);
        }
}

// Writes the recorded state into the live element instead of replacing it, so guards in other
// records stay valid without redirecting.
void TEditHist::undoElements(TEditHistRec &R, bool Undoing)
{
    const TPoint s = scroll();
    for (TControlPropItem &item : R.PropItems) {
        auto *e = dynamic_cast<TMyControl *>(item.MyControl.get());
        if (!e)
            continue;
        // Taken on each undo, just before the old state goes in; this is the only place that fills
        // After.
        if (Undoing) {
            // The state the dialog left, for redo.
            item.After = snapshot(e);
            item.AfterPlace = placeOf(e);
        }
        const auto *from = dynamic_cast<const TMyControl *>((Undoing ? item.Before : item.After).get());
        if (!from)
            continue;
        e->Invalidate();
        CopyPublishedProperties(from, e);
        e->CopyStreamData(from);
        // Comes last, as the copied properties can carry a position that was right only under the
        // scroll of that time.
        placeExactly(e, Undoing ? item.BeforePlace : item.AfterPlace, s);
        e->Invalidate();
    }
}

// Compares the line's canvas points with those recorded, to tell whether the step still fits.
// Scrolling between the two makes no difference.
bool TEditHist::pointsAsExpected(const TEditHistRec &R, bool Undoing) const
{
    auto *line = dynamic_cast<TMyPoliLine *>(R.ControlList.empty() ? nullptr : R.ControlList[0].get());
    if (!line)
        return false;
    const std::vector<TPoint> now = canvasPoints(line);
    const std::vector<TPoint> &before = R.PointsBefore;
    const std::size_t k = std::size_t(std::max(R.Point_no, 0));
    const EA kind = InForceAction(R.Action);
    // The points of `more` without index k are those of `less`.
    auto sameBut = [k](const std::vector<TPoint> &more, const std::vector<TPoint> &less) {
        if (more.size() != less.size() + 1 || k >= more.size())
            return false;
        // j advances only when a point is compared. With more as A, B, C, less as A, C and k 1, A
        // meets A, B is skipped, and C meets less[1].
        for (std::size_t i = 0, j = 0; i < more.size(); ++i)
            if (i != k && !(more[i] == less[j++]))
                return false;
        return true;
    };
    auto sameExcept = [k](const std::vector<TPoint> &a, const std::vector<TPoint> &b) {
        if (a.size() != b.size() || k >= a.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (i != k && !(a[i] == b[i]))
                return false;
        return true;
    };
    // The moved point itself is not compared, since its place differs between undo and redo; the
    // others and the number of points must agree.
    if (kind == EA::edMovePoint)
        return sameExcept(now, before);
    // Before undoing a deletion the line lacks point k; before redoing it the line must equal the
    // recorded points in full.
    if (kind == EA::edDelPoint)
        return Undoing ? sameBut(before, now) : now == before;
    // edInsPoint
    return Undoing ? sameBut(now, before) : now == before;
}

bool TEditHist::pointsReplayable(const TEditHistRec &R, bool Undoing) const
{
    // A freed polyline leaves nothing to replay: the step passes, as any
    // step whose elements are gone. Points changed since by an unrecorded
    // command stop the step where it is.
    if (R.ControlList.empty() || !R.ControlList[0].get())
        return true;
    return pointsAsExpected(R, Undoing);
}

void TEditHist::applyPoint(TEditHistRec &R, bool Insert)
{
    auto *line = dynamic_cast<TMyPoliLine *>(R.ControlList[0].get());
    if (!line)
        return;
    if (FBox)
        FBox->MarkTopologyStale();
    if (Insert) {
        // For point 0 this asks for index -1, which clamps to point 0, the same neighbour the
        // offset was measured from when it was recorded.
        const TPoint r0 = line->GetAPoint(R.Point_no - 1);
        line->Insert(R.Point_no, TPoint(r0.X + R.Point_dx, r0.Y + R.Point_dy), ptOrdinar);
        line->SetRect();
    } else {
        line->Delete(R.Point_no);
    }
    line->Invalidate();
}

// Swaps the point's present place with the recorded one, so undo and redo are the same call.
void TEditHist::movePoint(TEditHistRec &R)
{
    auto *line = dynamic_cast<TMyPoliLine *>(R.ControlList[0].get());
    if (!line)
        return;
    if (FBox)
        FBox->MarkTopologyStale();
    const TPoint r0 = R.Point_no < 1 ? line->GetAPoint(1) : line->GetAPoint(R.Point_no - 1);
    const TPoint c = line->GetAPoint(R.Point_no);
    line->SetAPoint(R.Point_no, TPoint(r0.X + R.Point_dx, r0.Y + R.Point_dy));
    line->SetRect();
    // Both points were read before the change, so this offset leads back. With the neighbour at
    // (10, 0), the point at (30, 5) and a stored (10, 5), the point goes to (20, 5) and (20, 5) is
    // stored, which next time gives (30, 5).
    R.Point_dx = c.X - r0.X;
    R.Point_dy = c.Y - r0.Y;
    line->Invalidate();
}

void TEditHist::repaint()
{
    if (FBox)
        FBox->viewport()->update();
}

// The captions depend on FEditHistUndoItem, so Undo and Redo move it before calling this. The
// OnMyInsp handler runs only while the current control is itself selected.
void TEditHist::afterStep()
{
    UpdateUndoCaptions();
    if (FBox && FBox->CurControl && FBox->CurControl->Select() && FBox->ListOfSelect &&
        FBox->ListOfSelect->OnMyInsp)
        FBox->ListOfSelect->OnMyInsp(FBox->ListOfSelect.get());
}

namespace
{
// A bounds record moves its elements back (Sign -1) or again (Sign +1); only
// a picture element takes the size change.
void shiftBounds(TEditHistRec &r, int Sign, TPoint s)
{
    // With dx_ 10 an element at 60 goes to 50 on undo and back to 60 on redo. The record stays
    // unchanged, unlike the kinds that swap places.
    for (TGuard<TControl> &g : r.ControlList)
        if (TControl *c = g.get()) {
            c->SetBounds(c->Left() + Sign * r.dx_, c->Top() + Sign * r.dy_, c->Width(), c->Height());
            if (TMyComponent *m = asComp(c); m && (r.dw_ != 0 || r.dh_ != 0))
                m->SetPictBounds(m->PctLeft(), m->PctTop(), m->PctWidth() + Sign * r.dw_,
                                 m->PctHeight() + Sign * r.dh_);
            if (auto *e = dynamic_cast<TMyControl *>(c))
                e->SaveInitValues(s);
        }
}
} // namespace

// Undoes a split: the tail leaves the canvas and its points are added to the end of the line
// again. Does nothing once either part is gone.
void TEditHist::rejoinPolyline(TEditHistRec &r, int R)
{
    auto *line = dynamic_cast<TMyPoliLine *>(r.ControlList[0].get());
    TControl *tail = r.ControlList.size() > 1 ? r.ControlList[1].get() : nullptr;
    if (!line || !tail)
        return;
    // The part split off leaves as a copy that later records may name.
    detachElements(r, 1, R + 1, FEditHistCount);
    // Each offset counts from the point just added: from an end at (40, 20), the offsets (10, 0)
    // and (0, 5) give (50, 20) and (50, 25).
    for (const TPoint &o : r.Offsets) {
        const TPoint last = line->GetAPoint(line->Count() - 1);
        line->Add(TPoint(last.X + o.X, last.Y + o.Y), ptOrdinar);
    }
    line->SetRect();
    line->Invalidate();
}

void TEditHist::splitPolyline(TEditHistRec &r, int R, TPoint s)
{
    auto *line = dynamic_cast<TMyPoliLine *>(r.ControlList[0].get());
    TControl *copy = r.ControlList.size() > 1 ? r.ControlList[1].get() : nullptr;
    if (!line || !copy || !line->Owner())
        return;
    auto *tail = dynamic_cast<TMyPoliLine *>(TMyPoliLine::StaticClass()->CreateComponent(line->Owner()));
    // Later records that named the copy must name the new tail before the copy is freed two steps
    // below.
    ReplaceHistControl(copy, tail, R, FEditHistCount);
    r.ControlList[1] = TGuard<TControl>(tail);
    std::erase_if(r.Copies, [copy](const std::unique_ptr<TControl> &c) { return c.get() == copy; });
    // The tail starts as the whole line with the same bounds, and each part then drops the points
    // it does not keep. For five points and Point_no 2 the line keeps 0 to 2 and the tail 2 to 4,
    // sharing point 2.
    tail->Assign(line);
    tail->SetParent(line->Parent());
    if (OnInstall)
        OnInstall(tail);
    tail->SetBounds(line->Left(), line->Top(), line->Width(), line->Height());
    FBox->SetChildOrder(tail, 0);
    // Deleting from the end keeps the remaining indices valid.
    for (int i = line->Count() - 1; i > r.Point_no; --i)
        line->Delete(i);
    for (int i = 0; i < r.Point_no; ++i)
        tail->Delete(0);
    line->SetRect();
    tail->SetRect();
    // Saved after both rectangles are fitted to the remaining points; earlier values would
    // describe the undivided line.
    line->SaveInitValues(s);
    tail->SaveInitValues(s);
    repaint();
}

// The index moves only after the replay has succeeded. On false it still points at the same
// record, and the step can be tried again.
bool TEditHist::Undo()
{
    if (FEditHistUndoItem == 0 || !CanReplay())
        return false;
    TReadReport report; // one report for all the elements brought back
    if (!replay(FEditHistUndoItem, true))
        return false;
    --FEditHistUndoItem;
    afterStep();
    return true;
}

bool TEditHist::Redo()
{
    // Redo takes the record just after the index, so an index equal to the count means there is
    // nothing to do.
    if (FEditHistUndoItem >= FEditHistCount || !CanReplay())
        return false;
    TReadReport report; // one report for all the elements brought back
    if (!replay(FEditHistUndoItem + 1, false))
        return false;
    ++FEditHistUndoItem;
    afterStep();
    return true;
}

// Plays record R backwards or forwards and then marks it as undone or in force. False comes only
// from a point edit whose line no longer has the expected points, and then neither the line nor
// the record is changed.
bool TEditHist::replay(int R, bool Undoing)
{
    TEditHistRec &r = FEditHistory[std::size_t(R)];
    const TPoint s = scroll();
    // Undo plays records in force, redo undone ones; any other does nothing.
    const bool inForce = int(r.Action) <= kEditUndoShift;
    const EA kind = inForce == Undoing ? InForceAction(r.Action) : EA::edNone;
    switch (kind) {
    case EA::edDelete:
        // Only earlier records can name a deleted element, so the range ends at R - 1. For a paste
        // it is the other way round: its elements first appear with R, and the range starts at R +
        // 1.
        if (Undoing)
            restoreCopies(r, 1, R - 1);
        else
            detachElements(r, 0, 1, R - 1);
        break;
    case EA::edPaste:
        if (Undoing)
            detachElements(r, 0, R + 1, FEditHistCount);
        else
            restoreCopies(r, R + 1, FEditHistCount);
        break;
    case EA::edBounds:
        // Places are there for a resize recorded with its controls; a plain move has none and goes
        // by the offsets.
        if (r.Places.empty())
            shiftBounds(r, Undoing ? -1 : 1, s);
        else
            swapPlaces(r.ControlList, r.Places);
        repaint();
        break;
    case EA::edProperty:
        // For a single property, undo gives each element its own old value, while redo gives all
        // of them the same new one.
        if (r.WholeElements)
            undoElements(r, Undoing);
        else
            for (TControlPropItem &item : r.PropItems)
                if (TControl *c = item.MyControl.get())
                    setProperty(c, r, Undoing ? item.PropValue : r.PropNewValue,
                                Undoing ? item.PropObject.get() : r.PropNewObject.get());
        repaint();
        break;
    case EA::edDelPoint:
    case EA::edInsPoint:
    case EA::edMovePoint:
        // Checked before anything is touched, so a refused step leaves no half-made change.
        if (!pointsReplayable(r, Undoing))
            return false;
        if (kind == EA::edMovePoint)
            movePoint(r);
        else // undoing a deletion inserts the point, redoing it deletes it
            applyPoint(r, (kind == EA::edDelPoint) == Undoing);
        break;
    case EA::edSepPolyline:
        if (Undoing)
            rejoinPolyline(r, R);
        else
            splitPolyline(r, R, s);
        break;
    case EA::edAlign:
        for (TAlignHistItem &item : r.AlignItems)
            if (TControl *c = item.Control.get())
                putPlace(c, Undoing ? item.Old : item.New);
        repaint();
        break;
    case EA::edMnemoExt:
        if (OnExtendScheme) {
            // Undo calls the same handler with the extension negated, at the same place on the
            // canvas.
            const int sign = Undoing ? -1 : 1;
            if (r.dh_ != 0)
                OnExtendScheme(true, r.dy_ - s.Y, sign * r.dh_);
            else
                OnExtendScheme(false, r.dx_ - s.X, sign * r.dw_);
        }
        break;
    case EA::edScaleLctn:
        // Undone and redone by the same swap of the recorded and the present places.
        for (TScaleHistItem &item : r.ScaleItems)
            if (TControl *c = item.Control.get()) {
                TElementPlace now = placeOf(c);
                putPlace(c, item.Place);
                item.Place = std::move(now);
            }
        repaint();
        break;
    case EA::edMirror:
        if (OnMirror) {
            std::vector<TControl *> list;
            for (TGuard<TControl> &g : r.ControlList)
                if (TControl *c = g.get())
                    list.push_back(c);
            // The places the mirror had, or those it leaves.
            std::vector<TElementPlace> now;
            // A freed element gets an empty place, so the list still matches ControlList by index.
            for (TGuard<TControl> &g : r.ControlList)
                now.push_back(g.get() ? placeOf(g.get()) : TElementPlace());
            // The mirror turns the elements themselves; the recorded places then correct any shift
            // it left. Swapping in the list read just before gives the opposite replay its places.
            OnMirror(r.dw_ != 0, r.dw_ != 0 ? r.dx_ : r.dy_, list);
            for (std::size_t i = 0; i < std::min(r.ControlList.size(), r.Places.size()); ++i)
                if (TControl *c = r.ControlList[i].get())
                    putPlace(c, r.Places[i]);
            r.Places = std::move(now);
        }
        repaint();
        break;
    default:
        break;
    }
    // The record's action carries its state, and the check at the top relies on it: an undo needs
    // a record in force, a redo one marked as undone.
    r.Action = Undoing ? UndoneAction(r.Action) : InForceAction(r.Action);
    return true;
}

QString TEditHist::UndoCaption() const
{
    if (FEditHistUndoItem == 0)
        return QStringLiteral("Отменить");
    return EditHistCaption(FEditHistory[std::size_t(FEditHistUndoItem)], true);
}

QString TEditHist::RedoCaption() const
{
    if (FEditHistUndoItem >= FEditHistCount)
        return QStringLiteral("Вернуть");
    // Names the record that Redo would replay next, the one after the index.
    return EditHistCaption(FEditHistory[std::size_t(FEditHistUndoItem + 1)], false);
}

void TEditHist::UpdateUndoCaptions()
{
    if (OnCaptions)
        OnCaptions();
}

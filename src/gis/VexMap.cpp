/*
 * Ties a map to the controls of its parent window: map objects get elements, and those elements
 * are kept in place, painted and fed with the mouse. DoAfterOpen settles the district colours and
 * calls MakeElements, which creates elements from the FindCompInfo rows and then turns their links
 * on; DoBeforeClose undoes this by freeing or unlinking them. Painting runs through one shared
 * canvas that is bound to a painter just while the elements are asked to draw, and FComposing
 * tells them so. The mouse handlers offer each event to the element under the point first and fall
 * back to TGISMap.
 */
#include "gis/VexMap.h"

#include "editor/MyScrollBox.h"
#include "elements/model/MyControl_Canvas.h"
#include "elements/model/ProgramLists.h"
#include "foundation/VexDialogs.h"
#include "gis/GISComp.h"
#include "gis/GISCompInfo.h"
#include "gis/GISCompLive.h"

#include <QCursor>

#include <QDebug>
#include <QPainter>

VCL_IMPLEMENT_CLASS(TVexMap)

TVexMap::TVexMap(TComponent *AOwner) : TGISMap(AOwner), FFrameCanvas(std::make_unique<TVexCanvas>())
{
    SetName(QStringLiteral("VexMap"));
    SetInitCtrlCount(80000);
    SetDoubleBuffered(true);
    // Installed in the constructor so that records read by a later open already pass through
    // ReadEdgeKey.
    RecMapProc = &TVexMap::ReadEdgeKey;
}

TVexMap::~TVexMap()
{
    // Must happen in this destructor: once the base destructor runs, virtual calls no longer reach
    // the overrides of this class.
    Detach();
}

void TVexMap::Detach()
{
    // Set before Close, because DoBeforeClose reads it to choose between dropping the map and
    // merely switching the link off. The table is emptied last and its elements are not deleted
    // here.
    FDestroying = true;
    Close();
    FMyComponents.clear();
}

void TVexMap::SetUseStateColors(bool Value)
{
    if (Value == FUseStateColors)
        return;
    FUseStateColors = Value;
    if (!IsEmpty())
        Redraw();
}

TMyComponent *TVexMap::GetMyComponent(int Num) const
{
    // Uses find rather than the index operator, which would insert a null entry for each unknown
    // number.
    const auto it = FMyComponents.find(Num);
    return it == FMyComponents.end() ? nullptr : it->second;
}

void TVexMap::SetMyComponent(int Num, TMyComponent *MyComp)
{
    // Negative numbers never enter the table. A null component removes the entry, so a number that
    // is present always has an element behind it.
    if (Num < 0)
        return;
    if (MyComp)
        FMyComponents[Num] = MyComp;
    else
        FMyComponents.erase(Num);
}

TVexCanvas *TVexMap::FrameCanvas() const
{
    // Tied to FComposing, since outside a composing pass the canvas has no painter to draw with.
    return FComposing ? FFrameCanvas.get() : nullptr;
}

bool TVexMap::ReadEdgeKey(TFMP_PartKind PartKind, const QString &ParName, const QString &ParValue,
                          PGIS_OBJECT lpObject)
{
    // The kind test must come before the cast below, which is valid just for a polyline. Returning
    // false leaves the record unclaimed.
    if (PartKind != mpkPolyline || !lpObject ||
        ParName.compare(QLatin1String("EDGE"), Qt::CaseInsensitive) != 0)
        return false;
    bool ok = false;
    const int v = ParValue.trimmed().toInt(&ok);
    // Text that is not an integer leaves RoadID as it was, yet the key still counts as handled: "
    // 12 " stores 12, while "x" changes nothing and also returns true.
    if (ok)
        static_cast<TGIS_POLYLINE *>(lpObject)->RoadID = v;
    return true;
}

// ---------------------------------------------------------------- elements

void TVexMap::DoAfterOpen()
{
    // The first map seeds the shared districts; later maps take them.
    if (!DistrictColorList.empty()) {
        std::vector<TDistrictEntry> d;
        for (const TDistrictColor &c : DistrictColorList)
            d.push_back({c.Name, c.Color});
        AssignDistricts(d);
    } else {
        std::vector<TDistrictEntry> d;
        AssignDistrictsTo(d);
        for (const TDistrictEntry &e : d)
            DistrictColorList.push_back({e.Name, e.Color});
    }
    // Comes after the districts are settled, so elements are created and linked on a map that
    // already has its district colours.
    MakeElements();
    Invalidate();
}

void TVexMap::MakeElements()
{
    if (FAutoCreateComp) {
        CreateMapElements(ctCommun);
        CreateMapElements(ctNode);
    }
    // Linked only now that every element exists, so owners resolve whatever
    // the creation order.
    if (TWinControl *p = Parent())
        for (int i = 0; i < p->ComponentCount(); ++i)
            if (IGISBound *b = GISBoundOf(p->Components(i))) {
                // The link goes on before the bounds are validated, in a pass over the parent's
                // components that also covers bound elements this map did not create.
                b->Bond().SetLinkActive(true);
                b->Bond().ValidBounds();
            }
}

void TVexMap::CreateMapElements(TControlType ControlType)
{
    for (const auto &[num, ctrl] : Controls()) {
        (void)num;
        // Objects without a control or a map object are passed over, as are those of the other
        // control type; MakeElements calls once for each type.
        if (!ctrl || ctrl->ControlType != ControlType || !ctrl->lpObject)
            continue;
        PGIS_OBJECT obj = ctrl->lpObject;
        // An object number already in the table keeps its element, so a repeated run does not make
        // a second one.
        if (GetMyComponent(obj->ObjNum))
            continue;
        const TCompInfo *row = FindCompInfo(ControlType, obj->Kind);
        if (!row)
            continue;
        const TClass cls = GetClass(row->ClassName);
        // CreateMapElement casts the new component to TMyComponent and uses its bond without a
        // check, so just the two bound families may pass. A refused class is recorded and logged,
        // and the loop goes on with the next object.
        if (!cls ||
            !(cls->InheritsFrom(TGISComp::StaticClass()) || cls->InheritsFrom(TGISCompLive::StaticClass()))) {
            FElementFaults << QStringLiteral("Неизвестный класс элемента '%1' (%2)")
                                  .arg(row->ClassName, CompInfoKey(ControlType, obj->Kind));
            qWarning().noquote() << FElementFaults.last();
            continue;
        }
        CreateMapElement(cls, obj, *row, ctrl->lpParent);
    }
}

void TVexMap::CreateMapElement(TClass Cls, PGIS_OBJECT lpObject, const TCompInfo &Row, PGIS_OBJECT lpParent)
{
    TWinControl *box = Parent();
    if (!box)
        return;
    const QString tma = MapElementTMA(Row.TMA_Pref, lpObject->ObjNum);
    // An empty address means the prefix and the number do not give the required length. The test
    // stands before CreateComponent, so a refused object leaves no half-made element behind.
    if (tma.isEmpty()) {
        FElementFaults << QStringLiteral("Адрес объекта %1 с префиксом '%2' не из %3 знаков")
                              .arg(lpObject->ObjNum)
                              .arg(Row.TMA_Pref)
                              .arg(MapElementTMALength);
        qWarning().noquote() << FElementFaults.last();
        return;
    }
    auto *e = static_cast<TMyComponent *>(Cls->CreateComponent(box));
    IGISBound *b = GISBoundOf(e);
    e->SetInvisible(false);
    e->SetTMA(tma);
    e->SetTag(Row.Kind);
    e->SetText(lpObject->MyLabel);
    e->SetNColor1(Row.Color_ON);
    e->SetNColor5(Row.Color_OFF);
    // The middle colour and own value exist just on live elements, so they are set through the
    // cast, and before WM_SETCOLORS is performed.
    if (auto *live = dynamic_cast<TMyCompLive *>(e)) {
        live->SetNColorMid(Row.Color_MID);
        live->SetOwnValue(1);
        live->SetNColorB(0);
    }
    // The colours of the indexes (and the defaults of index 0) come now.
    e->Perform(WM_SETCOLORS);
    b->Bond().SetGISMap(this);
    b->Bond().SetGISObjNum(lpObject->ObjNum);
    if (lpParent)
        b->Bond().SetGISOwnNum(lpParent->ObjNum);
    // The parent comes last, when address, text, colours and bond are already in place.
    e->SetParent(box);
}

void TVexMap::DoBeforeClose()
{
    TWinControl *p = Parent();
    if (!p)
        return;
    // Runs backwards because Free takes the component out of the parent's list; going forwards
    // would skip the one that moves into its place.
    for (int i = p->ComponentCount() - 1; i >= 0; --i) {
        TComponent *c = p->Components(i);
        IGISBound *b = GISBoundOf(c);
        if (!b)
            continue;
        if (FAutoDeleteComp) {
            c->Free();
            continue;
        }
        // When the map is going away the element must not keep a pointer to it. On an ordinary
        // close it keeps the map and object number, so MakeElements can switch the link on again
        // after the next open.
        if (FDestroying)
            b->Bond().SetGISMap(nullptr);
        else
            b->Bond().SetLinkActive(false);
        b->Bond().ValidBounds();
    }
}

void TVexMap::DoAfterClose()
{
    Invalidate();
}

void TVexMap::DoFrameRebuilt()
{
    if (!Opened() || !dynamic_cast<TMyScrollBox *>(Parent()))
        return;
    // Banners keep their bounds: the editor gives them no map.
    for (int i = 0; i < Parent()->ComponentCount(); ++i)
        if (IGISBound *b = GISBoundOf(Parent()->Components(i)))
            b->Bond().ValidBounds();
}

void TVexMap::DoFrameReady()
{
    TWinControl *p = Parent();
    if (!p)
        return;
    if (auto *s = dynamic_cast<TScrollingWinControl *>(p)) {
        const TPoint pos = s->ScrollPositions();
        // If the parent has scrolled away from the frame's corner, element bounds are brought up
        // to date before they paint, or they would be drawn at their former places.
        if (pos.X != FrameRect().Left || pos.Y != FrameRect().Top)
            DoFrameRebuilt();
    }
    {
        // The inner block ends this painter before RedrawLabels runs, as Qt allows one active
        // painter on a paint device at a time.
        QPainter painter(&Frame());
        FFrameCanvas->SetHandle(&painter);
        FFrameCanvas->Pen()->SetMode(pmCopy);
        FFrameCanvas->Pen()->SetStyle(psSolid);
        FFrameCanvas->Brush()->SetStyle(bsSolid);
        FComposing = true;
        for (int i = 0; i < p->ComponentCount(); ++i)
            if (IGISBound *b = GISBoundOf(p->Components(i)))
                b->Element()->MyInvalidate();
        FComposing = false;
        FFrameCanvas->SetHandle(nullptr);
    }
    RedrawLabels();
}

TRect TVexMap::ComposedArea() const
{
    // Shifts the frame by the map's own position: a frame starting at 30 in a map whose Left is 10
    // starts at 40 in the parent.
    TRect r = FrameRect();
    OffsetRect(r, Left(), Top());
    return r;
}

void TVexMap::DoAreaReady(QPainter &Painter)
{
    TWinControl *p = Parent();
    if (!p)
        return;
    FFrameCanvas->SetHandle(&Painter);
    FFrameCanvas->Pen()->SetMode(pmCopy);
    FFrameCanvas->Pen()->SetStyle(psSolid);
    FFrameCanvas->Brush()->SetStyle(bsSolid);
    // Both flags go up together: FComposing opens FrameCanvas, and FComposingArea tells elements
    // to test against ComposedArea instead of the visible part.
    FComposing = FComposingArea = true;
    try {
        for (int i = 0; i < p->ComponentCount(); ++i)
            if (IGISBound *b = GISBoundOf(p->Components(i)))
                b->Element()->MyInvalidate();
    } catch (...) {
        FComposing = FComposingArea = false;
        FFrameCanvas->SetHandle(nullptr);
        throw;
    }
    FComposing = FComposingArea = false;
    FFrameCanvas->SetHandle(nullptr);
}

void TVexMap::DoLabelBrush(TCanvas *Canvas, PGIS_OBJECT lpObject)
{
    if (lpObject && lpObject->ObjNum >= 0) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(0xA0FFFF);
    } else {
        Canvas->Brush()->SetStyle(bsClear);
    }
}

void TVexMap::SetScale(int Value)
{
    TGISMap::SetScale(Value);
}

// ---------------------------------------------------------------- mouse

TPoint TVexMap::toParent(int X, int Y) const
{
    return {X + Left(), Y + Top()};
}

TMyComponent *TVexMap::ElementAtPoint(const TPoint &P) const
{
    TWinControl *p = Parent();
    if (!p)
        return nullptr;
    // Searched from the last component to the first, so where elements overlap the one later in
    // the list wins.
    for (int i = p->ComponentCount() - 1; i >= 0; --i) {
        IGISBound *b = GISBoundOf(p->Components(i));
        if (!b)
            continue;
        TMyComponent *e = b->Element();
        if (!e->CanShow() || !PtInRect(e->BoundsRect(), P))
            continue;
        // The rectangle is a cheap first test; the element then decides for itself, in its own
        // coordinates, whether the point hits its shape.
        if (e->Perform(CM_HITTEST, 0, mouseParam(P.X - e->Left(), P.Y - e->Top())) != 0)
            return e;
    }
    return nullptr;
}

void TVexMap::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const TPoint p = toParent(X, Y);
    if (TMyComponent *e = ElementAtPoint(p)) {
        // Elements expect their own coordinates. With the map at Left 10, X 25 is 35 in the
        // parent, and an element at Left 30 receives 5. An event taken by an element does not
        // reach TGISMap.
        GISBoundOf(e)->ElementMouseDown(Button, Shift, p.X - e->Left(), p.Y - e->Top());
        return;
    }
    TGISMap::MouseDown(Button, Shift, X, Y);
}

void TVexMap::MouseMove(TShiftState Shift, int X, int Y)
{
    const TPoint p = toParent(X, Y);
    TMyComponent *e = ElementAtPoint(p);
    if (!e) {
        // Leaving the elements restores the map's own cursor once; later moves over bare map leave
        // the cursor to TGISMap.
        if (FOverElement) {
            FOverElement = false;
            SetCursor(FMyCursor);
        }
        TGISMap::MouseMove(Shift, X, Y);
        return;
    }
    // Saved just on the first move onto an element. Saving on later moves would store the
    // element's cursor as the map's own.
    if (!FOverElement) {
        FOverElement = true;
        FMyCursor = Cursor();
    }
    GISBoundOf(e)->ElementMouseMove(Shift, p.X - e->Left(), p.Y - e->Top());
    SetCursor(e->Cursor());
    SetHint(e->Hint());
    const bool held = Shift.contains(ssLeft) || Shift.contains(ssRight) || Shift.contains(ssMiddle);
    // No hint while a button is down, so it does not get in the way of a drag.
    if (!held)
        ShowMyHint(this);
}

void TVexMap::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const TPoint p = toParent(X, Y);
    if (TMyComponent *e = ElementAtPoint(p)) {
        GISBoundOf(e)->ElementMouseUp(Button, Shift, p.X - e->Left(), p.Y - e->Top());
        return;
    }
    TGISMap::MouseUp(Button, Shift, X, Y);
}

void TVexMap::DblClick()
{
    if (TWinControl *p = Parent()) {
        // This event carries no coordinates, so the point is taken from the current cursor
        // position and turned into the parent's client area.
        const QPoint g = QCursor::pos();
        const TPoint at = p->ScreenToClient({g.x(), g.y()});
        if (TMyComponent *e = ElementAtPoint(at)) {
            GISBoundOf(e)->ElementDblClick();
            return;
        }
    }
    TGISMap::DblClick();
}

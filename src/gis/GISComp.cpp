/*
 * Ties a screen element to a numbered map object and to an owner element, and paints that object
 * on the map's frame canvas. TGISBond holds the links and works back on its element through FSelf;
 * TGISComp is an element that carries such a bond. Numbers can be stored while the link is
 * inactive, and SetLinkActive then resolves them into object, owner, bounds and hint. Painting
 * runs from Paint to PaintObject, which picks a colour, lets GetStateColor replace it, and draws.
 * Map, owner and children refer to the element by plain pointer, so Detach must run before it
 * goes.
 */
#include "gis/GISComp.h"

#include "elements/model/MyControl_Canvas.h"
#include "foundation/vexUtils.h"
#include "gis/VexMap.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TGISComp)

IGISBound *GISBoundOf(TComponent *C)
{
    return dynamic_cast<IGISBound *>(C);
}

// ---------------------------------------------------------------- binding

void TGISBond::linkObject(TVexMap *Map, int Num)
{
    PGIS_OBJECT obj = Map && !Map->IsEmpty() ? Map->ObjectByNum(Num) : nullptr;
    if (FGISObject && !obj)
        FSelf->SetBoundKindLabel(FSelf->ClassCaption());
    if (Map) {
        if (obj) {
            // Set before KindInfo is asked, because KindInfo reads this field and returns null
            // without it.
            FGISObject = obj;
            if (PGIS_ObjKindInfo k = KindInfo())
                FSelf->SetBoundKindLabel(k->Name);
        }
        // FGISObjNum is still the old number here. Its slot is cleared only if it holds this
        // element, as another may have registered there since.
        if (Map->GetMyComponent(FGISObjNum) == FSelf->Element())
            Map->SetMyComponent(FGISObjNum, nullptr);
        if (Num >= 0)
            Map->SetMyComponent(Num, FSelf->Element());
    }
    FGISObjNum = Num;
    FGISObject = obj;
    if (obj)
        ValidBounds();
}

// The number is stored even when no owner is found, so ValidGISOwner can try again later.
void TGISBond::linkOwner(int Num)
{
    // Without a map the present owner can only be confirmed, when its number is unchanged.
    TMyComponent *candidate =
        FGISMap ? FGISMap->GetMyComponent(Num) : (Num == FGISOwnNum ? FGISOwner : nullptr);
    if (Num < 0)
        candidate = nullptr;
    // Owners come from map files: an owner that is, or belongs through its
    // own owners to, this element would make a ring.
    for (TMyComponent *o = candidate; o;) {
        if (o == FSelf->Element()) {
            candidate = nullptr;
            break;
        }
        IGISBound *ob = GISBoundOf(o);
        o = ob ? ob->Bond().GISOwner() : nullptr;
    }
    if (candidate != FGISOwner) {
        if (FGISOwner)
            if (IGISBound *o = GISBoundOf(FGISOwner))
                o->Bond().RemoveGISChild(FSelf->Element());
        FGISOwner = nullptr;
        if (IGISBound *o = candidate ? GISBoundOf(candidate) : nullptr) {
            // Set before AddGISChild, whose ChildsChanged call then finds the link complete on
            // both sides.
            FGISOwner = candidate;
            o->Bond().AddGISChild(FSelf->Element());
        }
    }
    FGISOwnNum = Num;
}

// Fills only an empty hint, so a text that is already there wins. The lines are district, kind and
// label, the first and last left out when empty.
void TGISBond::refreshHint()
{
    TMyComponent *e = FSelf->Element();
    if (!e->MyHint().isEmpty() || !FGISMap || !FGISObject)
        return;
    QString text = e->KindLabel();
    if (const QString d = DistrictName(); !d.isEmpty())
        text = d + QStringLiteral("\r\n") + text;
    if (const QString l = MyLabel(); !l.isEmpty())
        text += QStringLiteral("\r\n") + l;
    e->SetMyHint(text);
}

void TGISBond::SetGISMap(TVexMap *Value)
{
    if (Value == FGISMap)
        return;
    FGISMap = Value;
    if (!FLinkActive)
        return;
    linkObject(FGISMap, FGISObjNum);
    linkOwner(FGISOwnNum);
    // Comes after the owner link, because the label of an unnamed object is built from its owner.
    refreshHint();
    FSelf->Element()->Invalidate();
}

void TGISBond::SetGISObjNum(int Value)
{
    if (Value == FGISObjNum)
        return;
    if (FLinkActive) {
        linkObject(FGISMap, Value);
        refreshHint();
        FSelf->Element()->Invalidate();
        return;
    }
    // While inactive the element still moves to its new slot on the map, but the object and the
    // bounds wait for SetLinkActive.
    if (FGISMap) {
        if (FGISMap->GetMyComponent(FGISObjNum) == FSelf->Element())
            FGISMap->SetMyComponent(FGISObjNum, nullptr);
        FGISMap->SetMyComponent(Value, FSelf->Element());
    }
    FGISObjNum = Value;
}

void TGISBond::SetGISOwnNum(int Value)
{
    if (Value == FGISOwnNum)
        return;
    if (FLinkActive)
        linkOwner(Value);
    else
        FGISOwnNum = Value;
}

void TGISBond::SetLinkActive(bool Value)
{
    if (Value == FLinkActive)
        return;
    FLinkActive = Value;
    if (Value) {
        linkObject(FGISMap, FGISObjNum);
        linkOwner(FGISOwnNum);
        refreshHint();
    } else if (FGISObject) {
        // The number stays; so does the owner.
        FGISObject = nullptr;
        FSelf->SetBoundKindLabel(FSelf->ClassCaption());
    }
}

void TGISBond::SetShowObjBounds(bool Value)
{
    if (Value == FShowObjBounds)
        return;
    FShowObjBounds = Value;
    FSelf->Element()->Invalidate();
}

// Does not look for duplicates; linkOwner calls it only when the owner changes. The order of
// adding gives the number shown in labels.
void TGISBond::AddGISChild(TMyComponent *MyComp)
{
    FGISChilds.push_back(MyComp);
    FSelf->ChildsChanged();
}

void TGISBond::RemoveGISChild(TMyComponent *MyComp)
{
    const auto it = std::find(FGISChilds.begin(), FGISChilds.end(), MyComp);
    // An unknown element changes nothing, so the owner is not notified.
    if (it == FGISChilds.end())
        return;
    FGISChilds.erase(it);
    FSelf->ChildsChanged();
}

int TGISBond::IndexOfGISChild(TMyComponent *MyComp) const
{
    const auto it = std::find(FGISChilds.begin(), FGISChilds.end(), MyComp);
    return it == FGISChilds.end() ? -1 : int(it - FGISChilds.begin());
}

TMyComponent *TGISBond::GetGISChild(int Index) const
{
    return Index >= 0 && Index < GISChildCount() ? FGISChilds[std::size_t(Index)] : nullptr;
}

PGIS_ObjKindInfo TGISBond::KindInfo() const
{
    if (!FGISMap || !FGISObject)
        return nullptr;
    return GetKindInfo(FGISObject->DrawKind, FGISObject->Kind);
}

QString TGISBond::DistrictName() const
{
    if (!FGISMap || !FGISObject)
        return {};
    const int d = FGISObject->DistrictNum;
    // District numbers start at 1; a number outside the map's range gives an empty name.
    return d >= 1 && d <= FGISMap->DistrictCount() ? FGISMap->GetDistrictName(d) : QString();
}

QString TGISBond::MyLabel() const
{
    return myLabel(0);
}

// The object's own label wins. Otherwise the text is kind, owner's label and 1-based place among
// its children: a "Valve" that is the third child of "K5" becomes "Valve K5 #3".
QString TGISBond::myLabel(int Depth) const
{
    if (!FGISObject)
        return {};
    if (!FGISObject->MyLabel.isEmpty())
        return FGISObject->MyLabel;
    PGIS_ObjKindInfo k = KindInfo();
    QString s = k ? k->Name : QString();
    // A chain of unnamed owners from a map file names at most a few of them.
    constexpr int MaxOwnerDepth = 8;
    if (IGISBound *o = FGISOwner && Depth < MaxOwnerDepth ? GISBoundOf(FGISOwner) : nullptr)
        s += QStringLiteral(" ") + o->Bond().myLabel(Depth + 1) + QStringLiteral(" #") +
             QString::number(o->Bond().IndexOfGISChild(FSelf->Element()) + 1);
    return s;
}

// Looks the object up again under the same number, which also renews the stored pointer and the
// bounds.
void TGISBond::ValidGISObject()
{
    if (!FLinkActive)
        return;
    linkObject(FGISMap, FGISObjNum);
    refreshHint();
    FSelf->Element()->Invalidate();
}

void TGISBond::ValidGISOwner()
{
    if (FLinkActive)
        linkOwner(FGISOwnNum);
}

// Places the element so that its picture area, the Pct rectangle, covers the object. Without a
// usable object the bounds shrink to nothing.
void TGISBond::ValidBounds()
{
    TMyComponent *e = FSelf->Element();
    if (!FGISMap || !FGISObject) {
        e->SetBounds(0, 0, 0, 0);
        return;
    }
    const TRect r = GetGISObjectBounds(FGISObject);
    // An object this far out is nowhere on the map's frame.
    if (!IsNearMapPixel({r.Left, r.Top}) || !IsNearMapPixel({r.Right, r.Bottom})) {
        e->SetBounds(0, 0, 0, 0);
        return;
    }
    // The margin around the picture, measured before the picture size changes. With width 28 and
    // picture width 20 it is 8, so an object 50 wide gives an element 58 wide.
    const int dw = e->Width() - e->PctWidth(), dh = e->Height() - e->PctHeight();
    e->SetPctWidth(r.Width());
    e->SetPctHeight(r.Height());
    e->SetBounds(FGISMap->Left() + r.Left - e->PctLeft(), FGISMap->Top() + r.Top - e->PctTop(),
                 r.Width() + dw, r.Height() + dh);
}

// An object of kind 3 reports 603; without an object the element's own number is used.
int TGISBond::MyKind(int OwnKind) const
{
    return FGISObject ? FGISObject->Kind + 600 : OwnKind;
}

TVexCanvas *TGISBond::DrawCanvas() const
{
    return FGISMap ? FGISMap->FrameCanvas() : nullptr;
}

// Converts to the frame's coordinates: Left 150, with the map at 100 and the frame starting at 20,
// gives 30.
int TGISBond::DrawLeft() const
{
    TMyComponent *e = FSelf->Element();
    return FGISMap ? e->Left() - FGISMap->Left() - FGISMap->FrameRect().Left : e->Left();
}

int TGISBond::DrawTop() const
{
    TMyComponent *e = FSelf->Element();
    return FGISMap ? e->Top() - FGISMap->Top() - FGISMap->FrameRect().Top : e->Top();
}

bool TGISBond::CanShow() const
{
    TMyComponent *e = FSelf->Element();
    TWinControl *p = e->AssignedParent();
    // While the map composes an area the parent need not be showing, and the element is tested
    // against that area instead of the parent's client rectangle.
    const bool area = FGISMap && FGISMap->ComposingArea();
    if (!e->Visible() || e->Invisible() || !p || (!area && !p->Showing()))
        return false;
    if (!FGISObject || !FGISObject->State.contains(gosVisible))
        return false;
    TRect common;
    if (!IntersectRect(common, e->BoundsRect(), area ? FGISMap->ComposedArea() : p->ClientRect()))
        return false;
    // One side of 4 pixels is enough: 3 by 4 is shown, 3 by 3 is not.
    return e->PctWidth() >= 4 || e->PctHeight() >= 4;
}

bool TGISBond::UseStateColors() const
{
    return FGISMap && FGISMap->UseStateColors();
}

// Needs both map and object, which PaintObject checks first. A valid district colour goes before
// the object's draw set, and grey is the last resort.
TColor TGISBond::ObjectColor() const
{
    const int d = FGISObject->DistrictNum;
    if (FGISMap->UseDistrColors() && d >= 1 && d <= FGISMap->DistrictCount())
        return FGISMap->GetDistrictColor(d);
    return FGISObject->lpDrawSet ? FGISObject->lpDrawSet->Color : clGray;
}

void TGISBond::PaintObject()
{
    if (FGISMap && FGISObject) {
        TColor c = ObjectColor();
        FSelf->GetStateColor(c);
        FSelf->DrawGISObject(c);
    }
    if (FShowObjBounds)
        drawBoundsFrame();
}

// The canvas is shared with the other elements of the map, so the pen settings and brush style
// changed here are put back.
void TGISBond::drawBoundsFrame() const
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    TMyComponent *e = FSelf->Element();
    TPen *pen = c->Pen();
    TBrush *brush = c->Brush();
    const TPenStyle style = pen->Style();
    const TPenMode mode = pen->Mode();
    const TColor colour = pen->Color();
    const int width = pen->Width();
    const TBrushStyle bs = brush->Style();
    brush->SetStyle(bsClear);
    pen->SetStyle(psDash);
    pen->SetWidth(1);
    pen->SetMode(pmNotMerge);
    pen->SetColor(clNone);
    c->DrawRectangle(e, e->PctLeft(), e->PctTop(), e->PctLeft() + e->PctWidth(),
                     e->PctTop() + e->PctHeight());
    pen->SetStyle(style);
    pen->SetMode(mode);
    pen->SetColor(colour);
    pen->SetWidth(width);
    brush->SetStyle(bs);
}

namespace
{

// Right and bottom are added to the rounded corner, so odd sizes keep their full extent: width 5
// around x 10 runs from 8 to 13.
TRect symbolAt(const TPoint &P, int W, int H)
{
    const int l = P.X - W / 2, t = P.Y - H / 2;
    return {l, t, l + W, t + H};
}

void drawSymbol(TCanvas *C, TGISObjShape Shape, const TRect &R)
{
    switch (Shape) {
    case gsCircle:
        C->Ellipse(R);
        break;
    case gsTriangle:
        DrawTriangle(C, R, 0);
        break;
    case gsRhombus:
        DrawRhombusRect(C, R);
        break;
    default:
        C->Rectangle(R);
        break;
    }
}

// Works on a copy, leaving the object's points in map coordinates: x 120 with the frame at 100
// becomes 20.
TAPoint framePoints(const TAPoint &Points, const TPoint &Origin)
{
    TAPoint p(Points.size());
    for (std::size_t i = 0; i < Points.size(); ++i)
        p[i] = {Points[i].X - Origin.X, Points[i].Y - Origin.Y};
    return p;
}

} // namespace

void IGISBound::DrawGISObject(TColor AColor)
{
    Bond().DrawObject(AColor);
}

// The casts below rely on DrawKind naming the object's actual structure.
void TGISBond::DrawObject(TColor AColor) const
{
    TVexCanvas *c = DrawCanvas();
    if (!c || !FGISObject)
        return;
    TMyComponent *e = FSelf->Element();
    const TPoint o{FGISMap->FrameRect().Left, FGISMap->FrameRect().Top};
    c->Pen()->SetColor(AColor);
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(AColor);
    const TDrawSet ds = FGISObject->lpDrawSet ? *FGISObject->lpDrawSet : TDrawSet{gsDefault, AColor, 1};
    switch (FGISObject->DrawKind) {
    case dkPolygon: {
        const TAPoint p = framePoints(static_cast<const TGIS_POLYGON *>(FGISObject)->Points, o);
        if (!p.empty())
            c->Polygon(p);
        break;
    }
    case dkPolyline: {
        const TAPoint p = framePoints(static_cast<const TGIS_POLYLINE *>(FGISObject)->Points, o);
        if (p.empty())
            break;
        // The default shape draws the line itself, a bow tie is built on the first two points, and
        // other shapes put one symbol at the line's middle.
        if (ds.Shape == gsDefault) {
            c->Pen()->SetWidth(ds.Size);
            c->Brush()->SetStyle(bsClear);
            c->Polyline(p);
        } else if (ds.Shape == gsBowTie) {
            if (p.size() < 2)
                break;
            TAPoint bow;
            BowTiePoints(p[0], p[1], ds.Size, 0.2, bow);
            c->Pen()->SetWidth(ds.Size);
            c->Brush()->SetStyle(bsClear);
            c->Polyline(bow);
        } else {
            drawSymbol(c, ds.Shape, symbolAt(PolylineMidPoint(p), e->PctWidth(), e->PctHeight()));
        }
        break;
    }
    case dkPoint: {
        // A bow tie needs two points, so a single point with that shape draws nothing.
        if (ds.Shape == gsBowTie)
            break;
        const TPoint &pt = static_cast<const TGIS_POINT *>(FGISObject)->Point;
        c->Pen()->SetColor(clBlack);
        drawSymbol(c, ds.Shape, symbolAt({pt.X - o.X, pt.Y - o.Y}, e->PctWidth(), e->PctHeight()));
        break;
    }
    default:
        break;
    }
}

// The map slot is released first, while map and number are still known. The owner's list is edited
// directly, so its ChildsChanged does not run.
void TGISBond::Detach()
{
    if (FGISMap && FGISMap->GetMyComponent(FGISObjNum) == FSelf->Element())
        FGISMap->SetMyComponent(FGISObjNum, nullptr);
    FGISObject = nullptr;
    FGISObjNum = -1;
    if (FGISOwner)
        if (IGISBound *o = GISBoundOf(FGISOwner))
            o->Bond().FGISChilds.erase(
                std::remove(o->Bond().FGISChilds.begin(), o->Bond().FGISChilds.end(), FSelf->Element()),
                o->Bond().FGISChilds.end());
    FGISOwner = nullptr;
    FGISOwnNum = -1;
    FLinkActive = false;
    // The children keep their owner numbers.
    for (auto it = FGISChilds.rbegin(); it != FGISChilds.rend(); ++it)
        if (IGISBound *c = GISBoundOf(*it))
            c->Bond().FGISOwner = nullptr;
    FGISChilds.clear();
    FGISMap = nullptr;
}

// Clearing the numbers first frees the slot on the old map and keeps the old numbers from being
// resolved on the new one. Source must be another bond, as its numbers are read after that.
// Whether the link is active is not copied.
void TGISBond::AssignFrom(const TGISBond &Source)
{
    SetGISObjNum(-1);
    SetGISOwnNum(-1);
    SetGISMap(Source.FGISMap);
    SetGISObjNum(Source.FGISObjNum);
    SetGISOwnNum(Source.FGISOwnNum);
    SetShowObjBounds(Source.FShowObjBounds);
}

// ---------------------------------------------------------------- TGISComp

TGISComp::TGISComp(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyTag = 700;
    FKindLabel = ClassCaption();
    FMyControlStyle << mcsNoParent;
    // The border on both sides around an empty picture; ValidBounds later keeps this difference as
    // its margin.
    SetBounds(0, 0, 2 * ElementBorderWidth, 2 * ElementBorderWidth);
    SetPctLeft(ElementBorderWidth);
    SetPctTop(ElementBorderWidth);
    FPctWidth = 0;
    FPctHeight = 0;
}

TGISComp::~TGISComp()
{
    FBond.Detach();
}

QString TGISComp::ClassCaption() const
{
    return QStringLiteral("Статический объект ГИС");
}

void TGISComp::GetStateColor(TColor &AColor)
{
    if (FBond.UseStateColors() && NColor1() > 0)
        AColor = Color_ON();
}

// A source without a bond copies just the base properties. The cast removes const to ask for the
// interface; AssignFrom takes the bond as const.
void TGISComp::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    if (auto *b = dynamic_cast<IGISBound *>(const_cast<TPersistent *>(Source)))
        FBond.AssignFrom(b->Bond());
}

int TGISComp::MyKind() const
{
    return FBond.MyKind(FMyTag);
}

// Without a map neither branch runs, since there is no frame to draw on.
void TGISComp::MyInvalidate()
{
    // Painted into the map's frame while it is composed; otherwise the map
    // composes its frame again.
    if (TVexMap *m = FBond.GISMap(); m && !m->ComposingFrame())
        m->Invalidate();
    else if (m)
        TMyComponent::MyInvalidate();
}

// The order sets the layers: object below, caption over it, selection on top.
void TGISComp::Paint()
{
    FBond.PaintObject();
    PaintCaption();
    PaintSelection();
}

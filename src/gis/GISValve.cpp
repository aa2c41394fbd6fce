/*
 * Turns the value of a valve into its label, its colour and its drawn sign: 1 is open, 0 closed,
 * -1 half open. A new value set through SetOwnValue also refreshes the camera that owns the valve.
 * For painting, SignOutline supplies five points in frame coordinates, and DrawGISObject fills all
 * or half of that shape in the colour it is given.
 */
#include "gis/GISValve.h"

#include "elements/model/MyControl_Canvas.h"
#include "foundation/vexUtils.h"
#include "gis/GISCamera.h"
#include "gis/VexMap.h"

#include <cmath>

VCL_IMPLEMENT_CLASS(TGISValve)

TGISValve::TGISValve(TComponent *AOwner) : TGISCompLive(AOwner)
{
    FMyTag = 752;
    FKindLabel = ClassCaption();
    FMyKindFlags << mkfHydroChain << mkfBreaker;
    Priority = 20;
    // The range from -1 to 1 spans the three states that GetValueLabel names.
    FMinConstrValue = -1;
    FMaxConstrValue = 1;
}

void TGISValve::Assign(const TPersistent *Source)
{
    TGISCompLive::Assign(Source);
    if (auto *v = dynamic_cast<const TGISValve *>(Source))
        SetNColorMid(v->NColorMid());
}

QString TGISValve::GetValueLabel(double AValue)
{
    // Rounds half to even in the default rounding mode: 0.5 reads as closed, while 1.5 becomes 2
    // and falls to the default label.
    switch (int(std::nearbyint(AValue))) {
    case 0:
        return QStringLiteral("Закрыт(а)");
    case 1:
        return QStringLiteral("Открыт(а)");
    case -1:
        return QStringLiteral("Приоткрыт(а)");
    default:
        return QStringLiteral("Неисправен(на)");
    }
}

void TGISValve::SetOwnValue(double Value)
{
    // An unchanged value ends here, which also spares the camera a refresh.
    if (Value == OwnValue())
        return;
    TGISCompLive::SetOwnValue(Value);
    if (auto *c = dynamic_cast<TGISCamera *>(Bond().GISOwner()))
        c->RefreshState();
}

void TGISValve::GetStateColor(TColor &AColor)
{
    if (!Bond().UseStateColors())
        return;
    // Blinking goes before the value. After it, just the exact values 1 and 0 have colours of
    // their own; the rest, -1 among them, share the middle one.
    if (IsBlinking())
        AColor = BlinkColor();
    else if (OwnValue() == 1)
        AColor = Color_ON();
    else if (OwnValue() == 0)
        AColor = Color_Off();
    else
        AColor = Color_MID();
}

TAPoint TGISValve::SignOutline() const
{
    PGIS_OBJECT obj = Bond().GISObject();
    TVexMap *m = Bond().GISMap();
    if (!obj || !m)
        return {};
    const TAPoint *pts = nullptr;
    if (obj->DrawKind == dkPolyline)
        pts = &static_cast<const TGIS_POLYLINE *>(obj)->Points;
    else if (obj->DrawKind == dkPolygon)
        pts = &static_cast<const TGIS_POLYGON *>(obj)->Points;
    const TDrawSet ds = obj->lpDrawSet ? *obj->lpDrawSet : TDrawSet{gsDefault, clGray, 1};
    TAPoint out;
    // A point object or too few points has no sign of its own: the bow-tie
    // on its first segment, or around the point, stands in.
    if (pts && pts->size() >= 2 && (ds.Shape == gsBowTie || pts->size() < 5)) {
        BowTiePoints((*pts)[0], (*pts)[1], ds.Size, 0.4, out);
    } else if (pts && pts->size() >= 5) {
        out.assign(pts->begin(), pts->begin() + 5);
    } else {
        TPoint c = obj->DrawKind == dkPoint ? static_cast<const TGIS_POINT *>(obj)->Point
                                            : (pts && !pts->empty() ? (*pts)[0] : TPoint{});
        // At least 2, so that a tiny size still gives a segment with a length: size 10 gives 5
        // pixels to either side, size 1 gives 2.
        const int h = std::max(2, ds.Size / 2);
        BowTiePoints({c.X - h, c.Y}, {c.X + h, c.Y}, ds.Size, 0.4, out);
    }
    // Object points are in map pixels; subtracting the corner of the frame makes them relative to
    // it.
    const TPoint o{m->FrameRect().Left, m->FrameRect().Top};
    for (TPoint &p : out)
        p = {p.X - o.X, p.Y - o.Y};
    return out.size() >= 5 ? out : TAPoint{};
}

void TGISValve::DrawGISObject(TColor AColor)
{
    TVexCanvas *c = DrawCanvas();
    const TAPoint p = SignOutline();
    if (!c || p.size() < 5)
        return;
    c->Pen()->SetWidth(2);
    c->Pen()->SetColor(AColor);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->Polyline(std::span<const TPoint>(p.data(), 5));
    c->Brush()->SetColor(AColor);
    if (OwnValue() != -1) {
        c->Polygon(std::span<const TPoint>(p.data(), 5));
        return;
    }
    auto mid = [](const TPoint &A, const TPoint &B) { return TPoint((A.X + B.X) / 2, (A.Y + B.Y) / 2); };
    // Walks round the half on the side of p1 and p3. For points (0,0), (0,4), (10,0), (10,4) it
    // goes (0,2), (0,4), (5,2), (10,4), (10,2) and back to (0,2).
    const TPoint half[] = {mid(p[0], p[1]), p[1], mid(p[1], p[2]), p[3], mid(p[2], p[3]), mid(p[0], p[1])};
    c->Polygon(half);
}

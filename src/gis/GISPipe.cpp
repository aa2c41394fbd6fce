/*
 * Implements a map element that keeps its open, closed or static state as a number in OwnValue.
 * CommunState is only a converted view of that number, and the label and the state colour are
 * derived from it as well. Hit testing follows the shape of the bound map object instead of the
 * element's rectangle.
 */
#include "gis/GISPipe.h"

#include "foundation/vexUtils.h"
#include "gis/VexMap.h"

#include <cmath>

VCL_IMPLEMENT_CLASS(TGISPipe)

TGISPipe::TGISPipe(TComponent *AOwner) : TGISCompLive(AOwner)
{
    FMyTag = 751;
    FKindLabel = ClassCaption();
    FMyKindFlags = TMyKindFlags{} << mkfHydroChain << mkfLine;
    // The limits span the three values that GetValueLabel names: -1, 0 and 1.
    FMinConstrValue = -1;
    FMaxConstrValue = 1;
    FOwnValue = CommunStateToValue(csUnknown);
}

TCommunState TGISPipe::CommunState() const
{
    // Rounds to the nearest whole number first, so 0.9 reads as 1.
    return ValueToCommunState(int(std::nearbyint(OwnValue())));
}

void TGISPipe::SetCommunState(TCommunState Value)
{
    SetOwnValue(CommunStateToValue(Value));
}

QString TGISPipe::GetValueLabel(double AValue)
{
    switch (int(std::nearbyint(AValue))) {
    case 0:
        return QStringLiteral("Закрыт");
    case 1:
        return QStringLiteral("Открыт");
    case -1:
        return QStringLiteral("В статике");
    default:
        return QStringLiteral("Неизвестно");
    }
}

void TGISPipe::GetStateColor(TColor &AColor)
{
    // AColor keeps the caller's colour when state colours are off or the state has none.
    if (!Bond().UseStateColors())
        return;
    switch (CommunState()) {
    case csClosed:
        AColor = Color_Off();
        break;
    case csOpened:
        AColor = Color_ON();
        break;
    case csPowered:
        AColor = Color_MID();
        break;
    default:
        break;
    }
}

void TGISPipe::CMHitTest(TMessage &Message)
{
    // The inherited result stands when no map or object is bound; otherwise it is overwritten at
    // the end.
    TGISCompLive::CMHitTest(Message);
    TVexMap *m = Bond().GISMap();
    PGIS_OBJECT obj = Bond().GISObject();
    if (!m || !obj)
        return;
    // Element to map client coordinates.
    const TPoint p(mouseX(Message.LParam) + Left() - m->Left(), mouseY(Message.LParam) + Top() - m->Top());
    const int size = obj->lpDrawSet ? obj->lpDrawSet->Size : 1;
    bool hit = false;
    switch (obj->DrawKind) {
    case dkPolygon: {
        const TAPoint &pts = static_cast<const TGIS_POLYGON *>(obj)->Points;
        // The helper takes the last index, so an empty list must be ruled out before it would
        // become -1.
        hit = !pts.empty() && PointInPolygon(p, pts, int(pts.size()) - 1);
        break;
    }
    case dkPolyline: {
        const TAPoint &pts = static_cast<const TGIS_POLYLINE *>(obj)->Points;
        hit = !pts.empty() && PointOnPolyline(p, pts, int(pts.size()) - 1, size);
        break;
    }
    case dkPoint: {
        const TPoint &c = static_cast<const TGIS_POINT *>(obj)->Point;
        const int h = size / 2;
        // The right and bottom edges are excluded: size 8 covers c.X - 4 to c.X + 3, exactly eight
        // pixels.
        hit = p.X >= c.X - h && p.X < c.X + h && p.Y >= c.Y - h && p.Y < c.Y + h;
        break;
    }
    default:
        break;
    }
    Message.Result = hit ? HTCLIENT : HTNOWHERE;
}

void TGISPipe::WMSetColors(TMessage &Message)
{
    (void)Message;
    // Colour number 0 means none was chosen, so the matching TopoColors entry is used.
    FColor_ON = FNColor1 == 0 ? TopoColors[0] : Get_Color(FNColor1);
    FColor_MID = FNColorMID == 0 ? TopoColors[1] : Get_Color(FNColorMID);
    FColor_Off = FNColor5 == 0 ? TopoColors[2] : Get_Color(FNColor5);
}

void registerGISPipe()
{
    publishProperties<TGISPipe>([](TPublisher<TGISPipe> &p) {
        // Not stored, since it only converts OwnValue.
        p.enumeration("CommunState", &TGISPipe::CommunState, &TGISPipe::SetCommunState).notStored();
        p.integer("NColorMid", &TGISPipe::NColorMid, &TGISPipe::SetNColorMid).defaultValue(0);
        p.redeclare("OwnValue").notStored();
    });
}

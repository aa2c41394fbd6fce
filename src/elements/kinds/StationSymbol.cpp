/*
 * Reduces an earthed symbol to one shape number and derives its angle, orientation and line
 * direction from that number through the shared station helpers. Changes of direction or shape
 * number end in setStationShape. Paint shifts the picture to its drawing place, leaves the picture
 * itself to the virtual paintSymbol, and adds caption, selection and anchor points on top.
 */
#include "elements/kinds/StationSymbol.h"

#include "elements/kinds/Live.h"

#include <utility>

VCL_IMPLEMENT_CLASS(TStationSymbol)

TStationSymbol::TStationSymbol(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfSideLine);
    FMyKindFlags.include(mkfLine90);
    FAnchorPointCount = 1;
    SetDirectionKoeff(pp90);
    SetCreationPicture(14, 50);
}

void TStationSymbol::setStationShape(int Value)
{
    if (Value == FShape)
        return;
    // FShape still holds the old shape until ApplyShape runs the callback, so the new orientation
    // and direction are passed in as values.
    ApplyShape(this, StationHvType(Value), StationShapeDirection(Value), true, [this, Value] { FShape = Value; });
}

void TStationSymbol::assignShape(int Value)
{
    // The earlier value is put back rather than false, so a call made inside a wider copy leaves
    // the flag set.
    const bool was = std::exchange(FAssign, true);
    setStationShape(Value);
    FAssign = was;
}

void TStationSymbol::SetShapeValue(int Value)
{
    setStationShape(Value >= 0 && Value <= 3 ? Value : 0);
}

int TStationSymbol::AngleRotate() const
{
    return StationLineAngle(FShape);
}

ThvType TStationSymbol::hvType(TShapeValue Value) const
{
    return StationHvType(Value);
}

void TStationSymbol::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    setStationShape(StationShapeFor(Value));
}

int TStationSymbol::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &StationShapeNames();
    return 3;
}

TRect TStationSymbol::paintEarth(TVexCanvas *c, const TRect &Body)
{
    const TDirection dir = primitiveDirection();
    TPen *pen = c->Pen();
    pen->SetStyle(psSolid);
    pen->SetColor(FColor_ON);
    SetBrushColor(c, Color());
    c->TriangleSki(StationGroundPart(Body, dir), dir);
    return StationRestPart(Body, dir);
}

void TStationSymbol::paintSymbol(TVexCanvas *c, const TRect &R)
{
    paintEarth(c, R);
}

void TStationSymbol::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    TRect R = GetPictRect();
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    paintSymbol(c, R);
    // A kind's paintSymbol may leave a wider pen.
    c->Pen()->SetWidth(1);
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

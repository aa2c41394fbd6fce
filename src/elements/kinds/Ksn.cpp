#include "elements/kinds/Ksn.h"

#include "elements/kinds/Bsk.h"
#include "elements/kinds/Live.h"

#include <algorithm>
#include <utility>

VCL_IMPLEMENT_CLASS(TKsn)

TKsn::TKsn(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyTag = 115;
    FKindLabel = QStringLiteral("КСН");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfSideLine);
    FMyKindFlags.include(mkfLine90);
    FAnchorPointCount = 1;
    FKsn = ltKsnVerticalDown;
    SetDirectionKoeff(pp90);
    SetCreationPicture(14, 50);
}

void TKsn::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    if (const auto *src = dynamic_cast<const TKsn *>(Source)) {
        const bool was = std::exchange(FAssign, true);
        SetShape(src->Shape());
        FAssign = was;
    }
}

void TKsn::SetShape(TKsnType Value)
{
    if (Value == FKsn)
        return;
    ApplyShape(this, StationHvType(Value), StationShapeDirection(Value), true,
               [this, Value] { FKsn = Value; });
}

void TKsn::SetShapeValue(int Value)
{
    SetShape(Value >= 0 && Value <= 3 ? TKsnType(Value) : ltKsnHorizontalRight);
}

int TKsn::AngleRotate() const
{
    return StationLineAngle(FKsn);
}

ThvType TKsn::hvType(TShapeValue Value) const
{
    return StationHvType(Value);
}

void TKsn::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    SetShape(TKsnType(StationShapeFor(Value)));
}

int TKsn::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &StationShapeNames();
    return 3;
}

void TKsn::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    TRect R = GetPictRect();
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    const TDirection dir = StationPrimitiveDirection(FKsn);
    const bool vert = TypeHV() == hvVertical;
    TPen *pen = c->Pen();
    pen->SetStyle(psSolid);
    pen->SetColor(FColor_ON);
    SetBrushColor(c, Color());
    c->TriangleSki(StationGroundPart(R, dir), dir);
    const TRect rest = StationRestPart(R, dir);
    SetBrushColor(c, FColor_ON);
    c->FillRect(StationLeadBar(rest, vert));
    TRect plates = rest;
    const int len = vert ? rest.Height() : rest.Width();
    const int cut = MulDiv(len, 5, 16);
    if (vert)
        InflateRect(plates, 0, -cut);
    else
        InflateRect(plates, -cut, 0);
    pen->SetWidth(MulDiv(vert ? plates.Height() : plates.Width(), 5, 16));
    SetBrushColor(c, Color());
    c->Ski(plates, TDirection((int(dir) + 1) % 4));
    pen->SetWidth(1);
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerKsn()
{
    registerEnum<TKsnType>(
        "TKsnType", {"ltKsnHorizontalRight", "ltKsnHorizontalLeft", "ltKsnVerticalDown", "ltKsnVerticalUp"});
    publishProperties<TKsn>([](TPublisher<TKsn> &p) {
        p.enumeration("Direction", &TKsn::Direction, [](TKsn *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TKsn::Shape, &TKsn::SetShape).storedAlways();
    });
    RegisterClass(TKsn::StaticClass());
}

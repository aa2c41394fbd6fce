/*
 * Paints a filled triangle over the picture of the TBsk base and lets the mark count as a
 * generator. SetPowerPoint changes FPowerPoint and the mkfGenerator flag together, so the flag
 * must not be switched apart from it.
 */
#include "elements/kinds/Division.h"

VCL_IMPLEMENT_CLASS(TDivision)

TDivision::TDivision(TComponent *AOwner) : TBsk(AOwner)
{
    FMyTag = 80;
    FKindLabel = QStringLiteral("Раздел линии");
    FBsk = ltBskVerticalDown;
    SetDirectionKoeff(pp90);
}

void TDivision::SetPowerPoint(bool Value)
{
    if (Value == FPowerPoint)
        return;
    FPowerPoint = Value;
    // A feeding point counts as a generator for the topology.
    if (Value)
        FMyKindFlags.include(mkfGenerator);
    else
        FMyKindFlags.exclude(mkfGenerator);
}

void TDivision::Paint()
{
    // The base goes first because the triangle has to lie on top; the caption, selection and
    // anchor points then go over the triangle.
    TBsk::Paint();
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    TRect R = GetPictRect();
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    c->Pen()->SetColor(FColor_ON);
    SetBrushColor(c, c->Pen()->Color());
    c->Triangle(R, PrimitiveDirection(FBsk));
    c->Brush()->SetStyle(bsSolid);
    c->Pen()->SetWidth(1);
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerDivision()
{
    publishProperties<TDivision>([](TPublisher<TDivision> &p) {
        p.boolean("PowerPoint", &TDivision::PowerPoint, &TDivision::SetPowerPoint).noDefault().storedAlways();
    });
    RegisterClass(TDivision::StaticClass());
}

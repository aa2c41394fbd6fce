/*
 * Draws a triangle on a line in four orientations. Its shape numbers run in another order than the
 * station symbols', so the code converts to station order, uses the shared direction and mirror
 * helpers, and converts back. Direction writes, mirroring, numeric shape writes and Assign all end
 * in SetShape, which keeps the direction in step with the shape and repaints.
 */
#include "elements/kinds/Cabel.h"

#include "elements/kinds/Bsk.h"
#include "foundation/vexUtils.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TCabel)

int TCabel::StationShape(TCabelType Shape)
{
    static const int station[] = {ltBskVerticalDown, ltBskHorizontalRight, ltBskVerticalUp,
                                  ltBskHorizontalLeft};
    return station[int(Shape) & 3];
}

TCabelType TCabel::FromStationShape(int Shape)
{
    // Inverse of the table in StationShape: ltCabelVerticalDown (0) maps to ltBskVerticalDown (2),
    // and entry 2 here leads back to it. Both tables change together if either enum is reordered.
    static const TCabelType cabel[] = {ltCabelHorizontalRight, ltCabelHorizontalLeft, ltCabelVerticalDown,
                                       ltCabelVerticalUp};
    return cabel[Shape & 3];
}

TCabel::TCabel(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyTag = 60;
    FKindLabel = QStringLiteral("Кабельная воронка");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfCenterLine);
    FAnchorPointCount = 2;
    FCabel = ltCabelVerticalDown;
    // Set by hand, because SetShape returns early for the shape the field already holds.
    SetDirectionKoeff(pp90);
    SetCreationPicture(22, 22);
}

void TCabel::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    if (const auto *src = dynamic_cast<const TCabel *>(Source))
        SetShape(src->Shape());
}

void TCabel::SetShape(TCabelType Value)
{
    if (Value == FCabel)
        return;
    FCabel = Value;
    SetDirectionKoeff(StationShapeDirection(StationShape(Value)));
    Invalidate();
}

void TCabel::SetShapeValue(int Value)
{
    // A number outside 0..3 falls back to VerticalDown, whereas hvType answers hvNo for it.
    SetShape(Value >= 0 && Value <= 3 ? TCabelType(Value) : ltCabelVerticalDown);
}

int TCabel::AngleRotate() const
{
    static const int angles[] = {0, 1, 2, 3};
    return angles[int(FCabel) & 3];
}

ThvType TCabel::hvType(TShapeValue Value) const
{
    if (Value < 0 || Value > 3)
        return hvNo;
    return StationHvType(StationShape(TCabelType(Value)));
}

void TCabel::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    SetShape(FromStationShape(StationShapeFor(Value)));
}

int TCabel::GetTypeStr(PArOfStr &Ptr)
{
    static const TArOfStr names{QStringLiteral("Вертикальный Вниз"), QStringLiteral("Горизонтальный Вправо"),
                                QStringLiteral("Вертикальный Вверх"), QStringLiteral("Горизонтальный Влево")};
    Ptr = &names;
    // The highest index into the names, not their count; the names follow the order of TCabelType.
    return 3;
}

void TCabel::MirrorLeftRight()
{
    SetShape(FromStationShape(StationMirrorLeftRight(StationShape(FCabel))));
}

void TCabel::MirrorTopBottom()
{
    SetShape(FromStationShape(StationMirrorTopBottom(StationShape(FCabel))));
}

void TCabel::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    TRect R = GetPictRect();
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    TPen *pen = c->Pen();
    pen->SetStyle(psSolid);
    // A tenth of the shorter side: 22 by 22 gives 2.2, so a pen 2 wide.
    pen->SetWidth(RoundHalfEven(std::min(FPctWidth, FPctHeight) / 10.0));
    if (Transparent())
        c->Brush()->SetStyle(bsClear);
    else
        SetBrushColor(c, Color());
    pen->SetColor(FColor_ON);
    c->Triangle(R, StationPrimitiveDirection(StationShape(FCabel)));
    // Brush style and pen width are put back before the caption, selection and anchor points are
    // drawn.
    c->Brush()->SetStyle(bsSolid);
    pen->SetWidth(1);
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerCabel()
{
    registerEnum<TCabelType>("TCabelType", {"ltCabelVerticalDown", "ltCabelHorizontalRight",
                                            "ltCabelVerticalUp", "ltCabelHorizontalLeft"});
    publishProperties<TCabel>([](TPublisher<TCabel> &p) {
        // Direction is a second way to set the shape and stays out of the stream; Shape carries
        // the orientation.
        p.enumeration("Direction", &TCabel::Direction, [](TCabel *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TCabel::Shape, &TCabel::SetShape).storedAlways();
    });
    RegisterClass(TCabel::StaticClass());
}

#include "elements/kinds/Bsk.h"

#include "foundation/vexUtils.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TBsk)

namespace
{

TDirection shapeDirection(TBskType Shape)
{
    switch (Shape) {
    case ltBskHorizontalRight:
        return pp0;
    case ltBskHorizontalLeft:
        return pp180;
    case ltBskVerticalDown:
        return pp90;
    default:
        return pp270;
    }
}

const TArOfStr &bskShapeNames()
{
    static const TArOfStr names{QStringLiteral("Горизонтальный Вправо"),
                                QStringLiteral("Горизонтальный Влево"), QStringLiteral("Вертикальный Вниз"),
                                QStringLiteral("Вертикальный Вверх")};
    return names;
}

} // namespace

TBsk::TBsk(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyTag = 105;
    FKindLabel = QStringLiteral("БСК");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfEndLine);
    FAnchorPointCount = 1;
    FPctWidth = 22;
    FPctHeight = 22;
    SetBounds(Left(), Top(), 22, 22);
    FBsk = ltBskVerticalUp;
    SetDirectionKoeff(pp270);
}

TDirection TBsk::PrimitiveDirection(TBskType Shape)
{
    switch (Shape) {
    case ltBskHorizontalRight:
        return pp90;
    case ltBskHorizontalLeft:
        return pp270;
    case ltBskVerticalDown:
        return pp180;
    default:
        return pp0;
    }
}

void TBsk::SetShape(TBskType Value)
{
    if (Value == FBsk)
        return;
    FBsk = Value;
    // The single anchor point follows the direction.
    SetDirectionKoeff(shapeDirection(Value));
    Invalidate();
}

void TBsk::SetShapeValue(int Value)
{
    if (unsigned(Value) > 3u)
        Value = ltBskHorizontalRight;
    SetShape(TBskType(Value));
}

ThvType TBsk::hvType(TShapeValue Value) const
{
    switch (Value) {
    case ltBskHorizontalRight:
    case ltBskHorizontalLeft:
        return hvHorizontal;
    case ltBskVerticalDown:
    case ltBskVerticalUp:
        return hvVertical;
    default:
        return hvNo;
    }
}

int TBsk::AngleRotate() const
{
    switch (FBsk) {
    case ltBskHorizontalRight:
        return 3;
    case ltBskHorizontalLeft:
        return 1;
    case ltBskVerticalDown:
        return 2;
    default:
        return 0;
    }
}

void TBsk::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    switch (Value) {
    case pp0:
        SetShape(ltBskHorizontalRight);
        break;
    case pp90:
        SetShape(ltBskVerticalDown);
        break;
    case pp180:
        SetShape(ltBskHorizontalLeft);
        break;
    case pp270:
        SetShape(ltBskVerticalUp);
        break;
    }
}

int TBsk::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &bskShapeNames();
    return 3;
}

void TBsk::MirrorLeftRight()
{
    if (FBsk == ltBskHorizontalRight)
        SetShape(ltBskHorizontalLeft);
    else if (FBsk == ltBskHorizontalLeft)
        SetShape(ltBskHorizontalRight);
}

void TBsk::MirrorTopBottom()
{
    if (FBsk == ltBskVerticalDown)
        SetShape(ltBskVerticalUp);
    else if (FBsk == ltBskVerticalUp)
        SetShape(ltBskVerticalDown);
}

void TBsk::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    if (const auto *src = dynamic_cast<const TBsk *>(Source))
        SetShape(src->FBsk);
}

void TBsk::Paint()
{
    TMyComponent::Paint();
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    TRect R = GetPictRect();
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    const int W = R.Width(), H = R.Height();
    const TDirection dir = PrimitiveDirection(FBsk);
    TPen *pen = c->Pen();
    pen->SetWidth(std::max(1, RoundHalfEven(std::min(W, H) / 20.0)));
    pen->SetColor(FColor_ON);
    SetBrushColor(c, Color());
    c->Triangle(R, dir);
    switch (dir) {
    case pp0:
        R.Top += RoundHalfEven(H / 3.0);
        break;
    case pp90:
        R.Right -= RoundHalfEven(W / 3.0);
        break;
    case pp180:
        R.Bottom -= RoundHalfEven(H / 3.0);
        break;
    case pp270:
        R.Left += RoundHalfEven(W / 3.0);
        break;
    }
    TRect bar = R, plates = R;
    if (dir == pp90 || dir == pp270) {
        InflateRect(bar, -MulDiv(R.Width(), 2, 10), -MulDiv(H, 47, 100));
        InflateRect(plates, -MulDiv(R.Width(), 3, 10), -MulDiv(H, 3, 10));
        pen->SetWidth(RoundHalfEven(plates.Width() / 3.0));
    } else {
        InflateRect(bar, -MulDiv(W, 47, 100), -MulDiv(R.Height(), 2, 10));
        InflateRect(plates, -MulDiv(W, 3, 10), -MulDiv(R.Height(), 3, 10));
        pen->SetWidth(RoundHalfEven(plates.Height() / 3.0));
    }
    SetBrushColor(c, pen->Color());
    c->FillRect(bar);
    SetBrushColor(c, Color());
    c->Ski(plates, TDirection((int(dir) + 1) % 4));
    pen->SetWidth(1);
    // Descendants draw their own decorations over the symbol.
    if (ClassType() != TBsk::StaticClass())
        return;
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerBsk()
{
    registerEnum<TBskType>(
        "TBskType", {"ltBskHorizontalRight", "ltBskHorizontalLeft", "ltBskVerticalDown", "ltBskVerticalUp"});
    publishProperties<TBsk>([](TPublisher<TBsk> &p) {
        p.enumeration(
             "Direction", [](const TBsk *c) { return c->Direction(); },
             [](TBsk *c, TDirection v) { c->SetDirection(v); })
            .notStored();
        p.enumeration("Shape", &TBsk::Shape, &TBsk::SetShape).noDefault().storedAlways();
    });
    RegisterClass(TBsk::StaticClass());
}

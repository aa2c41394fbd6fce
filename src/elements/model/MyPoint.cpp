/*
 * Implements a 6 by 5 connection mark whose four shapes combine orientation with dot or block. The
 * shape is the leading state: a change of direction is translated into a change of shape, and
 * SetShape in turn passes the matching direction to the base class. Painting, orientation queries
 * and copying all work from that one value.
 */
#include "elements/model/MyPoint.h"

VCL_IMPLEMENT_CLASS(TMyPoint)

namespace
{

bool isVerticalPoint(TMyPointType Shape)
{
    return Shape == ptVPointA || Shape == ptVPointB;
}

const TArOfStr &pointShapeNames()
{
    static const TArOfStr names{QStringLiteral("Точка на горизонт.линии"),
                                QStringLiteral("Точка на горизонт.шине"),
                                QStringLiteral("Точка на верт.линии"), QStringLiteral("Точка на верт.шине")};
    return names;
}

} // namespace

TMyPoint::TMyPoint(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyTag = 30;
    FKindLabel = QStringLiteral("Точка");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfHydroChain);
    FMyKindFlags.include(mkfCenterLine);
    FAnchorPointCount = 1;
    FMyPoint = ptHPointB;
    // The picture size and the element bounds below start out equal, so the mark fills its
    // element.
    FPctWidth = 6;
    FPctHeight = 5;
    SetBounds(Left(), Top(), 6, 5);
}

void TMyPoint::SetShape(TMyPointType Value)
{
    if (Value == FMyPoint)
        return;
    FMyPoint = Value;
    // Only pp0 and pp90 are passed on. A horizontal point asked for pp270 therefore ends with a
    // vertical shape and pp90.
    SetDirectionKoeff(isVerticalPoint(Value) ? pp90 : pp0);
    Invalidate();
}

void TMyPoint::SetShapeValue(int Value)
{
    if (Value == int(FMyPoint))
        return;
    // The unsigned comparison also catches negative numbers: both -1 and 7 become ptHPointA.
    if (unsigned(Value) > 3u)
        Value = ptHPointA;
    SetShape(TMyPointType(Value));
}

ThvType TMyPoint::hvType(TShapeValue Value) const
{
    switch (Value) {
    case ptHPointA:
    case ptHPointB:
        return hvHorizontal;
    case ptVPointA:
    case ptVPointB:
        return hvVertical;
    default:
        return hvNo;
    }
}

int TMyPoint::AngleRotate() const
{
    return isVerticalPoint(FMyPoint) ? 1 : 0;
}

void TMyPoint::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    TMyPointType shape = FMyPoint;
    // Each vertical shape lies two places after its horizontal partner in the enum, so ptHPointB
    // (1) turns into ptVPointB (3) and back. A shape already lying the right way is left alone,
    // and SetShape then does nothing.
    if ((Value == pp90 || Value == pp270) && (shape == ptHPointA || shape == ptHPointB))
        shape = TMyPointType(int(shape) + 2);
    else if ((Value == pp0 || Value == pp180) && isVerticalPoint(shape))
        shape = TMyPointType(int(shape) - 2);
    SetShape(shape);
}

int TMyPoint::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &pointShapeNames();
    // The highest index into the four names, not their number.
    return 3;
}

void TMyPoint::Assign(const TPersistent *Source)
{
    // The base part is copied first, whatever the source; the shape follows only from another
    // point.
    TMyComponent::Assign(Source);
    if (const auto *src = dynamic_cast<const TMyPoint *>(Source))
        SetShape(src->FMyPoint);
}

void TMyPoint::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    TRect R = GetPictRect();
    // The picture rectangle is relative to the element, so the draw origin is added before
    // anything is drawn on the canvas.
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    SetBrushColor(c, Color());
    switch (FMyPoint) {
    case ptHPointB:
    case ptVPointB:
        c->Pen()->SetColor(FColor_ON);
        c->Pen()->SetWidth(1);
        c->Rectangle(R);
        break;
    case ptHPointA:
    case ptVPointA:
        c->Pen()->SetColor(FColor_ON);
        c->Ellipse(R);
        break;
    }
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerMyPoint()
{
    registerEnum<TMyPointType>("TMyPointType", {"ptHPointA", "ptHPointB", "ptVPointA", "ptVPointB"});
    publishProperties<TMyPoint>([](TPublisher<TMyPoint> &p) {
        // Direction is kept out of the stream because Shape, which is always written, already
        // carries the orientation.
        p.enumeration(
             "Direction", [](const TMyPoint *c) { return c->Direction(); },
             [](TMyPoint *c, TDirection v) { c->SetDirection(v); })
            .notStored();
        p.enumeration("Shape", &TMyPoint::Shape, &TMyPoint::SetShape).noDefault().storedAlways();
    });
    RegisterClass(TMyPoint::StaticClass());
}

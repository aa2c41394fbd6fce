/*
 * Draws a triangle with a bar and plates inside, pointing one of four ways, and supplies the
 * mappings behind it. Shape numbers 0 to 3 mean right, left, down and up, and the tables indexed
 * by shape keep that order. TBsk holds the shape in FBsk; SetShape also updates the direction, so
 * the anchor point and the drawing agree. Loading by number, mirroring and turning all end in
 * SetShape.
 */
#include "elements/kinds/Bsk.h"

#include "foundation/vexUtils.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TBsk)

// ---------------------------------------------------------------- station symbols

TDirection StationShapeDirection(int Shape)
{
    // The mask wraps other numbers into the table, so 4 reads as 0.
    static const TDirection dirs[] = {pp0, pp180, pp90, pp270};
    return dirs[Shape & 3];
}

int StationLineAngle(int Shape)
{
    // Half a turn away from TBsk::AngleRotate, which gives 3, 1, 2, 0 for the same shapes.
    static const int angles[] = {1, 3, 0, 2};
    return angles[Shape & 3];
}

int StationShapeFor(TDirection Value)
{
    // The inverse of StationShapeDirection: pp90 gives 2, and shape 2 gives pp90 back.
    static const int shapes[] = {0, 2, 1, 3};
    return shapes[int(Value) & 3];
}

ThvType StationHvType(int Shape)
{
    switch (Shape) {
    case 0:
    case 1:
        return hvHorizontal;
    case 2:
    case 3:
        return hvVertical;
    // Other numbers are reported as hvNo here, not wrapped as in the tables.
    default:
        return hvNo;
    }
}

TDirection StationPrimitiveDirection(int Shape)
{
    // A quarter turn further than StationShapeDirection: shape 0 has direction pp0 but is drawn as
    // pp90.
    static const TDirection dirs[] = {pp90, pp270, pp180, pp0};
    return dirs[Shape & 3];
}

int StationMirrorLeftRight(int Shape)
{
    // Only the horizontal pair swaps; vertical shapes look the same after this mirroring.
    return Shape == 0 ? 1 : Shape == 1 ? 0 : Shape;
}

int StationMirrorTopBottom(int Shape)
{
    return Shape == 2 ? 3 : Shape == 3 ? 2 : Shape;
}

const TArOfStr &StationShapeNames()
{
    static const TArOfStr names{QStringLiteral("Горизонтальный Вправо"),
                                QStringLiteral("Горизонтальный Влево"), QStringLiteral("Вертикальный Вниз"),
                                QStringLiteral("Вертикальный Вверх")};
    return names;
}

TRect StationGroundPart(const TRect &R, TDirection Primitive)
{
    // Keeps about a quarter of R: the top for pp0, right for pp90, bottom for pp180, left for
    // pp270. At height 22, MulDiv gives 17 and 5 rows remain.
    TRect g = R;
    const int W = R.Width(), H = R.Height();
    switch (Primitive) {
    case pp0:
        g.Bottom -= MulDiv(H, 3, 4);
        break;
    case pp90:
        g.Left += MulDiv(W, 3, 4);
        break;
    case pp180:
        g.Top += MulDiv(H, 3, 4);
        break;
    case pp270:
        g.Right -= MulDiv(W, 3, 4);
        break;
    }
    return g;
}

TRect StationRestPart(const TRect &R, TDirection Primitive)
{
    // Cut at the edge of the ground part, so rounding leaves neither gap nor overlap: 5 rows there
    // mean 17 here.
    const TRect g = StationGroundPart(R, Primitive);
    TRect r = R;
    switch (Primitive) {
    case pp0:
        r.Top = g.Bottom;
        break;
    case pp90:
        r.Right = g.Left;
        break;
    case pp180:
        r.Bottom = g.Top;
        break;
    case pp270:
        r.Left = g.Right;
        break;
    }
    return r;
}

TRect StationLeadBar(const TRect &R, bool Vertical)
{
    TRect b = R;
    if (Vertical) {
        // Takes 7/16 off both sides, leaving about an eighth: 22 becomes 2. Small sizes can round
        // away to nothing, as 8 loses 4 on each side, so one pixel is then restored.
        InflateRect(b, -MulDiv(R.Width(), 7, 16), 0);
        if (b.Right <= b.Left)
            b.Right = b.Left + 1;
    } else {
        InflateRect(b, 0, -MulDiv(R.Height(), 7, 16));
        if (b.Bottom <= b.Top)
            b.Bottom = b.Top + 1;
    }
    return b;
}

// ---------------------------------------------------------------- TBsk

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
    // Set without SetShape, so the matching direction has to be given by hand on the next line.
    FBsk = ltBskVerticalUp;
    SetDirectionKoeff(pp270);
}

TDirection TBsk::PrimitiveDirection(TBskType Shape)
{
    return StationPrimitiveDirection(Shape);
}

void TBsk::SetShape(TBskType Value)
{
    if (Value == FBsk)
        return;
    FBsk = Value;
    // The single anchor point follows the direction.
    SetDirectionKoeff(StationShapeDirection(Value));
    Invalidate();
}

void TBsk::SetShapeValue(int Value)
{
    // As unsigned, a negative number is large, so one test catches both ends.
    if (unsigned(Value) > 3u)
        Value = ltBskHorizontalRight;
    SetShape(TBskType(Value));
}

ThvType TBsk::hvType(TShapeValue Value) const
{
    return StationHvType(Value);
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
    SetShape(TBskType(StationShapeFor(Value)));
}

int TBsk::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &StationShapeNames();
    return 3;
}

void TBsk::MirrorLeftRight()
{
    SetShape(TBskType(StationMirrorLeftRight(FBsk)));
}

void TBsk::MirrorTopBottom()
{
    SetShape(TBskType(StationMirrorTopBottom(FBsk)));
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
    // Never thinner than one pixel: a side of 22 gives 1, and 50 gives 2 because 2.5 rounds to
    // even.
    pen->SetWidth(std::max(1, RoundHalfEven(std::min(W, H) / 20.0)));
    pen->SetColor(FColor_ON);
    SetBrushColor(c, Color());
    c->Triangle(R, dir);
    // Takes a third off the side dir names, so the bar and plates sit in the other two thirds.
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
    // Along the symbol the margins come from the shortened R, across it from the full size. For
    // pp0 at 22 by 22, R is 15 high, the bar 2 by 9, the plates 8 by 5 and the pen 2 wide.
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
    // The bar goes first, so the plates are drawn over it.
    c->FillRect(bar);
    SetBrushColor(c, Color());
    c->Ski(plates, TDirection((int(dir) + 1) % 4));
    pen->SetWidth(1);
    // Descendants draw their own decorations over the symbol.
    if (ClassType() != TBsk::StaticClass())
        return;
    // A descendant returns before this point and makes these calls itself, after its own
    // decorations.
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
        // Written every time, and since SetShape sets the direction too, Direction need not be
        // stored.
        p.enumeration("Shape", &TBsk::Shape, &TBsk::SetShape).noDefault().storedAlways();
    });
    RegisterClass(TBsk::StaticClass());
}

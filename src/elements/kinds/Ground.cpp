/*
 * Draws a short earth symbol with a lead and offers one connection point at the lead's outer end.
 * The four shapes are translated by fourWay into the shapes of Off_Grnd, whose helpers supply
 * direction, orientation, symbol and the rectangle left for the lead. Shape is the state the rest
 * follows: a new direction is turned into a shape, and SetShape then sets the direction from it.
 */
#include "elements/kinds/Ground.h"

VCL_IMPLEMENT_CLASS(TGround)

namespace
{
// Indexed by TGroundType, so the order down, up, right, left must match that enum.
constexpr TOffGrndShape FourWay[] = {OffGrndVerticalDown, OffGrndVerticalUp, OffGrndHorizontalRight,
                                     OffGrndHorizontalLeft};
} // namespace

TGround::TGround(TComponent *AOwner) : TMyCompLive(AOwner)
{
    FMyTag = 240;
    FKindLabel = QStringLiteral("Земля короткая");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfGround);
    FMyKindFlags.include(mkfLine90);
    FAnchorPointCount = 1;
    FGround = ltVerticalDown;
    // The direction is set here because SetShape would return early for the shape the ground
    // already has.
    SetDirectionKoeff(pp90);
    // The picture is there from the start, so the connection point is too.
    SetCreationPicture(12, 16);
}

TOffGrndShape TGround::fourWay() const
{
    return FourWay[int(FGround) & 3];
}

void TGround::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TGround *>(Source))
        SetShape(src->Shape());
}

void TGround::SetShape(TGroundType Value)
{
    if (Value == FGround)
        return;
    FGround = Value;
    // fourWay reads FGround, so the new shape must be stored before the direction is looked up.
    SetDirectionKoeff(OffGrndInfo(fourWay()).Dir);
    Invalidate();
}

// The base's stream setters keep the rule that stored bounds win on open;
// the short ground's picture follows the stored size as well.
void TGround::SetGroundWidth(int Value)
{
    SetStreamWidth(Value);
    SetPctWidth(Value);
}

void TGround::SetGroundHeight(int Value)
{
    SetStreamHeight(Value);
    SetPctHeight(Value);
}

int TGround::AngleRotate() const
{
    // Ordered as TGroundType: ltVerticalUp gives 2 and ltHorizontalRight gives 1.
    static const int angles[] = {0, 2, 1, 3};
    return angles[int(FGround) & 3];
}

void TGround::SetShapeValue(int Value)
{
    if (Value == ShapeValue())
        return;
    // Numbers outside 0 to 3 become ltVerticalDown.
    SetShape(Value >= 0 && Value <= 3 ? TGroundType(Value) : ltVerticalDown);
}

void TGround::SetDirection(TDirection Value)
{
    // A direction outside pp0 to pp270 is ignored and the shape stays as it was.
    if (Value == Direction() || Value < pp0 || Value > pp270)
        return;
    switch (Value) {
    case pp90:
        SetShape(ltVerticalDown);
        break;
    case pp270:
        SetShape(ltVerticalUp);
        break;
    case pp0:
        SetShape(ltHorizontalRight);
        break;
    case pp180:
        SetShape(ltHorizontalLeft);
        break;
    }
}

int TGround::GetTypeStr(PArOfStr &Ptr)
{
    static const TArOfStr names{QStringLiteral("Вертикальный Вниз"), QStringLiteral("Вертикальный Вверх"),
                                QStringLiteral("Горизонтальный Вправо"),
                                QStringLiteral("Горизонтальный Влево")};
    // The caller gets a pointer to a static list, and the result is the last index, 3, not the
    // count.
    Ptr = &names;
    return 3;
}

ThvType TGround::hvType(TShapeValue Value) const
{
    // The range is checked before FourWay is indexed; other values have no orientation.
    return Value >= 0 && Value <= 3 ? OffGrndInfo(FourWay[Value]).HV : hvNo;
}

TPoint TGround::GetAnchorPoint(int Index)
{
    if (Index != 0)
        return NullPoint;
    // r and b are the last pixels inside the picture. A 12 by 16 picture at 0, 0 puts the point at
    // 6, 0 for the downward ground and at 6, 15 for the upward one.
    const int l = PctLeft(), t = PctTop(), r = l + PctWidth() - 1, b = t + PctHeight() - 1;
    const int cx = l + PctWidth() / 2, cy = t + PctHeight() / 2;
    switch (fourWay()) {
    case OffGrndHorizontalRight:
        return {l, cy};
    case OffGrndHorizontalLeft:
        return {r, cy};
    case OffGrndVerticalDown:
        return {cx, t};
    case OffGrndVerticalUp:
        return {cx, b};
    }
    return NullPoint;
}

void TGround::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    const TRect R = GetPictRect();
    const TPoint o(GetDrawLeft(), GetDrawTop());
    // The rectangle is taken by value, so R, Q and L stay in picture coordinates and are shifted
    // just for drawing. The fifth taken below depends on those unshifted coordinates.
    auto at = [&o](TRect r) {
        OffsetRect(r, o.X, o.Y);
        return r;
    };
    SetBrushColor(c, Color());
    if (!Transparent())
        c->FillRect(at(R));
    // The earth symbol takes the picture less a fifth of the far edge's coordinate.
    TRect Q = R;
    switch (FGround) {
    case ltVerticalUp:
        Q.Bottom = R.Bottom - MulDiv(R.Bottom, 1, 5);
        break;
    case ltHorizontalRight:
        Q.Left = R.Left + MulDiv(R.Right, 1, 5);
        break;
    case ltVerticalDown:
        // With Top 0 and Bottom 16 the symbol starts at 3, which leaves three rows above it for
        // the lead.
        Q.Top = R.Top + MulDiv(R.Bottom, 1, 5);
        break;
    case ltHorizontalLeft:
        Q.Right = R.Right - MulDiv(R.Right, 1, 5);
        break;
    }
    const TColor C = ExactOnRuleColor(this);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(C);
    SetBrushColor(c, Color());
    c->TriangleSki(at(Q), OffGrndInfo(fourWay()).Symbol);
    const ThvType hv = TypeHV();
    // The lead gets the part of R that Q gave up, so Q must be final by now.
    TRect L = OffGrndRest(R, Q, fourWay());
    // The size passed on is two fifths of the rectangle's cross size: 12 gives 5.
    L = NarrowAcross(L, hv, MulDiv(CrossSize(L, hv), 20, 50));
    if (hv == hvHorizontal)
        OffsetRect(L, 0, 1);
    // The lead is filled in the pen colour of the symbol, so both read as one figure.
    SetBrushColor(c, C);
    c->FillRect(at(L));
    PaintSelection();
    PaintAnchorPoints();
}

void registerGround()
{
    registerEnum<TGroundType>("TGroundType",
                              {"ltVerticalDown", "ltVerticalUp", "ltHorizontalRight", "ltHorizontalLeft"});
    publishProperties<TGround>([](TPublisher<TGround> &p) {
        // Width is published again so that reading a record goes through SetGroundWidth and sizes
        // the picture too; Height does the same. Both are stored whatever their value.
        p.redeclareInteger(
             "Width", [](const TGround *c) { return c->Width(); }, &TGround::SetGroundWidth)
            .noDefault()
            .storedAlways();
        p.redeclareInteger(
             "Height", [](const TGround *c) { return c->Height(); }, &TGround::SetGroundHeight)
            .noDefault()
            .storedAlways();
        // Direction is left out of the record because it follows from Shape.
        p.enumeration("Direction", &TGround::Direction, [](TGround *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TGround::Shape, &TGround::SetShape);
    });
    RegisterClass(TGround::StaticClass());
}

/*
 * Keeps a four-way orientation as one shape value and draws the earthing disconnector with it.
 * Axis, Direction and symbol direction are looked up from the shape, and changes by number,
 * direction, mirroring or assignment all pass through SetShape. For painting, the picture is split
 * along its axis: OffGrndEnd isolates the part for the earth sign and OffGrndRest yields what
 * remains. paintEarthEnd does both and returns the remainder, where TOff_Ground draws its lead and
 * knife.
 */
#include "elements/kinds/Off_Grnd.h"

#include <utility>

// TOffGrndLive has no meta class of its own: streams know its kinds as live elements.
VCL_IMPLEMENT_CLASS(TOff_Ground)

// ---------------------------------------------------------------- four-way orientation

const TOffGrndInfo &OffGrndInfo(TOffGrndShape Shape)
{
    // Rows follow the order of TOffGrndShape. The symbol direction is a quarter turn on from
    // Direction in each row, wrapping from pp270 to pp0 in the last.
    static const TOffGrndInfo table[] = {
        {hvHorizontal, pp0, pp90},
        {hvHorizontal, pp180, pp270},
        {hvVertical, pp90, pp180},
        {hvVertical, pp270, pp0},
    };
    return table[int(Shape) & 3];
}

const TArOfStr &OffGrndShapeNames()
{
    static const TArOfStr names{QStringLiteral("Горизонтальный Вправо"),
                                QStringLiteral("Горизонтальный Влево"), QStringLiteral("Вертикальный Вниз"),
                                QStringLiteral("Вертикальный Вверх")};
    return names;
}

TOffGrndShape OffGrndShapeFor(TDirection Value)
{
    switch (Value) {
    case pp0:
        return OffGrndHorizontalRight;
    case pp180:
        return OffGrndHorizontalLeft;
    case pp90:
        return OffGrndVerticalDown;
    case pp270:
        return OffGrndVerticalUp;
    }
    return OffGrndHorizontalRight;
}

// For OffGrndVerticalDown, a box from 0 to 48 with Cut 36 leaves 36 to 48 as the end; OffGrndRest
// then gives 0 to 36, so the two parts meet without overlap.
TRect OffGrndEnd(TRect R, TOffGrndShape Shape, int Cut)
{
    switch (Shape) {
    case OffGrndHorizontalRight:
        R.Left += Cut;
        break;
    case OffGrndHorizontalLeft:
        R.Right -= Cut;
        break;
    case OffGrndVerticalDown:
        R.Top += Cut;
        break;
    case OffGrndVerticalUp:
        R.Bottom -= Cut;
        break;
    }
    return R;
}

TRect OffGrndRest(TRect R, const TRect &Q, TOffGrndShape Shape)
{
    switch (Shape) {
    case OffGrndHorizontalRight:
        R.Right = Q.Left;
        break;
    case OffGrndHorizontalLeft:
        R.Left = Q.Right;
        break;
    case OffGrndVerticalDown:
        R.Bottom = Q.Top;
        break;
    case OffGrndVerticalUp:
        R.Top = Q.Bottom;
        break;
    }
    return R;
}

// N comes off each of the two sides, so the size shrinks by 2N: a width of 16 with N = 7 leaves 2.
TRect NarrowAcross(TRect R, ThvType HV, int N)
{
    if (HV == hvHorizontal)
        InflateRect(R, 0, -N);
    else
        InflateRect(R, -N, 0);
    return R;
}

TRect ShortenAlong(TRect R, ThvType HV, int N)
{
    if (HV == hvHorizontal)
        InflateRect(R, -N, 0);
    else
        InflateRect(R, 0, -N);
    return R;
}

QString EarthValueLabel(double AValue)
{
    return AValue == 1 ? QStringLiteral("Установлено") : QStringLiteral("Снято");
}

void registerOffGrndShapeEnum()
{
    registerEnum<TOffGrndShape>("TOff_GroundType", {"OffGrndHorizontalRight", "OffGrndHorizontalLeft",
                                                    "OffGrndVerticalDown", "OffGrndVerticalUp"});
}

// ---------------------------------------------------------------- TOffGrndLive

TOffGrndLive::TOffGrndLive(TComponent *AOwner) : TMyCompLive(AOwner)
{
    // Set directly because SetShape would return at once for a shape that is already current. pp90
    // is the Direction that the table gives for this shape, and the two must agree.
    FShape = OffGrndVerticalDown;
    SetDirectionKoeff(pp90);
}

void TOffGrndLive::SetShape(TOffGrndShape Value)
{
    if (Value == FShape)
        return;
    const TOffGrndInfo &i = OffGrndInfo(Value);
    // FShape is stored inside the callback, so ApplyShape controls at which point of the change
    // the new shape takes effect.
    ApplyShape(this, i.HV, i.Dir, true, [this, Value] { FShape = Value; });
}

int TOffGrndLive::angleOf(TOffGrndShape Shape) const
{
    static const int angles[] = {1, 3, 0, 2};
    return angles[int(Shape) & 3];
}

int TOffGrndLive::AngleRotate() const
{
    return angleOf(FShape);
}

void TOffGrndLive::SetShapeValue(int Value)
{
    if (Value == ShapeValue())
        return;
    // Numbers outside 0 to 3 become OffGrndHorizontalRight.
    SetShape(Value >= 0 && Value <= 3 ? TOffGrndShape(Value) : OffGrndHorizontalRight);
}

void TOffGrndLive::SetDirection(TDirection Value)
{
    // The range test has to come before the lookup, since OffGrndShapeFor turns an unknown
    // direction into OffGrndHorizontalRight instead of rejecting it.
    if (Value == Direction() || Value < pp0 || Value > pp270)
        return;
    SetShape(OffGrndShapeFor(Value));
}

int TOffGrndLive::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &OffGrndShapeNames();
    // The result is the highest shape index, not the number of names.
    return 3;
}

ThvType TOffGrndLive::hvType(TShapeValue Value) const
{
    return Value >= 0 && Value <= 3 ? OffGrndInfo(TOffGrndShape(Value)).HV : hvNo;
}

void TOffGrndLive::MirrorLeftRight()
{
    if (!Mirrors())
        return;
    if (FShape == OffGrndHorizontalRight)
        SetShape(OffGrndHorizontalLeft);
    else if (FShape == OffGrndHorizontalLeft)
        SetShape(OffGrndHorizontalRight);
    // The hook runs even if the shape lies on the other axis and stayed as it was; it is skipped
    // just when Mirrors() refuses.
    mirrored();
}

void TOffGrndLive::MirrorTopBottom()
{
    if (!Mirrors())
        return;
    if (FShape == OffGrndVerticalDown)
        SetShape(OffGrndVerticalUp);
    else if (FShape == OffGrndVerticalUp)
        SetShape(OffGrndVerticalDown);
    mirrored();
}

void TOffGrndLive::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    const auto *src = dynamic_cast<const TOffGrndLive *>(Source);
    // The shape is copied between elements of exactly the same class; another four-way kind passes
    // on no more than the base Assign copies. FAssign is raised around SetShape and then put back
    // to its earlier value, so a nested assignment doesn't clear it too soon.
    if (src && src->ClassType() == ClassType()) {
        const bool was = std::exchange(FAssign, true);
        SetShape(src->Shape());
        FAssign = was;
    }
}

TRect TOffGrndLive::paintEarthEnd(TVexCanvas *c, const TRect &R, TColor C, int Quarters)
{
    const int size = TypeHV() == hvHorizontal ? PctWidth() : PctHeight();
    // Quarters is the share cut off ahead of the sign: 3 on a length of 48 cuts 36 and leaves the
    // last 12 for the triangle. The length comes from the picture size, so R must span the full
    // picture.
    const TRect Q = OffGrndEnd(R, FShape, MulDiv(size, Quarters, 4));
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(C);
    SetBrushColor(c, Color());
    c->TriangleSki(Q, SymbolDirection());
    return OffGrndRest(R, Q, FShape);
}

// ---------------------------------------------------------------- TOff_Ground

TOff_Ground::TOff_Ground(TComponent *AOwner) : TOffGrndLive(AOwner)
{
    FMyTag = 200;
    FKindLabel = QStringLiteral("Разъединитель + земля");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfGround);
    FMyKindFlags.include(mkfBreaker);
    FMyKindFlags.include(mkfSideLine);
    FMyKindFlags.include(mkfLine90);
    Priority = 70;
    FAnchorPointCount = 1;
    FMyControlStyle.include(mcsNoColor);
    SetCreationPicture(14, 50);
}

QString TOff_Ground::GetValueLabel(double AValue)
{
    return EarthValueLabel(AValue);
}

void TOff_Ground::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    const TRect R0 = GetPictRect();
    TRect R = R0;
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    SetBrushColor(c, Color());
    if (!Transparent())
        c->FillRect(R);
    const ThvType hv = TypeHV();
    const TDirection d = SymbolDirection();
    const TColor C = KnifeRuleColor(this);
    const TRect M = paintEarthEnd(c, R, C, 3);
    SetBrushColor(c, C);
    // The lead is a filled strip about an eighth of the width: 7/16 comes off each side, so 16
    // pixels leave 2.
    c->FillRect(NarrowAcross(M, hv, MulDiv(CrossSize(M, hv), 7, 16)));
    // A sixth of the lead stays visible at each end of the knife: on a length of 36 the knife
    // takes the middle 24.
    const TRect K = ShortenAlong(M, hv, MulDiv(AxisLength(M, hv), 1, 6));
    SetBrushColor(c, Color());
    c->Pen()->SetColor(C);
    // The knife closes at exactly 1, the same test that EarthValueLabel uses for its text.
    c->OffKnife(K, d, OwnValue() == 1);
    PaintSwitchDecorations(this, R0, false, true);
}

void registerOff_Grnd()
{
    registerOffGrndShapeEnum();
    // Direction is published as not stored, so in the stream the orientation is carried by Shape.
    publishProperties<TOff_Ground>([](TPublisher<TOff_Ground> &p) { publishOffGrndShape(p); });
    RegisterClass(TOff_Ground::StaticClass());
}

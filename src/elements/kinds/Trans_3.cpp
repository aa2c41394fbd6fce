/*
 * Draws three overlapping circles, one centred and two side by side, placed by one of four shapes.
 * The method windings computes the boxes for both Paint and WindingPctRect, so drawn and reported
 * places agree. Colours, the regulation flag and anchor points 0 and 1 come from TTrans_2, but the
 * shape is kept separately in FTrans_3 and the methods that depend on it are overridden; the
 * inherited FTrans_2 plays no part in the drawing.
 */
#include "elements/kinds/Trans_3.h"
#include "foundation/vexUtils.h"

#include "foundation/VexTypes.h"

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TTrans_3)

namespace
{
// Indexed by shape, in the order of the enumeration and not of the angles: shape 2 is
// ltTrans_3VerticalLeft and gives pp270. SetDirection holds the inverse mapping, so the two must
// change together.
const TDirection Trans3Directions[] = {pp0, pp90, pp270, pp180};
} // namespace

TTrans_3::TTrans_3(TComponent *AOwner) : TTrans_2(AOwner)
{
    FMyTag = 160;
    FKindLabel = QStringLiteral("Трансформатор 3 обмотки");
    FAnchorPointCount = 3;
    // The base constructor has set the direction for its own shape, and SetShape would return
    // early because FTrans_3 already has this value; hence both are set directly.
    FTrans_3 = ltTrans_3HorizontalUp;
    SetDirectionKoeff(pp0);
    SetCreationPicture(37, 37);
}

void TTrans_3::Assign(const TPersistent *Source)
{
    TTrans_2::Assign(Source);
    if (const auto *src = dynamic_cast<const TTrans_3 *>(Source))
        SetShape(src->Shape());
}

void TTrans_3::SetShape(TTrans_3Type Value)
{
    if (Value == FTrans_3)
        return;
    FTrans_3 = Value;
    SetDirectionKoeff(Trans3Directions[int(Value) & 3]);
    Invalidate();
}

int TTrans_3::AngleRotate() const
{
    static const int angles[] = {0, 3, 1, 2};
    return angles[int(FTrans_3) & 3];
}

void TTrans_3::SetShapeValue(int Value)
{
    if (Value == ShapeValue())
        return;
    SetShape(Value >= 0 && Value < 4 ? TTrans_3Type(Value) : ltTrans_3HorizontalUp);
}

void TTrans_3::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    switch (Value) {
    case pp0:
        SetShape(ltTrans_3HorizontalUp);
        break;
    case pp90:
        SetShape(ltTrans_3VerticalRight);
        break;
    case pp180:
        SetShape(ltTrans_3HorizontalDown);
        break;
    case pp270:
        SetShape(ltTrans_3VerticalLeft);
        break;
    }
}

int TTrans_3::GetTypeStr(PArOfStr &Ptr)
{
    // Static because the caller gets a pointer that has to stay valid after the return. The order
    // follows TTrans_3Type, and the 3 returned is the last index, not the count.
    static const TArOfStr names{QStringLiteral("Горизонтальный Вверх"), QStringLiteral("Вертикальный Вправо"),
                                QStringLiteral("Вертикальный Влево"), QStringLiteral("Горизонтальный Вниз")};
    Ptr = &names;
    return 3;
}

void TTrans_3::MirrorLeftRight()
{
    if (FTrans_3 == ltTrans_3VerticalRight)
        SetShape(ltTrans_3VerticalLeft);
    else if (FTrans_3 == ltTrans_3VerticalLeft)
        SetShape(ltTrans_3VerticalRight);
}

void TTrans_3::MirrorTopBottom()
{
    if (FTrans_3 == ltTrans_3HorizontalUp)
        SetShape(ltTrans_3HorizontalDown);
    else if (FTrans_3 == ltTrans_3HorizontalDown)
        SetShape(ltTrans_3HorizontalUp);
}

ThvType TTrans_3::hvType(TShapeValue Value) const
{
    switch (Value) {
    case 0:
    case 3:
        return hvHorizontal;
    case 1:
    case 2:
        return hvVertical;
    default:
        return hvNo;
    }
}

TPoint TTrans_3::GetAnchorPoint(int Index)
{
    // Other indexes are left to the base class, which finds the axis through the virtual TypeHV
    // and returns NullPoint for anything but 0 and 1.
    if (Index != 2)
        return TTrans_2::GetAnchorPoint(Index);
    const int X0 = FPctLeft, Y0 = FPctTop, W = FPctWidth, H = FPctHeight;
    switch (FTrans_3) {
    case ltTrans_3HorizontalUp:
        return {X0 + W / 2, Y0};
    case ltTrans_3VerticalRight:
        return {X0 + W - 1, Y0 + H / 2};
    case ltTrans_3VerticalLeft:
        return {X0, Y0 + H / 2};
    case ltTrans_3HorizontalDown:
        return {X0 + W / 2, Y0 + H - 1};
    }
    return NullPoint;
}

// kx and ky are a fifth of the inner box, and each circle takes what two fifths leave. A picture
// 37 by 37 at the origin has pw = 2, an inner box from 1 to 36, kx = ky = 7 and circles 21 wide:
// for ltTrans_3HorizontalUp winding 1 is (8, 1)-(29, 22), winding 2 (15, 15)-(36, 36) and winding
// 3 (1, 15)-(22, 36). Each OutlineOrder ends in 0, so winding 1 is outlined last and lies on top.
TTrans_3::TWindings TTrans_3::windings(int X0, int Y0) const
{
    const int W = FPctWidth, H = FPctHeight;
    const int pw = std::max(1, RoundHalfEven(std::min(W, H) / 22.0));
    const int L = X0 + pw - 1, T = Y0 + pw - 1, R = X0 + W - pw + 1, B = Y0 + H - pw + 1;
    const int kx = RoundHalfEven((R - L) / 5.0), ky = RoundHalfEven((B - T) / 5.0);
    const int cw = (R - L) - 2 * kx, ch = (B - T) - 2 * ky;
    const TRect topLeft(L, T, L + cw, T + ch), topRight(R - cw, T, R, T + ch);
    const TRect bottomLeft(L, B - ch, L + cw, B), bottomRight(R - cw, B - ch, R, B);
    switch (FTrans_3) {
    case ltTrans_3HorizontalUp:
        return {{TRect(L + kx, T, R - kx, B - 2 * ky), bottomRight, bottomLeft}, 0, {2, 1, 0}};
    case ltTrans_3VerticalRight:
        return {{topLeft, TRect(L + 2 * kx, T + ky, R, B - ky), bottomLeft}, 1, {1, 2, 0}};
    case ltTrans_3VerticalLeft:
        return {{topRight, bottomRight, TRect(L, T + ky, R - 2 * kx, B - ky)}, 2, {2, 1, 0}};
    case ltTrans_3HorizontalDown:
        return {{topLeft, topRight, TRect(L + kx, T + 2 * ky, R - kx, B)}, 2, {2, 1, 0}};
    }
    return {};
}

TRect TTrans_3::WindingPctRect(int WindingNo) const
{
    if (WindingNo < 1 || WindingNo > 3)
        return TRect(0, 0, 0, 0);
    return windings(FPctLeft, FPctTop).Box[WindingNo - 1];
}

void TTrans_3::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    SetBrushColor(c, clBlack);
    Paint3D(c);
    const int X0 = FPctLeft + GetDrawLeft(), Y0 = FPctTop + GetDrawTop(), W = FPctWidth, H = FPctHeight;
    const int m = std::min(W, H);
    // Must match the pen width in windings, which insets the boxes by it.
    const int pw = std::max(1, RoundHalfEven(m / 22.0));
    const int L = X0 + pw - 1, T = Y0 + pw - 1, R = X0 + W - pw + 1, B = Y0 + H - pw + 1;
    TPen *pen = c->Pen();
    pen->SetStyle(psSolid);
    pen->SetWidth(pw);
    pen->SetColor(Color());
    SetBrushColor(c, Color());
    if (!Transparent())
        c->Rectangle(L + 2, T + 2, R - 2, B - 2);
    const TWindings w = windings(X0, Y0);
    // Backgrounds: the centred winding first, then the two side by side.
    c->Ellipse(w.Box[w.CentredWinding]);
    for (int i = 0; i < 3; ++i)
        if (i != w.CentredWinding)
            c->Ellipse(w.Box[i]);
    // The fills are finished by now; a solid brush in the next loop would cover lines already
    // drawn where circles overlap.
    c->Brush()->SetStyle(bsClear);
    const TColor colors[3] = {FColor_ON, FColor2, FColor3};
    for (int i : w.OutlineOrder) {
        pen->SetColor(colors[i]);
        c->Ellipse(w.Box[i]);
    }
    c->Brush()->SetStyle(bsSolid);
    pen->SetWidth(std::max(1, RoundHalfEven(m / 37.0)));
    if (FRegul) {
        // The barb fractions differ from those of PaintRegulArrow: at 37 by 37 the first barb ends
        // at (32, 3), the second passes (34, 5) and ends at (33, 6).
        const TPoint p5(X0 + RoundHalfEven(W * 34 / 37.0), Y0 + RoundHalfEven(H * 5 / 37.0));
        const TPoint pts[] = {{X0, Y0 + H},
                              {X0 + W, Y0},
                              {X0 + RoundHalfEven(W * 32 / 37.0), Y0 + RoundHalfEven(H * 3 / 37.0)},
                              {X0 + W, Y0},
                              {X0 + W, Y0},
                              p5,
                              {p5.X - 1, p5.Y + 1}};
        pen->SetColor(clBlack);
        c->Polyline(pts);
    }
    PaintCaption();
    PaintSelection();
}

void registerTrans_3()
{
    // Comes first because it publishes the Shape property that is redeclared below.
    registerTrans_2();
    registerEnum<TTrans_3Type>("TTrans_3Type", {"ltTrans_3HorizontalUp", "ltTrans_3VerticalRight",
                                                "ltTrans_3VerticalLeft", "ltTrans_3HorizontalDown"});
    publishProperties<TTrans_3>([](TPublisher<TTrans_3> &p) {
        p.integer("Voltage3", &TTrans_3::Voltage3, &TTrans_3::SetVoltage3).defaultValue(0);
        // Shape is not virtual and the inherited accessors work on the two-value FTrans_2, so
        // enumeration, getter and setter are all replaced.
        TPropInfo &shape = p.redeclare("Shape").info();
        shape.Enum = enumInfo<TTrans_3Type>();
        shape.getOrd = [](const TPersistent *o) {
            return std::int64_t(static_cast<const TTrans_3 *>(o)->Shape());
        };
        shape.setOrd = [](TPersistent *o, std::int64_t v) {
            static_cast<TTrans_3 *>(o)->SetShape(TTrans_3Type(v));
        };
    });
    RegisterClass(TTrans_3::StaticClass());
}

/*
 * Draws a live figure as a circle, square, rhombus, ski or pi shape, with an optional jumper bar
 * and triangle on top. The setters store a changed value and ask for a repaint, while shape and
 * apparatus also refresh the link flags and the label through shapeChanged. SetApparatus applies a
 * ready-made look unless the element is being loaded or copied, a state that Assign marks with
 * FAssign. Paint takes its main colour from KnifeRuleColor and derives the bevel shades from it.
 */
#include "elements/kinds/Motor.h"

#include "elements/kinds/Live.h"
#include "foundation/vexUtils.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TMotor)

TMotor::TMotor(TComponent *AOwner) : TMyCompLiveNew(AOwner)
{
    FMyTag = 400;
    // The shape has to be set before CaptionByKind, which finds the label through MyKind.
    FMotorShape = mshCircle;
    FKindLabel = CaptionByKind();
    FMyKindFlags = TMyKindFlags{mkfElectricChain, mkfHydroChain, mkfBreaker, mkfCenterLine};
    Priority = 10;
    FPenWidth = 1;
    SetCreationPicture(25, 25);
    sendSetColors();
    // Set after sendSetColors, so the off colour becomes clBtnFace whatever that call left in it.
    FColor_Off = clBtnFace;
    FBorder = true;
    SetTransparent(false);
}

int TMotor::MyKind() const
{
    // The apparatus outranks the shape: a pump is 407 even when drawn as a square. Without an
    // apparatus the number follows the shape, so mshRhombus gives 401 + 2 = 403.
    if (FApparatus == apSwitch)
        return 406;
    if (FApparatus == apPump)
        return 407;
    if (FMotorShape >= mshCircle && FMotorShape <= mshPiFigure)
        return 401 + int(FMotorShape);
    return 400;
}

QString TMotor::CaptionByKind() const
{
    switch (MyKind()) {
    case 406:
        return QStringLiteral("Фигура Живая: Выключатель");
    case 407:
        return QStringLiteral("Фигура Живая: Насос");
    case 401:
        return QStringLiteral("Фигура Живая (Круг)");
    case 402:
        return QStringLiteral("Фигура Живая (Прямоуг.)");
    case 403:
        return QStringLiteral("Фигура Живая (Ромб)");
    case 404:
        return QStringLiteral("Фигура Живая (\"Лыжи\")");
    case 405:
        return QStringLiteral("Фигура Живая (\"Пи\")");
    default:
        // With no label for the kind, the present one is kept.
        return FKindLabel;
    }
}

void TMotor::shapeChanged()
{
    // Both flags are cleared first so that exactly one of them is set afterwards. Call this after
    // changing the shape or the apparatus, since the label depends on both.
    FMyKindFlags.exclude(mkfCenterLine);
    FMyKindFlags.exclude(mkfSideLine);
    FMyKindFlags.include(FMotorShape == mshPiFigure ? mkfSideLine : mkfCenterLine);
    FKindLabel = CaptionByKind();
}

void TMotor::SetShape(TMotorShape Value)
{
    if (Value == FMotorShape)
        return;
    FMotorShape = Value;
    shapeChanged();
    Invalidate();
}

void TMotor::SetApparatus(TApparatus Value)
{
    if (Value == FApparatus)
        return;
    FApparatus = Value;
    // The ready-made look applies only to an interactive change.
    if (!isLoading() && !FAssign) {
        // The preset writes the fields directly, so the flags, label and repaint are handled once
        // at the end. During loading or copying it would overwrite values that were already read
        // or copied. apUndefine leaves the shape and border as they are.
        switch (Value) {
        case apSwitch:
            FMotorShape = mshSquare;
            FBorder = true;
            FAddlFigure = afNone;
            FJumper = jtInside;
            break;
        case apPump:
            FMotorShape = mshCircle;
            FBorder = false;
            FAddlFigure = afTriangle;
            FJumper = jtNone;
            break;
        case apUndefine:
            FAddlFigure = afNone;
            FJumper = jtNone;
            break;
        }
    }
    shapeChanged();
    Invalidate();
}

void TMotor::SetAddlFigure(TAddlFigure Value)
{
    if (Value == FAddlFigure)
        return;
    FAddlFigure = Value;
    Invalidate();
}

void TMotor::SetJumper(TJumperType Value)
{
    if (Value == FJumper)
        return;
    FJumper = Value;
    Invalidate();
}

void TMotor::SetPenWidth(int Value)
{
    // The value is cut to 16 bits before it is compared, so 65537 counts as 1 and causes no
    // repaint if the width is already 1.
    const auto v = std::uint16_t(Value);
    if (v == FPenWidth)
        return;
    FPenWidth = v;
    Invalidate();
}

int TMotor::AngleRotate() const
{
    // The angle counts the opposite way to the direction: direction values 1 and 3 give 3 and 1.
    static const int angles[] = {0, 3, 2, 1};
    return angles[int(Direction()) & 3];
}

void TMotor::MirrorLeftRight()
{
    const TDirection d = Direction();
    // For the pi figure the direction names the side of its feet, with pp90 on the left and pp270
    // on the right. For the other shapes pp0 and pp180 are the horizontal pair, as the triangle's
    // tip shows. A direction on the other axis is unchanged by this mirroring.
    if (FMotorShape == mshPiFigure) {
        if (d == pp90 || d == pp270)
            SetDirection(d == pp90 ? pp270 : pp90);
    } else if (d == pp0 || d == pp180) {
        SetDirection(d == pp0 ? pp180 : pp0);
    }
}

void TMotor::MirrorTopBottom()
{
    const TDirection d = Direction();
    // Here the pi figure swaps pp0, feet at the bottom, with pp180, feet at the top; the other
    // shapes swap pp90 and pp270.
    if (FMotorShape == mshPiFigure) {
        if (d == pp0 || d == pp180)
            SetDirection(d == pp0 ? pp180 : pp0);
    } else if (d == pp90 || d == pp270) {
        SetDirection(d == pp90 ? pp270 : pp90);
    }
}

void TMotor::Assign(const TPersistent *Source)
{
    // The old flag is saved and put back at the end, so a copy started inside another one does not
    // clear it early.
    const bool was = FAssign;
    FAssign = true;
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TMotor *>(Source)) {
        SetPenWidth(src->PenWidth());
        SetShape(src->Shape());
        SetDirection(src->Direction());
        // The apparatus comes after the shape, which its preset would replace if FAssign were not
        // set.
        SetApparatus(src->Apparatus());
        SetJumper(src->Jumper());
        SetAddlFigure(src->AddlFigure());
    }
    FAssign = was;
}

QString TMotor::GetValueLabel(double AValue)
{
    return TMyCompLive::GetValueLabel(AValue);
}

TPoint TMotor::GetAnchorPoint(int Index)
{
    // Just the pi figure needs its own points, because its connections lie at the ends of its feet
    // and not on the centre line.
    if (FMotorShape != mshPiFigure)
        return TMyCompLiveNew::GetAnchorPoint(Index);
    if (Index < 0 || Index >= FAnchorPointCount)
        return NullPoint;
    const int X0 = FPctLeft, Y0 = FPctTop, W = FPctWidth, H = FPctHeight;
    // Half the pen width moves the points from the picture's edge to about the middle of the foot
    // line. With a width of 3 this is 2, so a 25 by 25 picture at the origin facing pp0 has its
    // points at (0, 23) and (25, 23).
    const int hp = RoundHalfEven(FPenWidth / 2.0);
    const bool first = Index == 0;
    // Point 0 turns clockwise with the figure: bottom left, top left, top right, bottom right.
    // Links attached by index thus keep to the same foot.
    switch (Direction()) {
    case pp0:
        return first ? TPoint(X0, Y0 + H - hp) : TPoint(X0 + W, Y0 + H - hp);
    case pp90:
        return first ? TPoint(X0 + hp, Y0) : TPoint(X0 + hp, Y0 + H);
    case pp180:
        return first ? TPoint(X0 + W, Y0 + hp) : TPoint(X0, Y0 + hp);
    case pp270:
        return first ? TPoint(X0 + W - hp, Y0 + H) : TPoint(X0 + W - hp, Y0);
    }
    return NullPoint;
}

TColor TMotor::BordColor(int Ring) const
{
    // These shades are computed in Paint for circles, squares and rhombuses, so the result dates
    // from the last such painting. Any ring other than 1 to 3 gives the fourth shade.
    switch (Ring) {
    case 1:
        return FBord1Color;
    case 2:
        return FBord2Color;
    case 3:
        return FBord3Color;
    default:
        return FBord4Color;
    }
}

void TMotor::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_COLORCHANGED) {
        // An off colour with its own palette index is not touched by a change of the element's
        // colour.
        if (FNColor5 == 0)
            FColor_Off = Color();
        return;
    }
    TMyCompLiveNew::Dispatch(Message);
}

void TMotor::WMSetColors(TMessage &Message)
{
    (void)Message;
    FColor_ON = Get_Color(FNColor1);
    // Without a blink index the on colour is inverted channel by channel: 0x0000FF becomes
    // 0xFFFF00. The on colour must therefore be resolved first.
    FBlinkColor = FNColorB <= 0 ? TColor(std::uint32_t(FColor_ON) ^ 0x00FFFFFFu) : Get_Color(FNColorB);
    if (FNColor5 != 0)
        FColor_Off = Get_Color(FNColor5);
    else
        FColor_Off = Parent() ? Color() : clBtnFace;
    FColorNotNorm = FNColor7 != 0 ? Get_Color(FNColor7) : FColor_ON;
}

void TMotor::paintPi(TVexCanvas *c, const TRect &r, int pw)
{
    TBrush *br = c->Brush();
    const TColor bc = br->Color();
    const TBrushStyle bs = br->Style();
    // A clear brush means a transparent figure, so the background is left as it is.
    if (bs != bsClear)
        c->FillRect(r);
    // The figure for feet on the bottom, in (s, d): s along the feet side,
    // d from it; turned so the feet lie on the side of the direction.
    const TDirection d = Direction();
    // S is the length of the feet side and D the depth away from it, so width and height change
    // places for pp90 and pp270.
    const bool sideways = d == pp90 || d == pp270;
    const int S = sideways ? r.Height() : r.Width();
    const int D = sideways ? r.Width() : r.Height();
    // Maps a box from (s, d) to the canvas. For pp0 and pp270 the depth is measured back from the
    // bottom or right edge, which is why d2 supplies the smaller coordinate there.
    auto bar = [&](int s1, int d1, int s2, int d2) {
        TRect b;
        switch (d) {
        case pp0:
            b = TRect(r.Left + s1, r.Bottom - d2, r.Left + s2, r.Bottom - d1);
            break;
        case pp90:
            b = TRect(r.Left + d1, r.Top + s1, r.Left + d2, r.Top + s2);
            break;
        case pp180:
            b = TRect(r.Left + s1, r.Top + d1, r.Left + s2, r.Top + d2);
            break;
        case pp270:
            b = TRect(r.Right - d2, r.Top + s1, r.Right - d1, r.Top + s2);
            break;
        }
        c->FillRect(b);
    };
    SetBrushColor(c, c->Pen()->Color());
    // A foot of 5 pixels, a leg, the mirrored leg and foot, then the crossbar 3 pixels short of
    // the far side. With S = D = 25 and pw = 1 the legs cover 5 to 6 and 19 to 20, and the
    // crossbar covers depth 21 to 22.
    bar(0, 0, 5, pw);
    bar(5, 0, 5 + pw, D);
    bar(S - 5 - pw, 0, S - 5, D);
    bar(S - 5, 0, S, pw);
    bar(0, D - 3 - pw, S, D - 3);
    br->SetColor(bc);
    // The style goes back last, so a clear brush ends up clear even if setting the colour changes
    // the style.
    br->SetStyle(bs);
}

void TMotor::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const int p = ScaledPenWidth(this, FPenWidth);
    const int hp = p / 2;
    TRect pict = GetPictRect();
    OffsetRect(pict, GetDrawLeft(), GetDrawTop());
    const TRect r = DeflateByLegs(pict, FLegsSize, TypeHV());
    const int w = r.Width(), h = r.Height();
    // An even size has two middle pixels, an odd one has a single middle pixel: width 24 gives cxl
    // 11 and cxr 12, width 25 gives 12 for both. The rhombus tips and jumper bars use the pair to
    // stay symmetrical.
    const int cxl = r.Left + (w - 1) / 2, cxr = (w - 1) % 2 != 0 ? cxl + 1 : cxl;
    const int cyt = r.Top + (h - 1) / 2, cyb = (h - 1) % 2 != 0 ? cyt + 1 : cyt;
    const TColor col = ColorToRGB(KnifeRuleColor(this));
    TPen *pen = c->Pen();
    TBrush *br = c->Brush();
    pen->SetStyle(psSolid);

    switch (FMotorShape) {
    case mshSki:
    case mshPiFigure:
        if (FBorder)
            Paint3D(c);
        pen->SetColor(col);
        pen->SetWidth(p);
        if (Transparent())
            br->SetStyle(bsClear);
        else
            SetBrushColor(c, Color());
        if (FMotorShape == mshSki)
            c->Ski(r, Direction());
        else
            paintPi(c, r, p);
        break;
    case mshCircle:
    case mshSquare:
    case mshRhombus: {
        auto channel = [col](int shift) { return int((std::uint32_t(col) >> shift) & 0xFF); };
        auto ring = [&](auto f) { return RGBColor(f(channel(0)), f(channel(8)), f(channel(16))); };
        // Shades for a raised edge: a channel of 90 becomes 172, 30, 90 and 60 in rings 1 to 4.
        FBord1Color = ring([](int v) { return v + (255 - v) / 2; });
        FBord2Color = ring([](int v) { return RoundHalfEven(v / 3.0); });
        FBord3Color = col;
        FBord4Color = ring([](int v) { return RoundHalfEven(2 * v / 3.0); });
        pen->SetWidth(FBorder && FMotorShape == mshCircle ? 2 : 1);
        if (Transparent())
            br->SetStyle(bsClear);
        TRect b = r;
        // The body shrinks by a sixth on each side so that the outside jumper, drawn over the full
        // rectangle, sticks out beyond it. A width of 24 leaves a body of 16.
        if (FJumper == jtOutside)
            InflateRect(b, -(w / 6), -(h / 6));
        auto outline = [&](const TRect &o) {
            switch (FMotorShape) {
            case mshCircle:
                c->Ellipse(o);
                break;
            case mshSquare:
                c->Rectangle(o);
                break;
            default:
                DrawRhombusRect(c, o);
                break;
            }
        };
        // Draws one outline in two colours, the upper left part first and the lower right part
        // second. The brush is cleared meanwhile so that nothing inside is filled.
        auto halves = [&](const TRect &o, TColor upper, TColor lower) {
            const int x1 = o.Left, y1 = o.Top, x2 = o.Right, y2 = o.Bottom;
            const TBrushStyle bs = br->Style();
            br->SetStyle(bsClear);
            pen->SetColor(upper);
            switch (FMotorShape) {
            case mshCircle:
                // Arcs run counterclockwise, so going from the top right corner to the bottom left
                // one covers the upper left half; the second call covers the rest.
                c->Arc(x1, y1, x2, y2, x2, y1, x1, y2);
                pen->SetColor(lower);
                c->Arc(x1, y1, x2, y2, x1, y2, x2, y1);
                break;
            case mshSquare: {
                const TPoint a[] = {{x2 - 1, y1}, {x1, y1}, {x1, y2}};
                c->Polyline(a);
                pen->SetColor(lower);
                const TPoint z[] = {{x2 - 1, y1}, {x2 - 1, y2 - 1}, {x1, y2 - 1}};
                c->Polyline(z);
                break;
            }
            default: {
                // The insets are equal on opposite sides, so the centre taken from r still fits
                // every nested ring.
                const TPoint a[] = {{cxl, y1}, {x1, cyt}, {x1, cyb}, {cxl, y2 - 1}, {cxl, y2}};
                c->Polyline(a);
                pen->SetColor(lower);
                const TPoint z[] = {{cxr, y1}, {x2 - 1, cyt}, {x2 - 1, cyb}, {cxr, y2 - 1}, {cxr, y2}};
                c->Polyline(z);
                break;
            }
            }
            br->SetStyle(bs);
        };
        // Rings are drawn inwards only while the box has room (the pen
        // width comes from the file).
        auto rings = [&](TRect &o, TColor upper, TColor lower) {
            // The loop ends early when no room is left: a box 5 wide takes at most three rings,
            // even with p = 10.
            for (int i = 1; i <= p && o.Right - o.Left > 2 * (i - 1) && o.Bottom - o.Top > 2 * (i - 1); ++i) {
                TRect k = o;
                InflateRect(k, -(i - 1), -(i - 1));
                halves(k, upper, lower);
            }
            // The box shrinks by the full p even if the loop stopped early, so it can end up empty
            // or reversed. The test before the final fill relies on this.
            InflateRect(o, -p, -p);
        };
        if (FBorder) {
            // The outer band is light above and dark below, and the inner one uses the base colour
            // and its two-thirds shade. At p = 3 a box 25 wide is reduced to 19 and then to 13,
            // which is the part filled below.
            rings(b, FBord1Color, FBord2Color);
            rings(b, FBord3Color, FBord4Color);
            if (!Transparent() && b.Right > b.Left && b.Bottom > b.Top) {
                pen->SetColor(col);
                SetBrushColor(c, col);
                outline(b);
            }
        } else {
            pen->SetColor(col);
            if (!Transparent())
                SetBrushColor(c, col);
            // Without a border the nested outlines share one colour and make a line p thick. A
            // scaled width of 0 draws no outline here.
            for (int i = 0; i < p && b.Right - b.Left > 2 * i && b.Bottom - b.Top > 2 * i; ++i) {
                TRect k = b;
                InflateRect(k, -i, -i);
                outline(k);
            }
        }
        break;
    }
    }

    if (FMotorShape >= mshCircle && FMotorShape <= mshPiFigure) {
        // The jumper.
        pen->SetWidth(1);
        const bool odd = Direction() == pp90 || Direction() == pp270;
        // True means an upright bar: value above 0 with pp0 or pp180, or value 0 and below with
        // pp90 or pp270. Switching the value turns the bar by a quarter.
        const bool along = (OwnValue() > 0) != odd;
        if (FJumper == jtInside) {
            TRect bar;
            if (along) {
                // At least 6 pixels stay free at both ends. A height of 25 with p = 1 gives k = 6
                // and hp = 0, so the bar is 13 long.
                const int k = std::max(6, RoundHalfEven((h - p) / 4.0));
                bar = TRect(cxl - 1, r.Top + k + hp, cxr + 2, r.Top + h - k - hp);
            } else {
                const int k = std::max(6, RoundHalfEven((w - p) / 4.0));
                bar = TRect(r.Left + k + hp, cyt - 1, r.Left + w - k - hp, cyb + 2);
            }
            SetBrushColor(c, clBlack);
            c->FillRect(bar);
            pen->SetColor(clWhite);
            // White lines above and to the left, then grey ones below and to the right, frame the
            // black bar so that it looks sunken.
            const TPoint lt[] = {
                {bar.Left - 1, bar.Bottom}, {bar.Left - 1, bar.Top - 1}, {bar.Right, bar.Top - 1}};
            c->Polyline(lt);
            pen->SetColor(clGray);
            const TPoint rb[] = {{bar.Left, bar.Bottom}, {bar.Right, bar.Bottom}, {bar.Right, bar.Top - 1}};
            c->Polyline(rb);
        } else if (FJumper == jtOutside) {
            SetBrushColor(c, col);
            if (along)
                c->FillRect(TRect(cxl - p + 1, r.Top, cxr + p, r.Top + h));
            else
                c->FillRect(TRect(r.Left, cyt - p + 1, r.Left + w, cyb + p));
        }
        if (FAddlFigure == afTriangle) {
            // The triangle is measured from the whole picture, without taking off the lead stubs.
            const int X0 = pict.Left, Y0 = pict.Top, W = pict.Width(), H = pict.Height();
            const int a = X0 + W - 1, b = Y0 + H - 1, cx = X0 + W / 2, cy = Y0 + H / 2;
            const int e = RoundHalfEven((W - 4 * p) / 6.0) + p, f = RoundHalfEven((H - 4 * p) / 6.0) + p;
            TPoint t[3];
            // The base lies on the centre line and the tip points right, down, left or up for pp0,
            // pp90, pp180 and pp270. For a 25 by 25 picture at the origin with p = 1, pp0 gives
            // (12, 5), (23, 12) and (12, 19).
            switch (Direction()) {
            case pp0:
                t[0] = {cx, Y0 + f}, t[1] = {a - p, cy}, t[2] = {cx, b - f};
                break;
            case pp90:
                t[0] = {X0 + e, cy}, t[1] = {cx, b - p}, t[2] = {a - e, cy};
                break;
            case pp180:
                t[0] = {cx, Y0 + f}, t[1] = {X0 + p, cy}, t[2] = {cx, b - f};
                break;
            case pp270:
                t[0] = {X0 + e, cy}, t[1] = {cx, Y0 + p}, t[2] = {a - e, cy};
                break;
            }
            pen->SetColor(clBlack);
            SetBrushColor(c, clBlack);
            c->Polygon(t);
        }
    }
    // A transparent figure may have left the brush clear and the pen in another colour, so both
    // are reset before the decorations are drawn.
    br->SetStyle(bsSolid);
    pen->SetWidth(1);
    pen->SetColor(col);
    PaintSwitchDecorations(this, r, true, true);
}

void registerMotor()
{
    registerEnum<TAddlFigure>("TAddlFigure", {"afNone", "afTriangle"});
    registerEnum<TApparatus>("TApparatus", {"apUndefine", "apSwitch", "apPump"});
    registerEnum<TJumperType>("TJumperType", {"jtNone", "jtInside", "jtOutside"});
    registerEnum<TMotorShape>("TMotorShape",
                              {"mshCircle", "mshSquare", "mshRhombus", "mshSki", "mshPiFigure"});
    // The defaults given here match the constructor: circle, border on, not transparent. In VCL
    // streaming a value equal to its default is left out of the file, so a change on one side has
    // to be made on the other too.
    publishProperties<TMotor>([](TPublisher<TMotor> &p) {
        p.enumeration("AddlFigure", &TMotor::AddlFigure, &TMotor::SetAddlFigure).defaultValue(afNone);
        p.enumeration("Apparatus", &TMotor::Apparatus, &TMotor::SetApparatus).defaultValue(apUndefine);
        p.redeclare("Border").defaultValue(1);
        p.enumeration("Jumper", &TMotor::Jumper, &TMotor::SetJumper).defaultValue(jtNone);
        p.integer("LegsSize", &TMotor::LegsSize, &TMotor::SetLegsSize).defaultValue(0);
        p.enumeration("Shape", &TMotor::Shape, &TMotor::SetShape).defaultValue(mshCircle);
        p.integer("PenWidth", &TMotor::PenWidth, &TMotor::SetPenWidth).storedAlways();
        p.redeclare("Transparent").defaultValue(0);
    });
    RegisterClass(TMotor::StaticClass());
}

/*
 * Draws two overlapping circles along the vertical or horizontal axis, an optional arc beside one
 * of them and the arrow. The picture extents FPctWidth and FPctHeight include the strip the arc
 * needs, so SetDugaAll resizes the picture, and Paint takes the strip off again before placing the
 * circles. Colours are resolved from their numbers in the constructor and in WMSetColors, and
 * Paint works from the resolved ones. Direction changes go through SetShape, while a mirror along
 * the axis swaps the windings' colour numbers and the arc's side.
 */
#include "elements/kinds/Trans_2.h"
#include "foundation/vexUtils.h"

#include "elements/kinds/Live.h"
#include "foundation/VexTypes.h"

#include <algorithm>
#include <cmath>
#include <utility>

VCL_IMPLEMENT_CLASS(TTrans_2)

TTrans_2::TTrans_2(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyTag = 150;
    FKindLabel = QStringLiteral("Трансформатор 2 обмотки");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfTransformer);
    FAnchorPointCount = 2;
    FTrans_2 = ltTrans_2Vertical;
    SetDirectionKoeff(pp90);
    FColor2 = Get_Color(FNColor2);
    FColor3 = Get_Color(FNColor3);
    SetCreationPicture(25, 38);
}

void TTrans_2::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    const auto *src = dynamic_cast<const TTrans_2 *>(Source);
    if (!src)
        return;
    const bool was = std::exchange(FAssign, true);
    SetShape(src->Shape());
    FAssign = was;
    SetRegul(src->Regul());
    // The copied extents already contain the source's arc strip, so SetDugaAll must only set the
    // field here; resizing would count the strip twice.
    Update_Duga = true;
    SetDugaAll(src->DugaAll());
    Update_Duga = false;
    SetNColor2(src->NColor2());
    SetNColor3(src->NColor3());
}

void TTrans_2::SetShape(TTrans_2Type Value)
{
    if (Value == FTrans_2)
        return;
    ApplyShape(this, hvType(TShapeValue(Value)), Value == ltTrans_2Vertical ? pp90 : pp0, true,
               [this, Value] { FTrans_2 = Value; });
}

void TTrans_2::SetShapeValue(int Value)
{
    if (Value == ShapeValue())
        return;
    SetShape(Value >= 0 && Value < 2 ? TTrans_2Type(Value) : ltTrans_2Vertical);
}

void TTrans_2::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    if (Value == pp90 || Value == pp270)
        SetShape(ltTrans_2Vertical);
    else if (Value == pp0 || Value == pp180)
        SetShape(ltTrans_2Horizontal);
}

int TTrans_2::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &TwoWayShapeNames();
    return 1;
}

ThvType TTrans_2::hvType(TShapeValue Value) const
{
    return TwoWayHvType(Value);
}

void TTrans_2::SetRegul(bool Value)
{
    FRegul = Value;
    Invalidate();
}

void TTrans_2::SetDuga(bool Value)
{
    // Bypasses SetDugaAll, so the extents stay as they are. FDuga is left alone too, so Duga()
    // does not report the change.
    FDugaAll = Value ? duOne : duNone;
}

// The circles stay where they are while the strip is added, removed or moved to the other side. A
// vertical picture 38 high going from duNone to duOne moves its top up by 5 (38 / 8 = 4.75) and
// becomes 43 high; going back takes 5 off (43 / 9 = 4.78) and restores the top. From duOne to
// duSecond the strip is removed and added again: the top moves down by 5 and the height is still
// 43.
void TTrans_2::SetDugaAll(TDugaAll Value)
{
    if (Value == FDugaAll)
        return;
    if (!Update_Duga && !ComponentState().contains(csLoading)) {
        // The arc takes an eighth of the bare winding extent (a ninth of the whole).
        const bool vert = FTrans_2 == ltTrans_2Vertical;
        auto extent = [&] { return vert ? FPctHeight : FPctWidth; };
        auto setExtent = [&](int e) {
            if (vert)
                SetPctHeight(e);
            else
                SetPctWidth(e);
        };
        auto move = [&](int d) {
            if (vert)
                FPctTop += d;
            else
                FPctLeft += d;
        };
        const int S = extent();
        if (FDugaAll == duNone) {
            if (Value == duOne)
                move(-RoundHalfEven(S / 8.0));
            setExtent(S + RoundHalfEven(S / 8.0));
        } else if (Value == duNone) {
            if (FDugaAll == duOne)
                move(RoundHalfEven(S / 9.0));
            setExtent(S - RoundHalfEven(S / 9.0));
        } else {
            setExtent(S - RoundHalfEven(S / 9.0));
            const int S0 = extent();
            move(FDugaAll == duOne ? RoundHalfEven(S0 / 8.0) : -RoundHalfEven(S0 / 8.0));
            setExtent(S0 + RoundHalfEven(S0 / 8.0));
        }
    }
    FDugaAll = Value;
    Invalidate();
}

void TTrans_2::swapWindings()
{
    // Both numbers are read first because SetNColor1 overwrites one of them. The arc then changes
    // side together with its winding.
    const int n1 = FNColor1, n2 = FNColor2;
    SetNColor1(n2);
    SetNColor2(n1);
    if (FDugaAll == duOne)
        SetDugaAll(duSecond);
    else if (FDugaAll == duSecond)
        SetDugaAll(duOne);
}

void TTrans_2::MirrorLeftRight()
{
    if (FTrans_2 == ltTrans_2Horizontal)
        swapWindings();
}

void TTrans_2::MirrorTopBottom()
{
    if (FTrans_2 == ltTrans_2Vertical)
        swapWindings();
}

// TypeHV is virtual, so a descendant with its own shape gets points on its own axis. The far point
// is at extent - 1, the last pixel inside: a vertical picture 25 by 38 at the origin has its
// points at (12, 0) and (12, 37).
TPoint TTrans_2::GetAnchorPoint(int Index)
{
    const int X0 = FPctLeft, Y0 = FPctTop, W = FPctWidth, H = FPctHeight;
    const bool horz = TypeHV() == hvHorizontal;
    switch (Index) {
    case 0:
        return horz ? TPoint(X0, Y0 + H / 2) : TPoint(X0 + W / 2, Y0);
    case 1:
        return horz ? TPoint(X0 + W - 1, Y0 + H / 2) : TPoint(X0 + W / 2, Y0 + H - 1);
    default:
        return NullPoint;
    }
}

void TTrans_2::WMSetColors(TMessage &Message)
{
    (void)Message;
    const TColor on = Get_Color(FNColor1), c2 = Get_Color(FNColor2), c3 = Get_Color(FNColor3);
    const bool changed = on != FColor_ON || c2 != FColor2 || c3 != FColor3;
    FColor_ON = on;
    FColor2 = c2;
    FColor3 = c3;
    // Without a blink colour number the colour of winding 1 is inverted in its lower 24 bits only:
    // 0x0000FF becomes 0xFFFF00.
    FBlinkColor = FNColorB < 1 ? TColor(std::uint32_t(on) ^ 0x00FFFFFFu) : Get_Color(FNColorB);
    // Any winding colour change shows at once.
    if (changed)
        Invalidate();
}

void TTrans_2::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    const int X0 = FPctLeft + GetDrawLeft(), Y0 = FPctTop + GetDrawTop(), W = FPctWidth, H = FPctHeight;
    const bool vert = FTrans_2 == ltTrans_2Vertical;
    int x = X0, y = Y0, w = W, h = H, d = 0;
    // After this block x, y, w and h describe the bare winding box: a height of 43 gives up 5,
    // leaving 38, and the box is shifted down only for duOne, whose strip is at the top.
    if (FDugaAll != duNone) {
        if (vert) {
            d = RoundHalfEven(H / 9.0);
            y = FDugaAll == duOne ? Y0 + d : Y0;
            h = H - d;
        } else {
            d = RoundHalfEven(W / 9.0);
            x = FDugaAll == duOne ? X0 + d : X0;
            w = W - d;
        }
    }
    const int m = std::min(w, h);
    const int pw = std::max(1, RoundHalfEven(m / 13.0));
    const int L = x + pw - 1, T = y + pw - 1, R = x + w - pw + 1, B = y + h - pw + 1;
    TPen *pen = c->Pen();
    pen->SetStyle(psSolid);
    pen->SetWidth(pw);
    pen->SetColor(Color());
    SetBrushColor(c, Color());
    if (!Transparent())
        c->Rectangle(L + 2, T + 2, R - 2, B - 2);
    auto arc = [&](int l, int t, int r, int b, TPoint from, TPoint to) {
        c->Arc(l, t, r, b, from.X, from.Y, to.X, to.Y);
    };
    if (vert) {
        // Each circle covers about three fifths of the length, so the two overlap: with T = 1 and
        // B = 37, k is 14 and the circles span 1 to 23 and 15 to 37.
        const int k = 2 * RoundHalfEven((B - T) / 5.0);
        if (FDugaAll == duOne)
            c->Ellipse(L, T + pw - d, R, B - k + d - pw);
        else if (FDugaAll == duSecond)
            c->Ellipse(L, T + k, R, B + d - pw);
        // The fills end a pen width inside the outlines along the axis and are finished before the
        // brush is cleared; a filled ellipse drawn later would hide the other circle's line in the
        // overlap.
        c->Ellipse(L, T + pw, R, B - k - pw);
        c->Ellipse(L, T + k + pw, R, B - pw);
        c->Brush()->SetStyle(bsClear);
        pen->SetColor(FColor2);
        c->Ellipse(L, T + k, R, B);
        pen->SetColor(FColor_ON);
        c->Ellipse(L, T, R, B - k);
        pen->SetColor(FColor3);
        if (FDugaAll == duOne) {
            // The arc's ellipse is the circle stretched by d at both ends, so its top falls in the
            // strip taken off above, at Y0 + pw - 1.
            const int l = L, t = T - d, r = R, b = B - k + d;
            arc(l, t, r, b, TPoint(r, (t + b) >> 1), TPoint((l + r) >> 1, t));
        } else if (FDugaAll == duSecond) {
            const int l = L, t = T + k - d, r = R, b = B + d;
            arc(l, t, r, b, TPoint(l, (t + b) >> 1), TPoint((l + r) >> 1, b));
        }
    } else {
        const int k = 2 * RoundHalfEven((R - L) / 5.0);
        if (FDugaAll == duOne)
            c->Ellipse(L + pw - d, T, R - k + d - pw, B);
        else if (FDugaAll == duSecond)
            c->Ellipse(L + k, T, R + d - pw, B);
        c->Ellipse(L + pw, T, R - k - pw, B);
        c->Ellipse(L + k + pw, T, R - pw, B);
        c->Brush()->SetStyle(bsClear);
        pen->SetColor(FColor2);
        c->Ellipse(L + k, T, R, B);
        pen->SetColor(FColor_ON);
        c->Ellipse(L, T, R - k, B);
        pen->SetColor(FColor3);
        if (FDugaAll == duOne) {
            const int l = L - d, t = T, r = R - k + d, b = B;
            arc(l, t, r, b, TPoint((l + r) >> 1, t), TPoint(l, (t + b) >> 1));
        } else if (FDugaAll == duSecond) {
            const int l = L + k - d, t = T, r = R + d, b = B;
            arc(l, t, r, b, TPoint((l + r) >> 1, b), TPoint(r, (t + b) >> 1));
        }
    }
    c->Brush()->SetStyle(bsSolid);
    pen->SetWidth(std::max(1, RoundHalfEven(m / 22.0)));
    if (FRegul) {
        pen->SetColor(clBlack);
        PaintRegulArrow(c, x, y, w, h, vert);
    }
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void PaintRegulArrow(TCanvas *C, int x, int y, int w, int h, bool VerticalFractions)
{
    const bool v = VerticalFractions;
    const double a1 = v ? 19.0 / 22 : 32.0 / 37, b1 = v ? 3.0 / 37 : 1.0 / 22;
    const double a2 = v ? 21.0 / 22 : 34.0 / 37, b2 = v ? 4.0 / 37 : 4.0 / 22;
    const TPoint p5(x + RoundHalfEven(w * a2), y + RoundHalfEven(h * b2));
    // One polyline draws the shaft and both barbs, returning to the corner between them; the
    // repeated corner adds no length. For a vertical pair in a 22 by 37 box at the origin the
    // first barb ends at (19, 3), the second passes (21, 4) and ends at (20, 5).
    const TPoint pts[] = {{x, y + h},          {x + w, y}, {x + RoundHalfEven(w * a1), y + RoundHalfEven(h * b1)},
                          {x + w, y},          {x + w, y}, p5,
                          {p5.X - 1, p5.Y + 1}};
    C->Polyline(pts);
}

void registerTrans_2()
{
    registerEnum<TTrans_2Type>("TTrans_2Type", {"ltTrans_2Vertical", "ltTrans_2Horizontal"});
    registerEnum<TDugaAll>("TDugaAll", {"duNone", "duOne", "duSecond"});
    publishProperties<TTrans_2>([](TPublisher<TTrans_2> &p) {
        p.integer("NColor2", &TTrans_2::NColor2, &TTrans_2::SetNColor2).defaultValue(0);
        p.integer("NColor3", &TTrans_2::NColor3, &TTrans_2::SetNColor3).defaultValue(0);
        p.integer("Voltage2", &TTrans_2::Voltage2, &TTrans_2::SetVoltage2).defaultValue(0);
        // The call is virtual, so a descendant's own SetDirection is reached through this
        // inherited property.
        p.enumeration("Direction", &TTrans_2::Direction, [](TTrans_2 *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TTrans_2::Shape, &TTrans_2::SetShape);
        p.boolean("Regul", &TTrans_2::Regul, &TTrans_2::SetRegul).defaultValue(0);
        p.boolean("Duga", &TTrans_2::Duga, &TTrans_2::SetDuga).defaultValue(0);
        p.enumeration("DugaAll", &TTrans_2::DugaAll, &TTrans_2::SetDugaAll).defaultValue(duNone);
    });
    RegisterClass(TTrans_2::StaticClass());
}

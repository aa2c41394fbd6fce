/*
 * Draws a transformer circle with a coloured quarter arc on one side and an optional diagonal
 * arrow. Paint sets aside a sixth of the picture box on the arc side, fits the circle into the
 * rest and places the arc and arrow from the same coordinates. SetDugaOrient swaps width and
 * height when the arc moves between the upper or lower side and the left or right one; Assign
 * suspends that swap through Update_Duga. WMSetColors turns colour numbers into the colours Paint
 * uses.
 */
#include "elements/kinds/Trans_LR.h"

#include "foundation/vexUtils.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TTrans_LR)

namespace
{
bool sideways(TDugaOrient d)
{
    return d == duLeft || d == duRight;
}
} // namespace

TTrans_LR::TTrans_LR(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyTag = 165;
    FKindLabel = QStringLiteral("ЛРТ");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfTransformer);
    FColor2 = Get_Color(FNColor2);
    SetCreationPicture(25, 30);
}

void TTrans_LR::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    const auto *src = dynamic_cast<const TTrans_LR *>(Source);
    if (!src)
        return;
    // While this flag is set, SetDugaOrient just stores the side. Without it, copying a duLeft
    // source into a duUp element would swap this element's width and height.
    Update_Duga = true;
    SetDugaOrient(src->DugaOrient());
    Update_Duga = false;
    SetNColor2(src->NColor2());
    SetRegulOrient(src->RegulOrient());
    SetDugaNegative(src->DugaNegative());
}

int TTrans_LR::AngleRotate() const
{
    // Indexed by the enum's ordinal, so up, down, left and right give 0, 2, 1 and 3. The mask
    // keeps the index inside the four entries.
    static const int angles[] = {0, 2, 1, 3};
    return angles[int(FDugaOrient) & 3];
}

void TTrans_LR::SetDugaOrient(TDugaOrient Value)
{
    if (Value == FDugaOrient)
        return;
    // Moving the arc to a side of the other pair turns the picture.
    if (!Update_Duga && !isLoading() && sideways(Value) != sideways(FDugaOrient)) {
        // Height goes in as the new width and width as the new height: 25 by 30 with the arc up
        // becomes 30 by 25 with the arc left. The field is stored afterwards because the test
        // above needs the old side.
        UpdatePictBounds(FPctLeft, FPctTop, FPctHeight, FPctWidth);
        AdjustBounds();
        saveInitIfPlaced();
    }
    FDugaOrient = Value;
    Invalidate();
}

void TTrans_LR::SetDugaNegative(bool Value)
{
    if (Value == FDugaNegative)
        return;
    FDugaNegative = Value;
    Invalidate();
}

void TTrans_LR::SetRegulOrient(TRegulOrient Value)
{
    FRegulOrient = Value;
    Invalidate();
}

void TTrans_LR::WMSetColors(TMessage &Message)
{
    (void)Message;
    const TColor on = Get_Color(FNColor1), c2 = Get_Color(FNColor2);
    // The comparison has to come before the fields are overwritten; it spares a repaint when
    // neither colour changed.
    const bool changed = on != FColor_ON || c2 != FColor2;
    FColor_ON = on;
    FColor2 = c2;
    // A blink number below 1 selects the inverse of the main colour: 0x0000FF turns into 0xFFFF00.
    FBlinkColor = FNColorB < 1 ? TColor(std::uint32_t(on) ^ 0x00FFFFFFu) : Get_Color(FNColorB);
    if (changed)
        Invalidate();
}

void TTrans_LR::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    const int X0 = FPctLeft + GetDrawLeft(), Y0 = FPctTop + GetDrawTop(), W = FPctWidth, H = FPctHeight;
    int x = X0, y = Y0, w = W, h = H, s;
    // s is the strip kept free for the arc. For a 25 by 30 box with duUp, s = 30 / 6 = 5, y moves
    // down by 5 and h drops to 25, which leaves a square for the circle. With duRight and duDown
    // the origin stays and the strip lies at the far side.
    if (sideways(FDugaOrient)) {
        s = RoundHalfEven(W / 6.0);
        if (FDugaOrient == duLeft)
            x += s;
        w -= s;
    } else {
        s = RoundHalfEven(H / 6.0);
        if (FDugaOrient == duUp)
            y += s;
        h -= s;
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
    // Pen and brush both carry the background colour here, so these ellipses fill the area behind
    // the arc without a visible outline. Transparent elements get them too; they skip just the
    // rectangle.
    switch (FDugaOrient) {
    case duLeft:
        c->Ellipse(L + pw - s, T, R - pw, B);
        break;
    case duRight:
        c->Ellipse(L + pw, T, R + s - pw, B);
        break;
    case duUp:
        c->Ellipse(L, T + pw - s, R, B - pw);
        break;
    case duDown:
        c->Ellipse(L, T + pw, R, B + s - pw);
        break;
    }
    c->Ellipse(L + pw, T + pw, R - pw, B - pw);
    // With a clear brush the contour does not fill over the background just drawn.
    c->Brush()->SetStyle(bsClear);
    pen->SetColor(FColor_ON);
    c->Ellipse(L, T, R, B);

    // The arc: one quarter of the box widened by s on the arc side.
    int l = L, t = T, r = R, b = B;
    switch (FDugaOrient) {
    case duLeft:
        l -= s;
        break;
    case duRight:
        r += s;
        break;
    case duUp:
        t -= s;
        break;
    case duDown:
        b += s;
        break;
    }
    // The shift also rounds down for negative sums, unlike / 2: -3 gives -2, not -1. The centre
    // therefore keeps its place relative to the box when the drawing crosses zero.
    const int cx = (l + r) >> 1, cy = (t + b) >> 1;
    TPoint from, to;
    const bool neg = FDugaNegative;
    // Arc runs counterclockwise from the first point to the second, so each pair spans a quarter.
    // For duUp that is the upper right quarter, from the right edge to the top; FDugaNegative
    // selects the upper left one. The other sides are the same choice turned with the arc.
    switch (FDugaOrient) {
    case duLeft:
        from = neg ? TPoint(l, cy) : TPoint(cx, t);
        to = neg ? TPoint(cx, b) : TPoint(l, cy);
        break;
    case duRight:
        from = neg ? TPoint(r, cy) : TPoint(cx, b);
        to = neg ? TPoint(cx, t) : TPoint(r, cy);
        break;
    case duUp:
        from = neg ? TPoint(cx, t) : TPoint(r, cy);
        to = neg ? TPoint(l, cy) : TPoint(cx, t);
        break;
    case duDown:
        from = neg ? TPoint(cx, b) : TPoint(l, cy);
        to = neg ? TPoint(r, cy) : TPoint(cx, b);
        break;
    }
    pen->SetColor(FColor2);
    c->Arc(l, t, r, b, from.X, from.Y, to.X, to.Y);
    c->Brush()->SetStyle(bsSolid);

    if (FRegulOrient != reNone) {
        pen->SetWidth(std::max(1, RoundHalfEven(m / 22.0)));
        pen->SetColor(clBlack);
        const int y2 = y + RoundHalfEven(h * 0.12);
        const bool right = FRegulOrient == reRightUp;
        const int x2 = right ? x + RoundHalfEven(w * 0.96) : x + RoundHalfEven(w * 0.04);
        // One polyline draws the shaft and both barbs, so the tip recurs where the pen returns to
        // it. In a 25 by 25 box with reRightUp the shaft runs from (0, 25) to (25, 0) and the
        // barbs reach (22, 1) and (24, 3); reLeftUp mirrors this in x.
        const TPoint pts[] = {
            {right ? x : x + w, y + h},
            {right ? x + w : x, y},
            {right ? x + RoundHalfEven(w * 0.88) : x + RoundHalfEven(w * 0.12), y + RoundHalfEven(h * 0.04)},
            {right ? x + w : x, y},
            {right ? x + w : x, y},
            {x2, y2},
            {right ? x2 - 1 : x2 + 1, y2 + 1}};
        c->Polyline(pts);
    }
    pen->SetWidth(1);
    PaintCaption();
    PaintSelection();
}

void registerTrans_LR()
{
    // The names follow the declaration order of the enum, on which the table in AngleRotate
    // depends as well.
    registerEnum<TDugaOrient>("TDugaOrient", {"duUp", "duDown", "duLeft", "duRight"});
    registerEnum<TRegulOrient>("TRegulOrient", {"reNone", "reRightUp", "reLeftUp"});
    publishProperties<TTrans_LR>([](TPublisher<TTrans_LR> &p) {
        p.integer("NColor2", &TTrans_LR::NColor2, &TTrans_LR::SetNColor2).defaultValue(0);
        p.integer("Voltage2", &TTrans_LR::Voltage2, &TTrans_LR::SetVoltage2).defaultValue(0);
        p.enumeration("DugaOrient", &TTrans_LR::DugaOrient, &TTrans_LR::SetDugaOrient).defaultValue(duUp);
        p.enumeration("RegulOrient", &TTrans_LR::RegulOrient, &TTrans_LR::SetRegulOrient)
            .defaultValue(reNone);
        p.boolean("DugaNegative", &TTrans_LR::DugaNegative, &TTrans_LR::SetDugaNegative).defaultValue(0);
    });
    RegisterClass(TTrans_LR::StaticClass());
}

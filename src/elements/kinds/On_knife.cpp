/*
 * Draws and publishes a bevelled box with a coloured body and two dark bars crossed by stems. The
 * orientation lives in FOn_Knife; SetShapeValue, SetDirection and Assign all go through SetShape,
 * which gives ApplyShape the axis, the direction and a callback that stores the field. The two
 * size setters only store and repaint, and Paint fits the values to the box it finds. Paint works
 * along and across the axis, so one set of sums serves both orientations.
 */
#include "elements/kinds/On_knife.h"
#include "foundation/vexUtils.h"

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TOn_Knife)

namespace
{

// A bevel deeper than half the box draws nothing more: the depth read from a
// file is held to that, so a huge value cannot stall the painting.
int bevelDepth(const TRect &R, int Depth)
{
    // Rounded up so an odd side is covered to its middle: a 22 x 22 box allows 11 rings, a side of
    // 7 allows 4. An inverted rectangle counts as side 0 and gets no bevel.
    const int half = (std::max(0, std::min(R.Width(), R.Height())) + 1) / 2;
    return std::clamp(Depth, 0, half);
}

// A raised bevel Depth pixels deep around R, the inside filled black.
void bevelBox(TCanvas *c, TRect R, int Depth)
{
    Depth = bevelDepth(R, Depth);
    // Each ring is a grey rectangle with a white one over it that stops one pixel short on the
    // right and bottom, so grey remains on those two edges. The next ring covers all but this
    // outline; with Depth 0 only the black fill is drawn.
    for (int k = 0; k < Depth; ++k) {
        TRect F = R;
        InflateRect(F, -k, -k);
        c->Pen()->SetColor(clGray);
        SetBrushColor(c, clGray);
        c->Rectangle(F);
        c->Pen()->SetColor(clWhite);
        SetBrushColor(c, clWhite);
        c->Rectangle(F.Left, F.Top, F.Right - 1, F.Bottom - 1);
    }
    InflateRect(R, -Depth, -Depth);
    SetBrushColor(c, clBlack);
    c->FillRect(R);
}

} // namespace

TOn_Knife::TOn_Knife(TComponent *AOwner) : TMyCompLive(AOwner)
{
    FMyTag = 220;
    FKindLabel = QStringLiteral("Размыкающие ножи");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfBreaker);
    FMyKindFlags.include(mkfCenterLine);
    Priority = 100;
    FOn_Knife = ltVertical;
    SetDirectionKoeff(pp90);
    SetColor(clLime);
    FBorderN = 0;
    FWidthLen = 0;
    SetCreationPicture(22, 22);
}

void TOn_Knife::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TOn_Knife *>(Source))
        SetShape(src->Shape());
}

void TOn_Knife::SetShape(TOn_KnifeType Value)
{
    if (Value == FOn_Knife)
        return;
    // FOn_Knife is stored by the lambda, which ApplyShape receives, so the axis and direction have
    // to be worked out from Value here: the field still holds the old shape.
    ApplyShape(this, TwoWayHvType(int(Value)), TwoWayDirection(int(Value)), false,
               [this, Value] { FOn_Knife = Value; });
}

void TOn_Knife::SetShapeValue(int Value)
{
    if (Value == ShapeValue())
        return;
    // A number other than 0 or 1 becomes the vertical shape, so the cast cannot yield a value
    // outside the enum.
    SetShape(Value == 0 || Value == 1 ? TOn_KnifeType(Value) : ltVertical);
}

void TOn_Knife::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    const int s = TwoWayShapeFor(Value);
    if (s >= 0)
        SetShape(TOn_KnifeType(s));
}

int TOn_Knife::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &TwoWayShapeNames();
    return 1;
}

void TOn_Knife::SetBorderN(int Value)
{
    // A negative depth is ignored and the old one stays. No upper limit is needed here, because
    // bevelDepth applies one against the current box at each painting.
    if (Value < 0)
        return;
    FBorderN = Value;
    Invalidate();
}

void TOn_Knife::SetWidthLen(int Value)
{
    if (Value < 0)
        return;
    FWidthLen = Value;
    Invalidate();
}

QString TOn_Knife::GetValueLabel(double AValue)
{
    return AValue == 1 ? QStringLiteral("Замкнуты") : QStringLiteral("Разомкнуты");
}

void TOn_Knife::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    TRect F = GetPictRect();
    OffsetRect(F, GetDrawLeft(), GetDrawTop());
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    bevelBox(c, F, FBorderN);

    TRect B = F;
    const int border = bevelDepth(F, FBorderN);
    InflateRect(B, -border, -border);
    TColor body;
    // The abnormal state outranks the value, but only while NColor7() is above 0; otherwise the
    // body shows the value as usual.
    if (clState().contains(clsNotNorm) && NColor7() > 0)
        body = ColorNotNorm();
    else
        body = OwnValue() == 1 ? Color() : clSilver;
    c->Pen()->SetColor(body);
    SetBrushColor(c, body);
    c->Rectangle(B);

    // The blades in the frame of the vertical shape; the horizontal one is the
    // same figure with x and y exchanged.
    const bool vert = FOn_Knife == ltVertical;
    const int W = vert ? B.Width() : B.Height();
    const int H = vert ? B.Height() : B.Width();
    const int t = FWidthLen > 0 ? FWidthLen : int(H / 7.0);
    // Bars of a set thickness are drawn flat. Automatic ones take the depth of the box's bevel,
    // which bevelBox cuts down again to suit the thinner bar.
    const int depth = FWidthLen > 0 ? 0 : border;
    auto place = [&](int l, int tp, int r, int b) {
        return vert ? TRect(B.Left + l, B.Top + tp, B.Left + r, B.Top + b)
                    : TRect(B.Left + tp, B.Top + l, B.Left + b, B.Top + r);
    };
    const int barInset = RoundHalfEven(W / 70.0);
    const int stemInset = RoundHalfEven(W * 3.0 / 7.0);
    // For W = H = 22 and t = 3, t / 2 is an integer division giving 1, so 7.54 - 1 rounds to 7.
    // Along the axis the bars span 7 to 10 and 12 to 15, and the stems 0 to 7 and 15 to 22.
    const int barTop = RoundHalfEven(H * 12.0 / 35.0 - t / 2);
    const TRect bars[2] = {place(barInset, barTop, W - barInset, barTop + t),
                           place(barInset, H - barTop - t, W - barInset, H - barTop)};
    const TRect stems[2] = {place(stemInset, 0, W - stemInset, barTop),
                            place(stemInset, H - barTop, W - stemInset, H)};
    for (const TRect &bar : bars)
        bevelBox(c, bar, depth);
    for (const TRect &s : stems) {
        // With W = 4 stemInset rounds 1.71 up to 2 and the stem has no width; without this test
        // its one-pixel edge strips would still be painted.
        if (IsRectEmpty(s))
            continue;
        SetBrushColor(c, clBlack);
        c->FillRect(s);
        // Lit on the left (top), shaded on the right (bottom).
        SetBrushColor(c, clWhite);
        c->FillRect(vert ? TRect(s.Left, s.Top, s.Left + 1, s.Bottom)
                         : TRect(s.Left, s.Top, s.Right, s.Top + 1));
        SetBrushColor(c, clGray);
        c->FillRect(vert ? TRect(s.Right - 1, s.Top, s.Right, s.Bottom)
                         : TRect(s.Left, s.Bottom - 1, s.Right, s.Bottom));
    }
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerOn_knife()
{
    registerEnum<TOn_KnifeType>("TOn_KnifeType", {"ltVertical", "ltHorizontal"});
    publishProperties<TOn_Knife>([](TPublisher<TOn_Knife> &p) {
        p.enumeration("Direction", &TOn_Knife::Direction, [](TOn_Knife *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TOn_Knife::Shape, &TOn_Knife::SetShape);
        p.integer("BorderN", &TOn_Knife::BorderN, &TOn_Knife::SetBorderN).defaultValue(0);
        p.integer("WidthLen", &TOn_Knife::WidthLen, &TOn_Knife::SetWidthLen).defaultValue(0);
        p.redeclare("NColor1").notStored();
        // Declared True but created False (lime): the flag differs from one of
        // the two whatever its value, so it is always written, False as
        // earlier files hold it.
        p.redeclare("ParentColor").noDefault();
    });
    RegisterClass(TOn_Knife::StaticClass());
}

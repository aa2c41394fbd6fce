/*
 * Draws a truck as two chevrons with a filled band between their tips. Its orientation is one
 * shape value, numbered like the earthing kinds' shapes, whose tables give direction, orientation
 * and names. SetShapeValue, SetDirection and Assign go through SetShape, so shape and direction
 * change together. Paint asks Chevrons for the points of one end, and again for the opposite shape
 * when Doubles is set.
 */
#include "elements/kinds/Telega.h"

#include "foundation/vexUtils.h"

#include "elements/kinds/Off_Grnd.h"

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TTelega)

bool TelegaCross = false;

namespace
{

TTelegaType opposite(TTelegaType S)
{
    switch (S) {
    case ltTelegaHorizontalRight:
        return ltTelegaHorizontalLeft;
    case ltTelegaHorizontalLeft:
        return ltTelegaHorizontalRight;
    case ltTelegaVerticalDown:
        return ltTelegaVerticalUp;
    case ltTelegaVerticalUp:
        return ltTelegaVerticalDown;
    }
    return S;
}

} // namespace

// The four shapes are the earthing kinds' four-way orientation.
TTelega::TTelega(TComponent *AOwner) : TMyCompLive(AOwner)
{
    FMyTag = 70;
    FKindLabel = QStringLiteral("Выкатная тележка");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfBreaker);
    FMyKindFlags.include(mkfCenterLine);
    Priority = 115;
    FTelega = ltTelegaVerticalUp;
    // SetShape would return early here, the field already holding this shape, so the direction
    // that belongs to it is set directly.
    SetDirectionKoeff(pp270);
    SetCreationPicture(12, 12);
}

ThvType TTelega::hvType(TShapeValue Value) const
{
    // The cast relies on both enumerations numbering the four orientations alike; a value outside
    // 0 to 3 has no orientation.
    return Value >= 0 && Value <= 3 ? OffGrndInfo(TOffGrndShape(Value)).HV : hvNo;
}

int TTelega::AngleRotate() const
{
    static constexpr int angles[4] = {3, 1, 2, 0};
    return angles[int(FTelega) & 3];
}

void TTelega::SetShape(TTelegaType Value)
{
    if (Value == FTelega)
        return;
    FTelega = Value;
    SetDirectionKoeff(OffGrndInfo(TOffGrndShape(Value)).Dir);
    Invalidate();
}

void TTelega::SetShapeValue(int Value)
{
    SetShape(Value >= 0 && Value <= 3 ? TTelegaType(Value) : ltTelegaHorizontalRight);
}

void TTelega::SetDirection(TDirection Value)
{
    if (Value == Direction() || Value < pp0 || Value > pp270)
        return;
    SetShape(TTelegaType(OffGrndShapeFor(Value)));
}

int TTelega::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &OffGrndShapeNames();
    return 3;
}

void TTelega::SetDoubles(bool Value)
{
    if (Value == FDoubles)
        return;
    FDoubles = Value;
    Invalidate();
}

void TTelega::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TTelega *>(Source)) {
        SetShape(src->Shape());
        SetDoubles(src->Doubles());
    }
}

// The tip depth k is half the side across the pointing direction, so the two middle points meet
// for an even side and lie one pixel apart for an odd one. With ltTelegaHorizontalRight in a 20 by
// 20 box at the origin, k is 10 and the step 8: F runs (10, 0), (20, 10), (20, 10), (10, 20), and
// G is the same moved left, starting at (2, 0) with its tip at (12, 10). With Cross, F points
// inwards instead, its tip at (10, 10), while G is unchanged.
void TTelega::Chevrons(TTelegaType S, int L, int T, int Rt, int B, bool Cross, TPoint (&F)[4], TPoint (&G)[4])
{
    const int W = Rt - L, H = B - T;
    const int w4 = RoundHalfEven(W * 0.4), h4 = RoundHalfEven(H * 0.4);
    const bool horz = S == ltTelegaHorizontalRight || S == ltTelegaHorizontalLeft;
    const int k = horz ? H / 2 : W / 2;
    auto fill = [](TPoint(&A)[4], TPoint a, TPoint b, TPoint c, TPoint d) {
        A[0] = a, A[1] = b, A[2] = c, A[3] = d;
    };
    TPoint d;
    switch (S) {
    case ltTelegaHorizontalRight:
        fill(G, {Rt - k, T}, {Rt, T + k}, {Rt, B - k}, {Rt - k, B});
        d = {-h4, 0};
        if (Cross)
            fill(F, {Rt, T}, {Rt - k, T + k}, {Rt - k, B - k}, {Rt, B});
        break;
    case ltTelegaHorizontalLeft:
        fill(G, {L + k, T}, {L, T + k}, {L, B - k}, {L + k, B});
        d = {h4, 0};
        if (Cross)
            fill(F, {L, T}, {L + k, T + k}, {L + k, B - k}, {L, B});
        break;
    case ltTelegaVerticalDown:
        fill(G, {L, B - k}, {L + k, B}, {Rt - k, B}, {Rt, B - k});
        d = {0, -w4};
        if (Cross)
            fill(F, {L, B}, {L + k, B - k}, {Rt - k, B - k}, {Rt, B});
        break;
    case ltTelegaVerticalUp:
        fill(G, {L, T + k}, {L + k, T}, {Rt - k, T}, {Rt, T + k});
        d = {0, w4};
        if (Cross)
            fill(F, {L, T}, {L + k, T + k}, {Rt - k, T + k}, {Rt, T});
        break;
    }
    // G holds the plain front chevron so far; the back one is it moved inwards.
    if (!Cross)
        std::copy(std::begin(G), std::end(G), std::begin(F));
    // Has to follow the copy, otherwise F would be shifted too and the chevrons would coincide.
    for (TPoint &p : G)
        p = {p.X + d.X, p.Y + d.Y};
}

void TTelega::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    TMyCompLive::Paint();
    // An eighth of the shorter side serves as margin and as stroke width: for a 12 by 12 picture
    // 1.5 rounds to 2, and the inner box runs from 1 to 10. Sides up to 4 give 0, hence the
    // minimum of 1 for the pen below.
    const int p = RoundHalfEven(std::min(PctWidth(), PctHeight()) / 8.0);
    const int ox = GetDrawLeft(), oy = GetDrawTop();
    const int L = ox + PctLeft() + p - 1, T = oy + PctTop() + p - 1;
    const int Rt = ox + PctLeft() + PctWidth() - p, B = oy + PctTop() + PctHeight() - p;
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(Color());
    SetBrushColor(c, Color());
    if (!Transparent())
        c->Rectangle(L, T, Rt, B);
    const bool cross = TelegaCross && OwnValue() != 1;
    const TColor C = KnifeRuleColor(this);
    TTelegaType S = FTelega;
    for (int pass = 0; pass < (FDoubles ? 2 : 1); ++pass) {
        TPoint F[4], G[4];
        Chevrons(S, L, T, Rt, B, cross, F, G);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(Color());
        SetBrushColor(c, Color());
        // Joins the two tips; drawn before the lines so that its body-coloured edge does not cover
        // them.
        const TPoint band[4] = {F[1], F[2], G[2], G[1]};
        c->Polygon(band);
        c->Pen()->SetColor(C);
        c->Pen()->SetWidth(std::max(p, 1));
        c->Polyline(F);
        c->Polyline(G);
        S = opposite(S);
    }
    c->Pen()->SetWidth(1);
    const TRect R = GetPictRect();
    PaintState(TRect(R.Left, R.Top, R.Width(), R.Height()));
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerTelega()
{
    registerEnum<TTelegaType>("TTelegaType", {"ltTelegaHorizontalRight", "ltTelegaHorizontalLeft",
                                              "ltTelegaVerticalDown", "ltTelegaVerticalUp"});
    publishProperties<TTelega>([](TPublisher<TTelega> &p) {
        // Shape carries the same information and is the one stored.
        p.enumeration("Direction", &TTelega::Direction, [](TTelega *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TTelega::Shape, &TTelega::SetShape);
        p.boolean("Doubles", &TTelega::Doubles, &TTelega::SetDoubles);
    });
    RegisterClass(TTelega::StaticClass());
}

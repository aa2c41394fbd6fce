/*
 * Draws the closer in three layers: a straight lead, the blade if the contact is open, and a hook
 * with two short strokes. The hook and blade are laid out around the centre in an unturned frame
 * and then rotated by the symbol's direction. Colour and position use different tests: a value
 * above 0 gives the on colour, but just the value 1 draws the contact closed.
 */
#include "elements/kinds/LongOff.h"
#include "foundation/vexUtils.h"

#include <cmath>

VCL_IMPLEMENT_CLASS(TLongOff)

TLongOff::TLongOff(TComponent *AOwner) : TOffGrndLive(AOwner)
{
    FMyTag = 207;
    FKindLabel = QStringLiteral("Замыкатель");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfSideLine);
    FMyKindFlags.include(mkfLine90);
    Priority = 77;
    FMyControlStyle.include(mcsNoColor);
    FArrOfPoint.resize(7);
    SetCreationPicture(20, 30);
}

int TLongOff::angleOf(TOffGrndShape Shape) const
{
    static const int angles[] = {2, 0, 1, 3};
    // The mask keeps the index within the four entries.
    return angles[int(Shape) & 3];
}

void TLongOff::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    const ThvType hv = TypeHV();
    const TRect R0 = DeflateByLegs(GetPictRect(), LegsSize(), hv);
    TRect R = R0;
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    // The blade's outline turns with the symbol; the element's own direction stays.
    const TPoint koeff = DirectionKoeff(SymbolDirection());

    SetBrushColor(c, Color());
    if (!Transparent())
        c->FillRect(R);
    TColor C;
    if (IsBlinking())
        C = BlinkColor();
    else
        C = OwnValue() > 0 ? Color_ON() : Color_Off();
    const TRect lead = NarrowAcross(R, hv, MulDiv(CrossSize(R, hv), 7, 16));
    SetBrushColor(c, C);
    c->FillRect(lead);
    // The lead's thickness also serves as the blade's pen width.
    const int p = CrossSize(lead, hv);
    c->Pen()->SetColor(C);
    c->Pen()->SetWidth(p);

    const TRect K = ShortenAlong(R, hv, MulDiv(AxisLength(R, hv), 1, 6));
    // Half sizes, because the points below are measured from the centre of K.
    const int a = AxisLength(K, hv) / 2;
    const int b = CrossSize(K, hv) / 2;
    int tick = b / 5;
    // Small symbols get a shorter tick that is still at least 1: b = 5 gives 1, while b = 8 gives
    // 2.
    if (tick < 2)
        tick = b / 2 < 3 ? 1 : 2;
    const bool closed = OwnValue() == 1;
    const double root = std::sqrt(double(b) * b + 4.0 * a * a);
    // The test avoids a division by zero when K has no size. With a = b = 10 the root is about
    // 22.4 and p2y is -2.
    const int p2y = root <= 0.2 ? 0 : RoundHalfEven(-double(b) * b / root / 2);
    const TPoint P2(-b, p2y);
    // Points 0 and 1 are the open blade, 2 is the tip of the hook, 3 is where the hook meets the
    // lead or blade, and 4 and 5 end the two strokes at the tip.
    TArrOfPoint src{
        {0, -a},
        {p / 2 - b, a},
        P2,
        closed ? TPoint(-(p / 2), 0) : TPoint((-b) / 2, 0),
        {P2.X + RoundHalfEven(tick * 0.5), P2.Y + RoundHalfEven(tick * std::sqrt(3.0) / 2)},
        {P2.X + tick, P2.Y},
    };
    const TPoint O((K.Left + K.Right) / 2, (K.Top + K.Bottom) / 2);
    TArrOfPoint P(src.size());
    for (std::size_t i = 0; i < src.size(); ++i)
        P[i] = TPoint(src[i].X * koeff.Y - src[i].Y * koeff.X + O.X,
                      src[i].X * koeff.X + src[i].Y * koeff.Y + O.Y);

    if (!closed) {
        // The fill wipes the middle of the lead drawn above and leaves its two ends, so it must
        // precede the blade.
        SetBrushColor(c, Color());
        c->FillRect(K);
        c->MoveTo(P[0].X, P[0].Y);
        c->LineTo(P[1].X, P[1].Y);
    }
    // The hook is drawn at half the blade's thickness, hence after the blade. A width of 1 is left
    // alone because halving it would give 0.
    if (c->Pen()->Width() > 1)
        c->Pen()->SetWidth(c->Pen()->Width() / 2);
    for (int i : {3, 4, 5}) {
        c->MoveTo(P[i].X, P[i].Y);
        c->LineTo(P[2].X, P[2].Y);
    }
    PaintSwitchDecorations(this, R0, true, true);
}

void registerLongOff()
{
    registerOffGrndShapeEnum();
    publishProperties<TLongOff>([](TPublisher<TLongOff> &p) {
        p.enumeration("Direction", &TLongOff::Direction, [](TLongOff *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.integer("LegsSize", &TLongOff::LegsSize, &TLongOff::SetLegsSize).defaultValue(0);
        p.enumeration("Shape", &TLongOff::Shape, [](TLongOff *c, TOffGrndShape v) { c->SetShape(v); });
    });
    RegisterClass(TLongOff::StaticClass());
}

/*
 * Draws an earth symbol at one end of the picture and a switch with its lead in the rest.
 * Direction() selects the end, and the axis found for it governs the later cuts, so the parts stay
 * in line. The value sets the lead's colour and the switch position, while FNegative and FRegul
 * alter only the switch.
 */
#include "elements/kinds/ShOff_Grnd.h"

VCL_IMPLEMENT_CLASS(TShOff_Ground)

namespace
{
TDirection opposite(TDirection d)
{
    // Relies on the four directions being numbered in turning order, so two steps make a half
    // turn: 3 becomes 5 % 4 = 1.
    return TDirection((int(d) + 2) % 4);
}
} // namespace

TShOff_Ground::TShOff_Ground(TComponent *AOwner) : TOffGrndLive(AOwner)
{
    FMyTag = 205;
    FKindLabel = QStringLiteral("Заземляющий нож");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfGround);
    FMyKindFlags.include(mkfBreaker);
    FMyKindFlags.include(mkfSideLine);
    FMyKindFlags.include(mkfLine90);
    Priority = 70;
    FAnchorPointCount = 1;
    SetCreationPicture(14, 40);
}

void TShOff_Ground::SetNegative(bool Value)
{
    if (Value == FNegative)
        return;
    FNegative = Value;
    Invalidate();
}

void TShOff_Ground::SetRegul(bool Value)
{
    FRegul = Value;
    Invalidate();
}

void TShOff_Ground::Assign(const TPersistent *Source)
{
    TOffGrndLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TShOff_Ground *>(Source)) {
        SetRegul(src->Regul());
        SetNegative(src->Negative());
    }
}

void TShOff_Ground::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const TRect R0 = GetPictRect();
    TRect R = R0;
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    if (Border() || !Transparent()) {
        Paint3D(c);
        SetBrushColor(c, Color());
        c->FillRect(R);
    }
    const int pw = ScaledPenWidth(this, 2);
    c->Pen()->SetWidth(pw);
    // The earth quarter follows the current direction.
    static const TOffGrndShape byDirection[] = {OffGrndHorizontalRight, OffGrndVerticalDown,
                                                OffGrndHorizontalLeft, OffGrndVerticalUp};
    // The mask keeps the index within the four entries, whose order must match the numbering of
    // the directions.
    const TOffGrndShape endShape = byDirection[int(Direction()) & 3];
    const ThvType hv = OffGrndInfo(endShape).HV;
    const int size = hv == hvHorizontal ? PctWidth() : PctHeight();
    const TRect Q = OffGrndEnd(R, endShape, MulDiv(size, 3, 4));
    const TColor C = KnifeRuleColor(this);
    c->Pen()->SetColor(C);
    SetBrushColor(c, Color());
    c->TriangleSki(Q, SymbolDirection());
    c->Brush()->SetStyle(bsSolid);

    const TRect M = OffGrndRest(R, Q, endShape);
    const int band = c->Pen()->Width();
    TColor leadColor;
    // Blinking outranks the value, so the on or off colour appears only when the element is not
    // blinking.
    if (IsBlinking())
        leadColor = BlinkColor();
    else
        leadColor = OwnValue() > 0 ? Color_ON() : Color_Off();
    SetBrushColor(c, leadColor);
    // Half the surplus goes from each side: a strip 14 across with a band of 2 loses 6 and 6. An
    // odd surplus leaves the lead one pixel wider than the pen.
    c->FillRect(NarrowAcross(M, hv, (CrossSize(M, hv) - band) / 2));

    c->Pen()->SetWidth(band);
    const TRect K = ShortenAlong(M, hv, MulDiv(AxisLength(M, hv), 1, 5));
    SetBrushColor(c, Color());
    c->Pen()->SetColor(C);
    // Only the direction passed for the switch is reversed; the comparison with pp0 and pp90 in
    // the call below still uses the element's own direction.
    const TDirection D = FNegative ? opposite(Direction()) : Direction();
    c->OffOnMiddle(K, D, OwnValue() > 0, Direction() == pp0 || Direction() == pp90,
                   Transparent() && !Border(), FRegul ? 2 : 0, 0);
    // Takes the rectangle as it was before the drawing offset, unlike the painting above, which
    // uses the shifted R.
    PaintSwitchDecorations(this, R0, false, true);
}

void registerShOff_Grnd()
{
    registerOffGrndShapeEnum();
    publishProperties<TShOff_Ground>([](TPublisher<TShOff_Ground> &p) {
        publishOffGrndShape(p);
        p.boolean("Negative", &TShOff_Ground::Negative, &TShOff_Ground::SetNegative);
        p.boolean("Regul", &TShOff_Ground::Regul, &TShOff_Ground::SetRegul).defaultValue(0);
    });
    RegisterClass(TShOff_Ground::StaticClass());
}

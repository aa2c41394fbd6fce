/*
 * Paints a station symbol as an earth mark, a lead, a four-turn coil and, if FRegul is set, an
 * arrow. paintSymbol gets its area from the base class and hands it to paintEarth, then lays the
 * other parts out inside the rectangle that call returns. registerDgk makes the class and its
 * properties known for streaming.
 */
#include "elements/kinds/Dgk.h"

#include "elements/kinds/Trans_2.h"
#include "foundation/vexUtils.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TDgk)

TDgk::TDgk(TComponent *AOwner) : TStationSymbol(AOwner)
{
    FMyTag = 110;
    FKindLabel = QStringLiteral("ДГК");
}

void TDgk::Assign(const TPersistent *Source)
{
    // The base copies its own state from whatever Source is; shape and regulation follow only when
    // Source is a TDgk.
    TStationSymbol::Assign(Source);
    if (const auto *src = dynamic_cast<const TDgk *>(Source)) {
        assignShape(src->Shape());
        SetRegul(src->Regul());
    }
}

void TDgk::paintSymbol(TVexCanvas *c, const TRect &R)
{
    const TDirection dir = primitiveDirection();
    const bool vert = vertical();
    const TRect rest = paintEarth(c, R);
    TPen *pen = c->Pen();

    // The lead, drawn as ski bars filled in the lead colour.
    const TRect lead = StationLeadBar(rest, vert);
    pen->SetWidth(RoundHalfEven((vert ? lead.Width() : lead.Height()) / 8.0));
    SetBrushColor(c, FColor_ON);
    // Ski gets the direction one quarter turn further on; the modulo turns 3 into 0, so the value
    // stays within the four directions.
    c->Ski(lead, TDirection((int(dir) + 1) % 4));

    // The coil: four half-turns along the axis.
    const int pw = std::max(1, RoundHalfEven(std::min(rest.Width(), rest.Height()) / 8.0));
    pen->SetWidth(pw);
    TRect coil = rest;
    const int len = vert ? rest.Height() : rest.Width();
    // An eighth comes off each end of the axis: a length of 80 gives a cut of 10 and leaves 60 for
    // the coil.
    const int cut = RoundHalfEven(len / 8.0);
    if (vert)
        InflateRect(coil, -pw, -cut);
    else
        InflateRect(coil, -cut, -pw);
    const int L = vert ? coil.Height() : coil.Width();
    c->Brush()->SetStyle(bsClear);
    for (int i = 0; i < 4; ++i) {
        // Both limits are taken from the full length, so neighbouring turns share an edge and
        // rounding does not add up: L = 60 gives 0, 15, 30, 45, 60.
        const int s0 = MulDiv(L, i, 4), s1 = MulDiv(L, i + 1, 4);
        if (vert)
            c->Arc(coil.Left, coil.Top + s0, coil.Right, coil.Top + s1, lead.Left, lead.Bottom, lead.Left,
                   lead.Top);
        else
            c->Arc(coil.Left + s0, coil.Top, coil.Left + s1, coil.Bottom, lead.Right, lead.Bottom, lead.Left,
                   lead.Bottom);
    }
    c->Brush()->SetStyle(bsSolid);

    if (FRegul) {
        TRect r = rest;
        if (vert)
            InflateRect(r, 0, -cut);
        else
            InflateRect(r, -cut, 0);
        pen->SetColor(FColor_ON);
        pen->SetWidth(std::max(1, RoundHalfEven(std::min(r.Width(), r.Height()) / 22.0)));
        PaintRegulArrow(c, r.Left, r.Top, r.Width(), r.Height(), vert);
    }
}

void registerDgk()
{
    registerEnum<TDgkType>(
        "TDgkType", {"ltDgkHorizontalRight", "ltDgkHorizontalLeft", "ltDgkVerticalDown", "ltDgkVerticalUp"});
    publishProperties<TDgk>([](TPublisher<TDgk> &p) {
        p.enumeration("Direction", &TDgk::Direction, [](TDgk *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TDgk::Shape, &TDgk::SetShape).storedAlways();
        p.boolean("Regul", &TDgk::Regul, &TDgk::SetRegul).defaultValue(0);
    });
    RegisterClass(TDgk::StaticClass());
}

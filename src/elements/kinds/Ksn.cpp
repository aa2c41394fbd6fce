/*
 * Paints the coupling capacitor: paintEarth draws the earth sign and returns the rectangle left
 * over, and paintSymbol fits the lead and the plates into that remainder. registerKsn publishes
 * the properties and registers the class.
 */
#include "elements/kinds/Ksn.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TKsn)

TKsn::TKsn(TComponent *AOwner) : TStationSymbol(AOwner)
{
    FMyTag = 115;
    FKindLabel = QStringLiteral("КСН");
}

void TKsn::Assign(const TPersistent *Source)
{
    TStationSymbol::Assign(Source);
    if (const auto *src = dynamic_cast<const TKsn *>(Source))
        assignShape(src->Shape());
}

void TKsn::paintSymbol(TVexCanvas *c, const TRect &R)
{
    const TDirection dir = primitiveDirection();
    const bool vert = vertical();
    const TRect rest = paintEarth(c, R);
    TPen *pen = c->Pen();
    SetBrushColor(c, FColor_ON);
    c->FillRect(StationLeadBar(rest, vert));
    TRect plates = rest;
    const int len = vert ? rest.Height() : rest.Width();
    // The plates keep the middle 6/16 of the axis: a length of 32 gives a cut of 10 at both ends,
    // which leaves 12 for the plates and a pen width of 4.
    const int cut = MulDiv(len, 5, 16);
    if (vert)
        InflateRect(plates, 0, -cut);
    else
        InflateRect(plates, -cut, 0);
    pen->SetWidth(MulDiv(vert ? plates.Height() : plates.Width(), 5, 16));
    SetBrushColor(c, Color());
    // The plates stand a quarter turn from the symbol; % 4 wraps direction value 3 to 0.
    c->Ski(plates, TDirection((int(dir) + 1) % 4));
}

void registerKsn()
{
    registerEnum<TKsnType>(
        "TKsnType", {"ltKsnHorizontalRight", "ltKsnHorizontalLeft", "ltKsnVerticalDown", "ltKsnVerticalUp"});
    publishProperties<TKsn>([](TPublisher<TKsn> &p) {
        p.enumeration("Direction", &TKsn::Direction, [](TKsn *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TKsn::Shape, &TKsn::SetShape).storedAlways();
    });
    RegisterClass(TKsn::StaticClass());
}

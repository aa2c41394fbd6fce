#pragma once

// The coupling capacitor ("КСН"): an earth symbol, a lead and capacitor plates.

#include "elements/kinds/StationSymbol.h"

enum TKsnType { ltKsnHorizontalRight, ltKsnHorizontalLeft, ltKsnVerticalDown, ltKsnVerticalUp };

class TKsn : public TStationSymbol
{
    VCL_DECLARE_CLASS(TKsn, TStationSymbol)
public:
    explicit TKsn(TComponent *AOwner);

    TKsnType Shape() const { return TKsnType(FShape); }
    void SetShape(TKsnType Value) { setStationShape(Value); }

    void Assign(const TPersistent *Source) override;

protected:
    void paintSymbol(TVexCanvas *c, const TRect &R) override;
};

void registerKsn();

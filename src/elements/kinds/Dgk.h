#pragma once

// The arc-suppression coil ("ДГК"): an earth symbol, a lead and a coil,
// optionally with the regulation arrow.

#include "elements/kinds/ShownValue.h"
#include "elements/kinds/StationSymbol.h"

enum TDgkType { ltDgkHorizontalRight, ltDgkHorizontalLeft, ltDgkVerticalDown, ltDgkVerticalUp };

class TDgk : public TStationSymbol
{
    VCL_DECLARE_CLASS(TDgk, TStationSymbol)
public:
    explicit TDgk(TComponent *AOwner);

    TDgkType Shape() const { return TDgkType(FShape); }
    void SetShape(TDgkType Value) { setStationShape(Value); }
    bool Regul() const { return FRegul; }
    void SetRegul(bool Value) { setShown(this, FRegul, Value); }

    void Assign(const TPersistent *Source) override;

protected:
    void paintSymbol(TVexCanvas *c, const TRect &R) override;
    bool FRegul = false;
};

void registerDgk();

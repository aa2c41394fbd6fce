#pragma once

// The earthing blade: an earth symbol at one end and a switching knife in the
// rest, which may be drawn turned (Negative) or as the regulating variant.

#include "elements/kinds/Off_Grnd.h"

class TShOff_Ground : public TOffGrndLive
{
    VCL_DECLARE_CLASS(TShOff_Ground, TOffGrndLive)
public:
    explicit TShOff_Ground(TComponent *AOwner);

    bool Negative() const { return FNegative; }
    void SetNegative(bool Value);
    bool Regul() const { return FRegul; }
    void SetRegul(bool Value);

    void Assign(const TPersistent *Source) override;
    void Paint() override;
    QString GetValueLabel(double AValue) override { return EarthValueLabel(AValue); }

protected:
    void mirrored() override { SetNegative(!FNegative); }

private:
    bool FNegative = false;
    bool FRegul = false;
};

void registerShOff_Grnd();

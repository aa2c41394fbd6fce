#pragma once

// The line-section mark: a filled triangle on the boundary of a line
// section, which may be a feeding point.

#include "elements/kinds/Bsk.h"

class TDivision : public TBsk
{
    VCL_DECLARE_CLASS(TDivision, TBsk)
public:
    explicit TDivision(TComponent *AOwner);

    // ---- published
    bool PowerPoint() const { return FPowerPoint; }
    void SetPowerPoint(bool Value);

    // ---- overrides (the quarter turns are the bank's)
    void Paint() override;

private:
    bool FPowerPoint = false;
};

// Registers TDivision with its published properties; call after registerBsk().
void registerDivision();

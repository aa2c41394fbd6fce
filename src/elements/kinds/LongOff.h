#pragma once

// The closer: a lead with a blade that lies on it when closed and stands out
// when open, and a hook at the contact end.

#include "elements/kinds/Off_Grnd.h"

class TLongOff : public TOffGrndLive
{
    VCL_DECLARE_CLASS(TLongOff, TOffGrndLive)
public:
    explicit TLongOff(TComponent *AOwner);
    void Paint() override;
    QString GetValueLabel(double AValue) override { return EarthValueLabel(AValue); }

protected:
    bool Mirrors() const override { return false; }
    int angleOf(TOffGrndShape Shape) const override;
};

void registerLongOff();

#pragma once

// The portable (stationary) earthing: an earth symbol in one half, a lead and
// a contact dot in the other.

#include "elements/kinds/Off_Grnd.h"

class TBus_On_Grnd : public TOffGrndLive
{
    VCL_DECLARE_CLASS(TBus_On_Grnd, TOffGrndLive)
public:
    explicit TBus_On_Grnd(TComponent *AOwner);
    void Paint() override;
    QString GetValueLabel(double AValue) override { return EarthValueLabel(AValue); }
};

void registerBus_On_Grnd();

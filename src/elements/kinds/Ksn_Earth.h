#pragma once

// The long ground: an earth symbol in one half and a lead in the other, with
// caption and state signs like the other switching elements.

#include "elements/kinds/Off_Grnd.h"

using TKsnEarthType = TOffGrndShape;

class TKsnEarth : public TOffGrndLive
{
    VCL_DECLARE_CLASS(TKsnEarth, TOffGrndLive)
public:
    explicit TKsnEarth(TComponent *AOwner);
    void Paint() override;
};

void registerKsn_Earth();

#pragma once

// The long ground: an earth symbol in one half and a lead in the other, with
// caption and state signs like the other switching elements.

#include "elements/kinds/Off_Grnd.h"

// Its own vocabulary in files; the order and drawing are the four-way kinds'.
enum TKsnEarthType {
    ltKsnEarthHorizontalRight,
    ltKsnEarthHorizontalLeft,
    ltKsnEarthVerticalDown,
    ltKsnEarthVerticalUp
};

class TKsnEarth : public TOffGrndLive
{
    VCL_DECLARE_CLASS(TKsnEarth, TOffGrndLive)
public:
    explicit TKsnEarth(TComponent *AOwner);
    TKsnEarthType KsnShape() const { return TKsnEarthType(Shape()); }
    void SetKsnShape(TKsnEarthType Value) { SetShape(TOffGrndShape(Value)); }
    void Paint() override;
};

void registerKsn_Earth();

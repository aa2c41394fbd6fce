#pragma once

// The banner as the dispatch system stores it: schemes hold their banners as
// TGISOn_Auto records. Its geographic point and map binding come with the
// map underlay; until then it is a banner like any other.

#include "elements/kinds/On_auto.h"

class TGISOn_Auto : public TOn_Auto
{
    VCL_DECLARE_CLASS(TGISOn_Auto, TOn_Auto)
public:
    explicit TGISOn_Auto(TComponent *AOwner) : TOn_Auto(AOwner) {}
};

// Registers TGISOn_Auto, and reads the TOn_Auto records that earlier builds
// of this program wrote as the same class, so they are written back under
// the stored name.
void registerGISOn_Auto();

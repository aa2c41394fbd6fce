#pragma once

// A valve of the district-heating network on the map: a bow-tie sign,
// filled whole when open or closed and half when half open.

#include "gis/GISCompLive.h"

class TGISValve : public TGISCompLive
{
    VCL_DECLARE_CLASS(TGISValve, TGISCompLive)
public:
    explicit TGISValve(TComponent *AOwner);

    void Assign(const TPersistent *Source) override;
    QString GetValueLabel(double AValue) override;
    void SetOwnValue(double Value) override;
    void GetStateColor(TColor &AColor) override;
    void DrawGISObject(TColor AColor) override;
    // The five points of the sign (P4 = P0); empty when the object has none.
    TAPoint SignOutline() const;
};

#pragma once

// A section of the district-heating pipe network on the map.

#include "gis/GISCompLive.h"

class TGISPipe : public TGISCompLive
{
    VCL_DECLARE_CLASS(TGISPipe, TGISCompLive)
public:
    explicit TGISPipe(TComponent *AOwner);

    // The value rounded half to even.
    TCommunState CommunState() const;
    void SetCommunState(TCommunState Value);
    QString GetValueLabel(double AValue) override;
    void GetStateColor(TColor &AColor) override;

protected:
    void CMHitTest(TMessage &Message) override;
    void WMSetColors(TMessage &Message) override;
};

void registerGISPipe();

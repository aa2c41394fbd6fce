#pragma once

// The heat chamber on the map: normal while every valve it holds is open.

#include "gis/GISComp.h"

enum TCameraState { csNorm, csNotNorm };

class TGISCamera : public TGISComp
{
    VCL_DECLARE_CLASS(TGISCamera, TGISComp)
public:
    explicit TGISCamera(TComponent *AOwner);

    TCameraState CameraState() const { return FCameraState; }
    QString ClassCaption() const override;
    void GetStateColor(TColor &AColor) override;
    void ChildsChanged() override { RefreshState(); }
    // Not normal while any valve among the children is other than open.
    void RefreshState();

protected:
    void WMSetColors(TMessage &Message) override;

private:
    TCameraState FCameraState = csNorm;
};

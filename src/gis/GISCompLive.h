/*
 * Declares an element that takes its value and state painting from TMyCompLive, but its canvas,
 * drawing position and visibility from the TGISBond it holds.
 */
#pragma once

// The live map-bound element: a telemetry value shown on its map object.

#include "gis/GISComp.h"

class TGISCompLive : public TMyCompLive, public IGISBound
{
    VCL_DECLARE_CLASS(TGISCompLive, TMyCompLive)
public:
    explicit TGISCompLive(TComponent *AOwner);
    ~TGISCompLive() override;

    TGISBond &Bond() override { return FBond; }
    const TGISBond &Bond() const { return FBond; }
    TMyComponent *Element() override { return this; }
    QString ClassCaption() const override;
    void SetBoundKindLabel(const QString &Value) override { FKindLabel = Value; }
    void GetStateColor(TColor &AColor) override;
    // The macro calls the handlers of the named base by qualified name, so an override in a
    // derived class is not reached this way.
    GIS_BOUND_MOUSE_FORWARDERS(TMyCompLive)

    void Assign(const TPersistent *Source) override;
    int MyKind() const override;
    TVexCanvas *DrawCanvas() override { return FBond.DrawCanvas(); }
    int GetDrawLeft() override { return FBond.DrawLeft(); }
    int GetDrawTop() override { return FBond.DrawTop(); }
    bool CanShow() override { return FBond.CanShow(); }
    void MyInvalidate() override;
    void Paint() override;

protected:
    void WMSetColors(TMessage &Message) override;

private:
    // Gets the element while it is still being built; the bond's constructor only stores the
    // pointer.
    TGISBond FBond{this};
};

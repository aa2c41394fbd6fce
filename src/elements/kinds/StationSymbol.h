#pragma once

// What the earthed symbols on a line end (КСН, ДГК, РВС) share: the four
// station shapes with their angles and directions, the construction
// defaults, and a Paint that draws the earth and leaves the rest of the
// picture to the kind.

#include "elements/kinds/Bsk.h"

class TStationSymbol : public TMyComponent
{
    VCL_DECLARE_CLASS(TStationSymbol, TMyComponent)
public:
    explicit TStationSymbol(TComponent *AOwner);

    int AngleRotate() const override;
    int ShapeValue() const override { return FShape; }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FShape)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyComponent::hvType;
    ThvType hvType(TShapeValue Value) const override;

protected:
    // One of the four station shapes (HorizontalRight .. VerticalUp).
    void setStationShape(int Value);
    // The shape of an element being copied, whose picture and bounds are
    // already the source's: they are not turned again.
    void assignShape(int Value);
    // The earth in the quarter of Body the primitives point to, with the
    // symbol's pen and the element's brush; returns the rest of Body.
    TRect paintEarth(TVexCanvas *c, const TRect &Body);
    // The kind's own picture in R (the picture at its drawing place);
    // caption, selection and anchor points follow.
    virtual void paintSymbol(TVexCanvas *c, const TRect &R);
    TDirection primitiveDirection() const { return StationPrimitiveDirection(FShape); }
    bool vertical() const { return TypeHV() == hvVertical; }

    int FShape = 2; // VerticalDown
};

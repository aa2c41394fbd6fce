#pragma once

// The capacitor bank ("БСК"): a triangle with a ski-shaped capacitor, turned
// four ways; also the base of the line-section mark.

#include "elements/model/MyComp.h"

enum TBskType { ltBskHorizontalRight, ltBskHorizontalLeft, ltBskVerticalDown, ltBskVerticalUp };

class TBsk : public TMyComponent
{
    VCL_DECLARE_CLASS(TBsk, TMyComponent)
public:
    explicit TBsk(TComponent *AOwner);

    // ---- published
    TBskType Shape() const { return FBsk; }
    void SetShape(TBskType Value);

    // ---- overrides
    int AngleRotate() const override;
    int ShapeValue() const override { return int(FBsk); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FBsk)); }
    using TMyComponent::hvType;
    ThvType hvType(TShapeValue Value) const override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    void MirrorLeftRight() override;
    void MirrorTopBottom() override;
    void Assign(const TPersistent *Source) override;
    void Paint() override;

    // The direction the symbol's primitives are drawn in for a shape.
    static TDirection PrimitiveDirection(TBskType Shape);

protected:
    TBskType FBsk = ltBskVerticalUp;
};

// Registers TBsk with its published properties; call after registerMyComp().
void registerBsk();

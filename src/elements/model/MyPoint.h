#pragma once

// The connection point: a small dot (on a line) or block (on a bus) placed
// where lines join, horizontal or vertical.

#include "elements/model/MyComp.h"

// H horizontal, V vertical; A on a line, B on a bus.
enum TMyPointType { ptHPointA, ptHPointB, ptVPointA, ptVPointB };

class TMyPoint : public TMyComponent
{
    VCL_DECLARE_CLASS(TMyPoint, TMyComponent)
public:
    explicit TMyPoint(TComponent *AOwner);

    // ---- published
    TMyPointType Shape() const { return FMyPoint; }
    void SetShape(TMyPointType Value);

    // ---- overrides
    int AngleRotate() const override;
    int ShapeValue() const override { return int(FMyPoint); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FMyPoint)); }
    using TMyComponent::hvType;
    ThvType hvType(TShapeValue Value) const override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    void Assign(const TPersistent *Source) override;
    void Paint() override;

private:
    TMyPointType FMyPoint = ptHPointB;
};

// Registers TMyPoint with its published properties; call after registerMyComp().
void registerMyPoint();

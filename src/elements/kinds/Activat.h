#pragma once

// The split reactor: a circle open between two points, each led in to the
// centre line and out to an edge; three connection points.

#include "elements/model/MyComp.h"

enum TActivatorType { atHT, atHB, atVL, atVR };

class TActivator : public TGenerator
{
    VCL_DECLARE_CLASS(TActivator, TGenerator)
public:
    explicit TActivator(TComponent *AOwner);

    TActivatorType Shape() const { return FActivator; }
    void SetShape(TActivatorType Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    int ShapeValue() const override { return int(FActivator); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FActivator)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TGenerator::hvType;
    ThvType hvType(TShapeValue Value) const override;
    TPoint GetAnchorPoint(int Index) override;

protected:
    TActivatorType FActivator = atHT;
};

void registerActivat();

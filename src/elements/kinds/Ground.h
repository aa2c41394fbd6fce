#pragma once

// The short ground: a bare earth symbol with a short lead, no caption and no
// state signs.

#include "elements/kinds/Off_Grnd.h"
#include "foundation/VexTypes.h"

enum TGroundType { ltVerticalDown, ltVerticalUp, ltHorizontalRight, ltHorizontalLeft };

class TGround : public TMyCompLive
{
    VCL_DECLARE_CLASS(TGround, TMyCompLive)
public:
    explicit TGround(TComponent *AOwner);

    TGroundType Shape() const { return FGround; }
    void SetShape(TGroundType Value);
    // The stored size: outside reading also the element's size; always the picture's.
    void SetGroundWidth(int Value);
    void SetGroundHeight(int Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    int ShapeValue() const override { return int(FGround); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FGround)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyCompLive::hvType;
    ThvType hvType(TShapeValue Value) const override;
    // One point, in the middle of the edge opposite the earth end.
    TPoint GetAnchorPoint(int Index) override;

    // The short ground's own priority (the live element's stays 0).
    int Priority = 120;

private:
    // The equivalent four-way shape.
    TOffGrndShape fourWay() const;

    TGroundType FGround = ltVerticalDown;
};

void registerGround();

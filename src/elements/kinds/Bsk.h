#pragma once

// The capacitor bank ("БСК"): a triangle with a ski-shaped capacitor, turned
// four ways; also the base of the line-section mark.

#include "elements/model/MyComp.h"

enum TBskType { ltBskHorizontalRight, ltBskHorizontalLeft, ltBskVerticalDown, ltBskVerticalUp };

// ---- What the single-ended station symbols share. Their four shapes run
// HorizontalRight, HorizontalLeft, VerticalDown, VerticalUp.

// The direction set with a shape (pp0, pp180, pp90, pp270).
TDirection StationShapeDirection(int Shape);
// The angle of a symbol on a line end (KSN, coil, arrester) by its shape.
int StationLineAngle(int Shape);
// The shape a Direction write selects.
int StationShapeFor(TDirection Value);
// Horizontal, vertical, or hvNo for a value outside the four.
ThvType StationHvType(int Shape);
// The direction the symbol's primitives point in (pp90, pp270, pp180, pp0).
TDirection StationPrimitiveDirection(int Shape);
// The shape a left-right or top-bottom mirror gives.
int StationMirrorLeftRight(int Shape);
int StationMirrorTopBottom(int Shape);
const TArOfStr &StationShapeNames();
// The quarter of R on the side the primitives point to (the earth part).
TRect StationGroundPart(const TRect &R, TDirection Primitive);
// R less its ground part.
TRect StationRestPart(const TRect &R, TDirection Primitive);
// R shrunk across the axis by 7/16 of its cross size on each side (kept at
// least one pixel wide): the lead through a station symbol.
TRect StationLeadBar(const TRect &R, bool Vertical);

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

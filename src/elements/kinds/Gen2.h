#pragma once

// The reactor: a circle open on one quarter with a lead through its centre,
// in eight orientations; and the symbol square the reactors share.

#include "elements/model/MyComp.h"

enum TGen2Type { gtVRT, gtVRB, gtVLT, gtVLB, gtHRT, gtHRB, gtHLT, gtHLB };

// The square a reactor symbol is drawn in (canvas coordinates), after the
// background circle: over the shrunk picture (WholeCircle) or the square.
struct TReactorSquare {
    int x0 = 0, y0 = 0, c = 0; // top left and side
    int cx = 0, cy = 0;        // centre
    TPoint top() const { return {cx, y0}; }
    TPoint bottom() const { return {cx, y0 + c}; }
    TPoint left() const { return {x0, cy}; }
    TPoint right() const { return {x0 + c, cy}; }
    TPoint centre() const { return {cx, cy}; }
};
TReactorSquare PaintReactorBase(TMyCompLive *E, TVexCanvas *C, bool WholeCircle);

class TGen2 : public TGenerator
{
    VCL_DECLARE_CLASS(TGen2, TGenerator)
public:
    explicit TGen2(TComponent *AOwner);

    TGen2Type Shape() const { return FGen2; }
    void SetShape(TGen2Type Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    int ShapeValue() const override { return int(FGen2); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FGen2)); }
    void Paint() override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TGenerator::hvType;
    ThvType hvType(TShapeValue Value) const override;

protected:
    TGen2Type FGen2 = gtVRT;
};

void registerGen2();

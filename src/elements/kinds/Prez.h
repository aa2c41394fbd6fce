/*
 * Declares an element whose only own state is FPrez; its axis, angle and shape number are computed
 * from that field on each call.
 */
#pragma once

// The fuse: a passive chain element drawn as an outlined rectangle with leads.

#include "elements/kinds/Live.h"

// Numbered the other way round from TOn_KnifeType: here 0 is horizontal and 1 vertical. The cases
// of hvType and the test in SetShapeValue depend on these numbers.
enum TPrezType { ltPrezHorizontal, ltPrezVertical };

class TPrez : public TMyComponent
{
    VCL_DECLARE_CLASS(TPrez, TMyComponent)
public:
    explicit TPrez(TComponent *AOwner);

    TPrezType Shape() const { return FPrez; }
    void SetShape(TPrezType Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override { return FPrez == ltPrezHorizontal ? 0 : 1; }
    int ShapeValue() const override { return int(FPrez); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FPrez)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyComponent::hvType;
    ThvType hvType(TShapeValue Value) const override;

private:
    TPrezType FPrez = ltPrezVertical;
};

void registerPrez();

#pragma once

// The arc-suppression coil ("ДГК"): an earth symbol, a lead and a coil,
// optionally with the regulation arrow.

#include "elements/model/MyComp.h"

enum TDgkType { ltDgkHorizontalRight, ltDgkHorizontalLeft, ltDgkVerticalDown, ltDgkVerticalUp };

class TDgk : public TMyComponent
{
    VCL_DECLARE_CLASS(TDgk, TMyComponent)
public:
    explicit TDgk(TComponent *AOwner);

    TDgkType Shape() const { return FDgk; }
    void SetShape(TDgkType Value);
    bool Regul() const { return FRegul; }
    void SetRegul(bool Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    int ShapeValue() const override { return int(FDgk); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FDgk)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyComponent::hvType;
    ThvType hvType(TShapeValue Value) const override;

protected:
    bool FRegul = false;
    TDgkType FDgk = ltDgkVerticalDown;
};

void registerDgk();

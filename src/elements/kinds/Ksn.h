#pragma once

// The coupling capacitor ("КСН"): an earth symbol, a lead and capacitor plates.

#include "elements/model/MyComp.h"

enum TKsnType { ltKsnHorizontalRight, ltKsnHorizontalLeft, ltKsnVerticalDown, ltKsnVerticalUp };

class TKsn : public TMyComponent
{
    VCL_DECLARE_CLASS(TKsn, TMyComponent)
public:
    explicit TKsn(TComponent *AOwner);

    TKsnType Shape() const { return FKsn; }
    void SetShape(TKsnType Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    int ShapeValue() const override { return int(FKsn); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FKsn)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyComponent::hvType;
    ThvType hvType(TShapeValue Value) const override;

protected:
    TKsnType FKsn = ltKsnVerticalDown;
};

void registerKsn();

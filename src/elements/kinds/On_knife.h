/*
 * Declares an element whose own state is one orientation and two picture sizes. Shape number,
 * angle and axis are all computed from FOn_Knife, so they cannot disagree.
 */
#pragma once

// The opening blades: a static bevelled picture of two blades; only the body
// colour shows the state.

#include "elements/kinds/Live.h"

// The numbers matter: they are cast to int for the shape value and the angle, and SetShapeValue
// casts back, so vertical must stay 0 and horizontal 1.
enum TOn_KnifeType { ltVertical, ltHorizontal };

class TOn_Knife : public TMyCompLive
{
    VCL_DECLARE_CLASS(TOn_Knife, TMyCompLive)
public:
    explicit TOn_Knife(TComponent *AOwner);

    TOn_KnifeType Shape() const { return FOn_Knife; }
    void SetShape(TOn_KnifeType Value);
    int BorderN() const { return FBorderN; }
    void SetBorderN(int Value);
    int WidthLen() const { return FWidthLen; }
    void SetWidthLen(int Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override { return int(FOn_Knife); }
    int ShapeValue() const override { return int(FOn_Knife); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FOn_Knife)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyCompLive::hvType;
    ThvType hvType(TShapeValue Value) const override { return TwoWayHvType(Value); }
    QString GetValueLabel(double AValue) override;

private:
    TOn_KnifeType FOn_Knife = ltVertical;
    int FBorderN = 0;
    // 0 means automatic: Paint then takes a seventh of the length.
    int FWidthLen = 0;
};

void registerOn_knife();

/*
 * Declares a live element that derives its axis, rotation and shape number from one stored
 * two-value shape, so these answers can't drift apart.
 */
#pragma once

// The disconnector: a knife across a band, closed along the axis.

#include "elements/kinds/Live.h"

// The numeric values matter: they serve as the shape number, the rotation and the index for the
// two-way helpers, so the order must stay.
enum TOff_KnifeType { ltOff_KnifeVertical, ltOff_KnifeHorizontal };

class TOff_Knife : public TMyCompLive
{
    VCL_DECLARE_CLASS(TOff_Knife, TMyCompLive)
public:
    explicit TOff_Knife(TComponent *AOwner);

    TOff_KnifeType Shape() const { return FOff_Knife; }
    void SetShape(TOff_KnifeType Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override { return int(FOff_Knife); }
    int ShapeValue() const override { return int(FOff_Knife); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FOff_Knife)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    // Drawn closed at exactly 1 only: the label says so too.
    QString GetValueLabel(double AValue) override { return ExactValueLabel(AValue); }
    using TMyCompLive::hvType;
    ThvType hvType(TShapeValue Value) const override { return TwoWayHvType(Value); }

private:
    // The constructor pairs this shape with direction pp0; change both together.
    TOff_KnifeType FOff_Knife = ltOff_KnifeHorizontal;
};

void registerOff_knf();

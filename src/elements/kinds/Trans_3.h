#pragma once

// The three-winding power transformer: three circles, the centred one and two
// side by side, each in the colour of its voltage level.

#include "elements/kinds/Trans_2.h"

enum TTrans_3Type {
    ltTrans_3HorizontalUp,
    ltTrans_3VerticalRight,
    ltTrans_3VerticalLeft,
    ltTrans_3HorizontalDown
};

class TTrans_3 : public TTrans_2
{
    VCL_DECLARE_CLASS(TTrans_3, TTrans_2)
public:
    explicit TTrans_3(TComponent *AOwner);

    TTrans_3Type Shape() const { return FTrans_3; }
    void SetShape(TTrans_3Type Value);
    int Voltage3() const { return FVoltage3; }
    void SetVoltage3(int Value) { FVoltage3 = Value; }
    // The box of winding 1, 2 or 3 in element coordinates, empty for any other.
    TRect WindingPctRect(int WindingNo) const;

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    int ShapeValue() const override { return int(FTrans_3); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FTrans_3)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    void MirrorLeftRight() override;
    void MirrorTopBottom() override;
    using TTrans_2::hvType;
    ThvType hvType(TShapeValue Value) const override;
    // Points 0 and 1 as the two-winding transformer's; point 2 at the outer
    // edge of the centred winding.
    TPoint GetAnchorPoint(int Index) override;

private:
    struct TWindings {
        TRect Box[3];
        int CentredWinding;  // 0-based
        int OutlineOrder[3]; // 0-based
    };
    // The winding boxes for a picture at (X0, Y0).
    TWindings windings(int X0, int Y0) const;

    TTrans_3Type FTrans_3 = ltTrans_3HorizontalUp;
};

void registerTrans_3();

#pragma once

// The two-winding power transformer: two outlined circles, each in the colour
// of its voltage level, with an optional arc beside one winding and a
// regulation arrow.

#include "elements/model/MyComp.h"

enum TTrans_2Type { ltTrans_2Vertical, ltTrans_2Horizontal };
enum TDugaAll { duNone, duOne, duSecond };

class TTrans_2 : public TMyComponent
{
    VCL_DECLARE_CLASS(TTrans_2, TMyComponent)
public:
    explicit TTrans_2(TComponent *AOwner);

    TTrans_2Type Shape() const { return FTrans_2; }
    void SetShape(TTrans_2Type Value);
    bool Regul() const { return FRegul; }
    void SetRegul(bool Value);
    // Older schemes: True means an arc beside winding 1 (never written back).
    bool Duga() const { return FDuga; }
    void SetDuga(bool Value);
    TDugaAll DugaAll() const { return FDugaAll; }
    void SetDugaAll(TDugaAll Value);
    int Voltage2() const { return FVoltage2; }
    void SetVoltage2(int Value) { FVoltage2 = Value; }

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override { return FTrans_2 == ltTrans_2Horizontal ? 1 : 0; }
    int ShapeValue() const override { return int(FTrans_2); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FTrans_2)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    void MirrorLeftRight() override;
    void MirrorTopBottom() override;
    using TMyComponent::hvType;
    ThvType hvType(TShapeValue Value) const override;
    TPoint GetAnchorPoint(int Index) override;

protected:
    void WMSetColors(TMessage &Message) override;
    void swapWindings();

    TTrans_2Type FTrans_2 = ltTrans_2Vertical;
    TDugaAll FDugaAll = duNone;
    bool FRegul = false;
    bool FDuga = false;
    bool Update_Duga = false;
};

// The regulation arrow: a diagonal of the box (x, y, w, h) from its lower left
// to its upper right corner with two barbs there, in the current pen. The
// barb fractions of a vertical winding pair (19/22, 3/37, 21/22, 4/37) or of
// a horizontal one (32/37, 1/22, 34/37, 4/22).
void PaintRegulArrow(TCanvas *C, int x, int y, int w, int h, bool VerticalFractions);

void registerTrans_2();

#pragma once

// The regulating transformer ("ЛРТ"): one winding circle with an arc on one
// of its four sides and an optional regulation arrow.

#include "elements/model/MyComp.h"

enum TDugaOrient { duUp, duDown, duLeft, duRight };
enum TRegulOrient { reNone, reRightUp, reLeftUp };

class TTrans_LR : public TMyComponent
{
    VCL_DECLARE_CLASS(TTrans_LR, TMyComponent)
public:
    explicit TTrans_LR(TComponent *AOwner);

    TDugaOrient DugaOrient() const { return FDugaOrient; }
    void SetDugaOrient(TDugaOrient Value);
    bool DugaNegative() const { return FDugaNegative; }
    void SetDugaNegative(bool Value);
    TRegulOrient RegulOrient() const { return FRegulOrient; }
    void SetRegulOrient(TRegulOrient Value);
    int Voltage2() const { return FVoltage2; }
    void SetVoltage2(int Value) { FVoltage2 = Value; }

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    void Paint() override;

protected:
    void WMSetColors(TMessage &Message) override;

    TDugaOrient FDugaOrient = duUp;
    bool FDugaNegative = false;
    bool Update_Duga = false;
    TRegulOrient FRegulOrient = reNone;
};

void registerTrans_LR();

#pragma once

// The live valve: a bow-tie body coloured by the valve's state (closed,
// open, intermediate), with ten valve types that add a stem, an actuator, a
// spring, a ball, a disc, a throttle frame or a regulator diaphragm.

#include "elements/model/MyComp.h"

enum TGateShape { ltGateHorizontal, ltGateVertical };
enum TGateType {
    gtVentil,
    gtGate,
    gtGateE,
    gtBackValve,
    gtCtrlValve,
    gtSafetyValve,
    gtBallValve,
    gtDiscValve,
    gtThrottle,
    gtPressCtrl
};

class TGate : public TMyCompLive
{
    VCL_DECLARE_CLASS(TGate, TMyCompLive)
public:
    explicit TGate(TComponent *AOwner);

    TGateShape Shape() const { return FGateShape; }
    void SetShape(TGateShape Value);
    TGateType GateType() const { return FGateType; }
    void SetGateType(TGateType Value);
    bool Negative() const { return FNegative; }
    void SetNegative(bool Value);

    // Types whose picture has room for an actuator.
    static bool InActuatorGroup(TGateType Type);
    static QString TypeCaption(TGateType Type);
    // The body colour for the present value.
    TColor StateColor() const;

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override { return int(FGateShape); }
    int MyKind() const override;
    int ShapeValue() const override { return int(FGateShape); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FGateShape)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyCompLive::hvType;
    ThvType hvType(TShapeValue Value) const override;
    QString GetValueLabel(double AValue) override;
    void Dispatch(TMessage &Message) override;

protected:
    void WMSetColors(TMessage &Message) override;
    void paintTypeAdditions(TVexCanvas *c, TColor s);

    TGateShape FGateShape = ltGateHorizontal;
    TGateType FGateType = gtVentil;
    int FBorderN = 1;
    bool FNegative = false;
};

void registerGate();

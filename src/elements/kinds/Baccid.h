#pragma once

// The round alarm lamps: the graphic alarm with a two-ring bevel, and the
// signal alarm that also works as a push button and shows hand entry in a
// colour of its own.

#include "elements/kinds/Live.h"
#include "elements/kinds/ShownValue.h"

class TBAccid : public TMyCompLive
{
    VCL_DECLARE_CLASS(TBAccid, TMyCompLive)
public:
    explicit TBAccid(TComponent *AOwner);

    int NColor4() const { return FNColor4; }
    void SetNColor4(int Value) { FNColor4 = Value; }
    int BorderN() const { return FBorderN; }
    void SetBorderN(int Value) { setShown(this, FBorderN, Value); }
    TColor Bord1Color() const { return FBord1Color; }
    void SetBord1Color(TColor Value) { setShown(this, FBord1Color, Value); }
    TColor Bord2Color() const { return FBord2Color; }
    void SetBord2Color(TColor Value) { setShown(this, FBord2Color, Value); }
    TColor Bord3Color() const { return FBord3Color; }
    void SetBord3Color(TColor Value) { setShown(this, FBord3Color, Value); }
    TColor Bord4Color() const { return FBord4Color; }
    void SetBord4Color(TColor Value) { setShown(this, FBord4Color, Value); }

    void Paint() override;
    QString GetValueLabel(double AValue) override;
    void Dispatch(TMessage &Message) override;

    // Rings drawn at most: a wider border is drawn with this many.
    static constexpr int MaxBorder = 64;

protected:
    void WMSetColors(TMessage &Message) override;
    // The two bevel rings (outer upper-left always Bord1Color) and the lamp in C.
    void paintLamp(TColor OuterLowerRight, TColor InnerUpperLeft, TColor InnerLowerRight, TColor C);

    int FBorderN = 1;
    int FNColor4 = 0;
    TColor FBord1Color = clWhite, FBord2Color = clGray, FBord3Color = clSilver, FBord4Color = TColor(0);
};

class TSSAccid : public TBAccid
{
    VCL_DECLARE_CLASS(TSSAccid, TBAccid)
public:
    explicit TSSAccid(TComponent *AOwner);

    int NColor6() const { return FNColor6; }
    void SetNColor6(int Value);
    TColor Color_Ctrl() const { return FColor_Ctrl; }
    TButtonState State() const { return FState; }
    const QString &OnClickName() const { return FOnClickName; }
    void SetOnClickName(const QString &Value) { FOnClickName = Value; }

    void Assign(const TPersistent *Source) override;
    void Paint() override;

protected:
    void WMSetColors(TMessage &Message) override;
    void Click() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    bool FDragging = false;
    int FNColor6 = 0;
    TButtonState FState = bsUp;
    TColor FColor_Ctrl = clYellow;
    QString FOnClickName;
};

void registerBaccid();

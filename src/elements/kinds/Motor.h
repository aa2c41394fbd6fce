#pragma once

// The live figure: a circle, square, rhombus, pair of skis or "Pi" figure in
// the colour of its state, with an optional raised ring, a jumper bar that
// turns with the state and a triangle; as an apparatus a ready-made live
// switch or pump.

#include "elements/model/MyComp.h"

enum TAddlFigure { afNone, afTriangle };
enum TApparatus { apUndefine, apSwitch, apPump };
enum TJumperType { jtNone, jtInside, jtOutside };
enum TMotorShape { mshCircle, mshSquare, mshRhombus, mshSki, mshPiFigure };

class TMotor : public TMyCompLiveNew
{
    VCL_DECLARE_CLASS(TMotor, TMyCompLiveNew)
public:
    explicit TMotor(TComponent *AOwner);

    TAddlFigure AddlFigure() const { return FAddlFigure; }
    void SetAddlFigure(TAddlFigure Value);
    TApparatus Apparatus() const { return FApparatus; }
    void SetApparatus(TApparatus Value);
    TJumperType Jumper() const { return FJumper; }
    void SetJumper(TJumperType Value);
    TMotorShape Shape() const { return FMotorShape; }
    void SetShape(TMotorShape Value);
    int PenWidth() const { return FPenWidth; }
    void SetPenWidth(int Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    int MyKind() const override;
    void Paint() override;
    void MirrorLeftRight() override;
    void MirrorTopBottom() override;
    TPoint GetAnchorPoint(int Index) override;
    QString GetValueLabel(double AValue) override;
    void Dispatch(TMessage &Message) override;

    // Ring colours of the raised border, as the last paint computed them.
    TColor BordColor(int Ring) const;
    // The kind caption for the present apparatus and shape.
    QString CaptionByKind() const;

protected:
    void WMSetColors(TMessage &Message) override;
    // Kind flags and caption that follow the shape.
    void shapeChanged();
    void paintPi(TVexCanvas *c, const TRect &r, int pw);

    TAddlFigure FAddlFigure = afNone;
    TApparatus FApparatus = apUndefine;
    TColor FBord1Color = clBlack, FBord2Color = clBlack, FBord3Color = clBlack, FBord4Color = clBlack;
    TJumperType FJumper = jtNone;
    TMotorShape FMotorShape = mshCircle;
    std::uint16_t FPenWidth = 1;
};

void registerMotor();

#pragma once

// The multi-pole switch: a common pole and numbered poles; the value is the
// number of the connected pole, shown by an arm from the common pole.

#include "elements/kinds/Live.h"

class TMultiSwitch : public TMyCompLiveNew
{
    VCL_DECLARE_CLASS(TMultiSwitch, TMyCompLiveNew)
public:
    explicit TMultiSwitch(TComponent *AOwner);

    // More poles than this are not drawn on a scheme: a larger stored count is cut.
    static constexpr int MaxPoleCount = 256;

    int MarginBottom() const { return FMarginBottom; }
    void SetMarginBottom(int Value) { setInt(FMarginBottom, Value); }
    int MarginLeft() const { return FMarginLeft; }
    void SetMarginLeft(int Value) { setInt(FMarginLeft, Value); }
    int MarginRight() const { return FMarginRight; }
    void SetMarginRight(int Value) { setInt(FMarginRight, Value); }
    int MarginTop() const { return FMarginTop; }
    void SetMarginTop(int Value) { setInt(FMarginTop, Value); }
    int PoleCount() const { return FPoleCount; }
    void SetPoleCount(int Value);
    int PoleDiameter() const { return FPoleDiameter; }
    void SetPoleDiameter(int Value) { setInt(FPoleDiameter, Value); }
    int PoleOff() const { return FPoleOff; }
    void SetPoleOff(int Value) { setInt(FPoleOff, Value); }
    QString PoleOrder() const;
    // Takes the text only when it lists every pole number once.
    void SetPoleOrder(const QString &Value);
    bool Regul() const { return FRegul; }
    void SetRegul(bool Value);
    // Pole number shown at a position (1-based) and position of a pole number.
    int PoleNum(int Position) const { return FPoleNums.at(Position); }
    int PoleIndex(int Pole) const { return FPoleIndexes.at(Pole); }

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    void Paint() override;
    TPoint GetAnchorPoint(int Index) override;
    QString GetValueLabel(double AValue) override;
    TOffOnState OffOnState() override;

    // The circle of a pole number (0: the common pole) in element coordinates.
    TRect PolePctRect(int PoleNum);
    // The connected pole number, 0 when the value connects none.
    int ConnectedPole() const;
    // The circles' corners (common pole, then each position) and the arm's
    // two ends, in element coordinates at the current zoom.
    TArrOfPoint PolePoints();

private:
    void setInt(int &Field, int Value);
    int zoom(int v) const;

    int FMarginBottom = 0, FMarginLeft = 0, FMarginRight = 0, FMarginTop = 0;
    int FPoleCount = 3;
    int FPoleDiameter = 4;
    std::vector<int> FPoleIndexes, FPoleNums;
    int FPoleOff = 0;
    bool FRegul = false;
};

void registerMultiSwitch();

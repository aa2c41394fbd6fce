#pragma once

// The text alarm: a framed letter or word that turns to white on red while
// its alarm signal is active.

#include "elements/kinds/Current.h"

class TSAccid : public TAllCurrent
{
    VCL_DECLARE_CLASS(TSAccid, TAllCurrent)
public:
    explicit TSAccid(TComponent *AOwner);

    void Assign(const TPersistent *Source) override;
    void Paint() override;
    void CalcTextRect(const TTxtParam &Param, TRect &R) override;
    QString GetValueLabel(double AValue) override;

protected:
    TColor boxColor() const override { return OwnValue() == 0 ? Color() : Color_ON(); }
};

// The value texts of the alarm kinds: "Нет" for a quiet signal, "Актив." for
// an active one, "Неизв." for any other value; a value the drawing shows as
// active is never called quiet.
QString AlarmValueLabel(double AValue);

void registerSaccid();

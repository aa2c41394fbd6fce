#pragma once

// The live tank: a bevelled box filled from below in the ON colour up to the
// level the value reaches between Min and Max, with the value printed in the
// middle so that it reads over both the filled and the empty part.

#include "elements/model/MyComp.h"

// Message a parent sends when its inner value-text font changes (non-zero
// WParam: the new font in LParam).
constexpr unsigned WM_PARENTFONTIN = WM_USER + 106;

class TBochka : public TMyCompLive
{
    VCL_DECLARE_CLASS(TBochka, TMyCompLive)
public:
    explicit TBochka(TComponent *AOwner);
    ~TBochka() override;

    TFont *FontIn() const { return FFontIn.get(); }
    void SetFontIn(const TFont *Value);
    bool ParentFontIn() const { return FParentFontIn; }
    void SetParentFontIn(bool Value);
    double Min() const { return FMin; }
    void SetMin(double Value);
    double Max() const { return FMax; }
    void SetMax(double Value);
    const QString &VFormat() const { return FVFormat; }
    void SetVFormat(const QString &Value);

    static const QString DefaultVFormat;
    // The value as the tank prints it.
    QString ValueText() const;
    // Filled rows of an inner area h rows high.
    int LevelRows(int h) const;

    void Assign(const TPersistent *Source) override;
    void Paint() override;
    void RestoreInitValues(TPoint Offs) override;
    void SaveInitValues(TPoint Offs) override;
    QString GetValueLabel(double AValue) override;
    void ChangeScale(int M, int D) override;
    void Loaded() override;
    void Dispatch(TMessage &Message) override;

    // The inner rectangle of the last paint.
    int l = 0, t = 0, r = 0, b = 0;

protected:
    void fontInChanged();

    int FBorderN = 1;
    double FMin = 0;
    double FMax = 10;
    TAlignPosition FShapeAlignPosition = apHorizontal;
    TFontAt100 FInitFontIn;
    QString FVFormat;
    std::unique_ptr<TFont> FFontIn;
    bool FParentFontIn = true;
    bool FFontInQuiet = false;
};

void registerBochka();

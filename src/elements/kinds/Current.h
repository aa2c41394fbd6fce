#pragma once

// Live elements that show text instead of a symbol: the framed text box
// (TAllCurrent) whose size follows its text, the current value (TCurrent)
// with its seven display modes and limit alarms, also the label of a
// substation bus in its text mode, and TBochkaNew, kept for old schemes.

#include "elements/kinds/Live.h"

#include <memory>

enum TShowVal { acNorm, acProc, acNom, acText, acBinary, acHex, acDT };

class TAllCurrent : public TMyCompLive
{
    VCL_DECLARE_CLASS(TAllCurrent, TMyCompLive)
public:
    explicit TAllCurrent(TComponent *AOwner);
    ~TAllCurrent() override;

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TBevelShape BVShape() const { return FBVShape; }
    void SetBVShape(TBevelShape Value);
    TBevelStyle BVStyle() const { return FBVStyle; }
    void SetBVStyle(TBevelStyle Value);
    TFont *FontIn() const { return FFontIn.get(); }
    void SetFontIn(const TFont *Value);
    int FrameSize() const { return FFrameSize; }
    void SetFrameSize(int Value);
    bool ParentFontIn() const { return FParentFontIn; }
    void SetParentFontIn(bool Value);
    TAlignment ShapeAlignment() const { return FShapeAlignment; }
    void SetShapeAlignment(TAlignment Value);
    TAlignPosition ShapeAlignPosition() const { return FShapeAlignPosition; }
    void SetShapeAlignPosition(TAlignPosition Value);
    TTextLayout ShapeLayout() const { return FShapeLayout; }
    void SetShapeLayout(TTextLayout Value);
    bool Change_Color() const { return FChange_Color; }
    void SetChange_Color(bool Value);
    // The control's own text (the text alarm's); when set it is the text shown.
    const QString &Caption() const { return FControlText; }
    void SetCaption(const QString &Value);
    // The text shown.
    const QString &ShownText() const { return FCaption_; }
    int PictTextCnt = 0;

    int ShapeValue() const override { return int(FShapeAlignPosition); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FShapeAlignPosition)); }
    using TMyCompLive::hvType;
    ThvType hvType(TShapeValue Value) const override { return Value == 1 ? hvVertical : hvHorizontal; }
    void Assign(const TPersistent *Source) override;
    void Loaded() override;
    void SetParent(TWinControl *Value) override;
    void Paint() override;
    void RestoreInitValues(TPoint Offs) override;
    void SaveInitValues(TPoint Offs) override;
    void ChangeScale(int M, int D) override;
    void CalcTextRect(const TTxtParam &Param, TRect &R) override;
    bool LaysOutItself() const override { return true; }
    void Dispatch(TMessage &Message) override;

    // Lays the element out for its text; true when the bounds changed.
    bool TextChanged();

protected:
    void WMSetColors(TMessage &Message) override;
    // Colour of the box and of the text background while opaque.
    virtual TColor boxColor() const { return Color(); }
    // The text colour; the base takes FontIn's (or the on/off colour).
    virtual TColor textColor() const;
    // The parent box's inner font arrived (or the element's own font when none).
    void takeParentFontIn(const TFont *Font);
    bool creating() const { return FCreating; }

    int FFrameSize = 0;
    TAlignment FShapeAlignment = taCenter;
    TAlignPosition FShapeAlignPosition = apHorizontal;
    TTextLayout FShapeLayout = tlCenter;
    TBevelShape FBVShape = bsSpacer;
    TBevelStyle FBVStyle = bsRaised;
    TFontAt100 FInitFontIn;
    bool FChange_Color = false;
    bool FParentFontIn = true;
    bool FAutoSize = true;
    QString FCaption_;
    QString FControlText;
    std::unique_ptr<TFont> FFontIn;
    bool FCreating = true;
    bool FTakingParentFont = false;
};

class TCurrent : public TAllCurrent
{
    VCL_DECLARE_CLASS(TCurrent, TAllCurrent)
public:
    explicit TCurrent(TComponent *AOwner);

    static QString DefaultFormat() { return QStringLiteral(" 0.##;-0.##"); }

    const QString &VFormat() const { return FVFormat; }
    void SetVFormat(const QString &Value);
    const QString &LimitRange() const { return FLimitRange; }
    void SetLimitRange(const QString &Value) { FLimitRange = Value; }
    TShowVal ShowPPP() const { return FShowPPP; }
    void SetShowPPP(TShowVal Value);
    double Min() const { return FMin; }
    void SetMin(double v) { FMin = v; }
    double Max() const { return FMax; }
    void SetMax(double v) { FMax = v; }
    double LMin() const { return FLMin; }
    void SetLMin(double v) { FLMin = v; }
    double HMax() const { return FHMax; }
    void SetHMax(double v) { FHMax = v; }

    // The text a value is shown as in a mode with a format; a format the
    // interpreter cannot use throws EConvertError.
    static QString RenderValue(TShowVal Mode, const QString &Format, double Value, double DT, double Min,
                               double Max);

    int AngleRotate() const override { return 0; }
    int MyKind() const override { return FShowPPP == acText ? 25 : 440; }
    void SetOwnValue(double Value) override;
    void RefreshState(bool WithInvalidate) override;
    bool RepaintsByInvalidate() const override;
    QString GetValueLabel(double AValue) override;
    void Assign(const TPersistent *Source) override;
    void ReadState(TReader *Reader) override;
    void Dispatch(TMessage &Message) override;

protected:
    TColor boxColor() const override { return FShowPPP == acText ? Color_ON() : Color(); }
    // The shown text of a value; a stored format that cannot be used shows the bare number.
    QString render(double Value) const;

    QString FVFormat;
    QString FLimitRange;
    TShowVal FShowPPP = acNorm;
    double FMin = 0, FMax = 10, FLMin = -1, FHMax = 11;
};

class TBochkaNew : public TCurrent
{
    VCL_DECLARE_CLASS(TBochkaNew, TCurrent)
public:
    explicit TBochkaNew(TComponent *AOwner);
};

void registerCurrent();

#pragma once

// Caption elements: the text base that measures and writes a caption of one
// or more lines (horizontal or turned upwards, extra line spacing, zoomed
// font), and the text label.

#include "elements/model/MyControl.h"

class TvexTextAll : public TMyControl
{
    VCL_DECLARE_CLASS(TvexTextAll, TMyControl)
public:
    explicit TvexTextAll(TComponent *AOwner);

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    int StringDistance() const { return FStringDistance; }
    void SetStringDistance(int Value);
    TAlignPosition ShapeAlignPosition() const { return FShapeAlignPosition; }
    void SetShapeAlignPosition(TAlignPosition Value);
    int PictTextCnt() const { return FPictTextCnt; }
    int InternalLeading_() const { return FInternalLeading; }
    int Underlined_() const { return FUnderlined; }
    int InitFontSize() const { return FInitFont.Size; }

    // The text measured: the caption.
    virtual QString GetDrawText() const { return FCaption; }
    int AngleRotate() const override { return int(FShapeAlignPosition); }
    void Assign(const TPersistent *Source) override;
    bool AdjustBounds() override;
    void ChangeScale(int M, int D) override;
    void SaveInitValues(TPoint Offs) override;
    void RestoreInitValues(TPoint Offs) override;
    // Lays out and writes the caption in txtRect (the canvas font already set).
    void Paint_(TCanvas *Canvas, TRect txtRect);

    // The size AdjustBounds gives for the current caption and font, before
    // a vertical caption swaps it.
    TSize MeasureCaption();

protected:
    void FontChanged() override;
    void WMPaint(TMessage &Message) override;
    void readFontMetrics(const TFont *Font);

private:
    QString FCaption;
    bool FAutoSize = true;
    TFontAt100 FInitFont;
    TAlignPosition FShapeAlignPosition = apHorizontal;
    int FInternalLeading = 0;
    int FUnderlined = 0;
    int FStringDistance = 0;
    int FPictTextCnt = 0;
    bool FCreating = true;
    friend class TvexText;
    friend class TvexButtonAll;
    friend class TvexButton;
    friend class TvexInstr;
};

class TvexText : public TvexTextAll
{
    VCL_DECLARE_CLASS(TvexText, TvexTextAll)
public:
    explicit TvexText(TComponent *AOwner);
    void Paint() override;
};

// Line breaks of a caption ("|", CR LF, CR or LF) as CR LF.
QString CaptionWithCrLf(const QString &Caption);

void registervexText();

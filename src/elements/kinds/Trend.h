/*
 * Declares a chart element whose settings sit in private fields behind getters and setters, next
 * to the sample storage, the bitmap and the timer that the object owns. CurentValue, MinVal and
 * MaxVal are plain public members instead, so writing them triggers nothing by itself. A further
 * group of getters exposes layout and sampling state for reading from outside. The settings dialog
 * is reached through the static OpenSettings hook, which keeps this header free of any dialog
 * type; the hook has to be installed before a trend can open its settings.
 */
#pragma once

// The live trend: a scrolling chart of the element's own value against time
// with a value scale, a time scale, a title, an information panel and a
// settings box that opens the settings dialog. Each tick of its own timer
// takes one sample; samples faster than one pixel of time are averaged.

#include "elements/model/MyComp.h"
#include "platform/vcl/SetOf.h"

#include <memory>
#include <vector>

class QTimer;

// The parts of the chart that can be shown or hidden independently. They are combined in a
// TTrendTypeSet, where a part missing from the set is switched off; the dialog builds the set from
// empty, one check box per part.
enum TTrendType { V_Top, V_Left, V_Bottom, V_Info, V_Right };
using TTrendTypeSet = TSetOf<TTrendType>;

// One sample. With X in days, one second is 1/86400, about 0.0000116, so X needs the precision of
// a double.
struct TdtPoint {
    double X = 0; // time, days
    double Y = 0; // value
};

// Sizes of the areas around the plot. The dialog loads its right and top margins from the copy in
// FOldSize, not from WidthReightEmpty and HeightTopName.
struct TSizeTrend {
    int Left = 0, Top = 0, Right = 0, Bottom = 0, Info = 0;
};

// Shortest tick interval: a smaller stored value would busy the program.
constexpr unsigned MinTrendInterval = 25;

class TTrend : public TMyCompLive
{
    VCL_DECLARE_CLASS(TTrend, TMyCompLive)
public:
    explicit TTrend(TComponent *AOwner);
    // Defined out of line because QTimer is only forward-declared here, and unique_ptr needs the
    // complete type to delete it.
    ~TTrend() override;

    // ---- published
    bool Stop() const { return FStop; }
    void SetStop(bool Value);
    bool AutoMinMax() const { return FAutoMinMax; }
    void SetAutoMinMax(bool Value);
    int HeightTopName() const { return FHeightTopName; }
    void SetHeightTopName(int Value);
    int WidthReightEmpty() const { return FWidthReightEmpty; }
    void SetWidthReightEmpty(int Value);
    const QString &Caption() const { return FTopName; }
    // Stores the text and nothing more, so a caller that wants the new title on screen must redraw
    // afterwards; the dialog does it with Rebuild.
    void SetCaption(const QString &Value) { FTopName = Value; }
    bool AproxOk() const { return FAproxOk; }
    void SetAproxOk(bool Value);
    double MinValue() const { return FMin; }
    void SetMinValue(double Value);
    double MaxValue() const { return FMax; }
    void SetMaxValue(double Value);
    int TimeView() const { return FTimeView; }
    void SetTimeView(int Value);
    int StepVerticalScale() const { return FGridStepY; }
    void SetStepVerticalScale(int Value);
    int StepHorizontalScale() const { return FGridStepX; }
    void SetStepHorizontalScale(int Value);
    TColor ColorGraph() const { return FColorGraph; }
    void SetColorGraph(TColor Value);
    TColor ColorGrid() const { return FColorGrid; }
    void SetColorGrid(TColor Value);
    TColor ColorAll() const { return FColorAll; }
    void SetColorAll(TColor Value);
    TColor ColorText() const { return FColorText; }
    void SetColorText(TColor Value);
    TColor ColorCaption() const { return FColorCaption; }
    void SetColorCaption(TColor Value);
    TColor ColorBackground() const { return FColorBackground; }
    void SetColorBackground(TColor Value);
    int WidthGraph() const { return FWidthGraph; }
    void SetWidthGraph(int Value);
    // Milliseconds. The dialog accepts MinTrendInterval (25) to 30000.
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned Value);
    TTrendTypeSet TrendType() const { return FTrendType; }
    void SetTrendType(TTrendTypeSet Value);

    // ---- public
    int WidthLeftScale() const { return FWidthLeftScale; }
    void SetWidthLeftScale(int Value);
    int HeightBottomScale() const { return FHeightBottomScale; }
    void SetHeightBottomScale(int Value);
    int HeightInformation() const { return FHeightInformation; }
    void SetHeightInformation(int Value);
    int WidthGrid() const { return FWidthGrid; }
    void SetWidthGrid(int Value);
    TCanvas *BitmapCanvas();
    // Dereferences FBitmap without a test, so the bitmap must exist when this is called.
    const TBitmap &Bitmap() const { return *FBitmap; }
    double MinVal = 0, MaxVal = 0;
    // The control value of the dialog, which assigns it directly and then calls Rebuild.
    double CurentValue = 0;

    // Layout facts (tests, the dialog).
    const TRect &GraphRect() const { return FGraphRect; }
    bool Error() const { return FError; }
    int PrintMarks() const { return FPrintMarks; }
    int PrintMarksPoint() const { return FPrintMarksPoint; }
    const TSizeTrend &OldSize() const { return FOldSize; }
    // Gives write access to the stored sizes, past the setters.
    TSizeTrend &OldSizeRef() { return FOldSize; }
    int NumXY() const { return FNumXY; }
    int MaxXY() const { return FMaxXY; }
    // The number of slots in the storage, which is a separate figure from the NumXY and MaxXY
    // counters.
    int RingSize() const { return int(FXY.size()); }
    // at() throws std::out_of_range for an index past the end. A negative index becomes a huge
    // size_t and throws as well.
    const TdtPoint &Point(int Index) const { return FXY.at(std::size_t(Index)); }
    double Suma() const { return FSuma; }
    int Total() const { return FTotal; }
    // The trend keeps ownership; callers must not delete the timer.
    QTimer *Timer() const { return FTimer.get(); }
    // The text of a value-scale label.
    QString ScaleLabel(double V) const;
    // y of a value on the plot (limited to -200 .. 20000).
    int ValueToY(double V) const;

    void PaintLine(double NewTime, double NewVal);
    void Cancel_();
    void AutoScale();
    void Rebuild();
    // One timer step at the given time (days).
    void TickAt(double Now);

    void Assign(const TPersistent *Source) override;
    void SetParent(TWinControl *Value) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void MySetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    bool AdjustBounds() override;
    void Paint() override;
    TPoint GetAnchorPoint(int Index) override;

    // Opens the settings dialog (the settings box calls it).
    static std::function<void(TTrend *)> OpenSettings;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void Tick();
    void drawAll();
    void drawGrid(TCanvas *C);
    void drawHistory(TCanvas *C);
    void drawValueScale(TCanvas *C);
    void drawTitle(TCanvas *C);
    void drawInfo(TCanvas *C);
    void drawTimeScale(TCanvas *C);
    void drawFrames(TCanvas *C);
    void resetStats();

    bool FDrawing = false;
    bool FAproxOk = false;
    bool FAutoMinMax = false;
    std::unique_ptr<QTimer> FTimer;
    TTrendTypeSet FTrendType;
    int FStatus = 0;
    double FMyTime = 0;
    int FStepY = 0;
    QString FTimeFormat = QStringLiteral(" hh:mm:ss");
    bool FError = false;
    TRect FGraphRect, FMyBottom, FMyTop, FMyLeft, FMyRight, FMyInfo, FTimeBottom;
    std::vector<TdtPoint> FXY;
    TSizeTrend FOldSize;
    int FNumXY = 0;
    int FMaxXY = 0;
    int FMyHeight = 0, FMyWidth = 0;
    double FSuma = 0;
    // Starts at 1 rather than 0, so the quotient FSuma / FTotal is defined from the beginning.
    int FTotal = 1;
    std::unique_ptr<TBitmap> FBitmap;
    int FWidthLeftScale = 45;
    int FPrintMarks = 5;
    int FPrintMarksPoint = 0;
    int FHeightBottomScale = 20, FHeightTopName = 20, FWidthReightEmpty = 15, FHeightInformation = 26;
    TColor FColorAll = clMenu, FColorText = clBlack, FColorCaption = clNavy;
    QString FTopName;
    std::unique_ptr<TFont> FontTop, FontScale, FontInfo;
    QString FOldTMA;
    double FMin = 0, FMax = 500;
    // Visible period in seconds, as the dialog labels it (1 to 3600); 300 is five minutes.
    int FTimeView = 300;
    int FGridStepY = 12, FGridStepX = 12;
    TColor FColorGraph = clLime, FColorGrid = clGreen, FColorBackground = 0;
    int FWidthGraph = 1, FWidthGrid = 1;
    unsigned FInterval = 1000;
    int FWValue = 1;
    bool FStop = false;
    bool FCreating = true;
};

void registerTrend();

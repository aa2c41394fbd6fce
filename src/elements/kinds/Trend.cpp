/*
 * Records a value over time and shows it as a scrolling graph with scales, a title and statistics.
 * A timer calls Tick, TickAt passes the current value to PaintLine, which averages samples into a
 * ring of points, and drawAll redraws an offscreen bitmap that Paint copies to the screen. Setters
 * that change the picture go through Rebuild, which works out the layout and then draws. FNumXY
 * and FMaxXY describe the ring for PaintLine, drawHistory and Cancel_. FError marks a control too
 * small for a plot and stops drawing until a later Rebuild succeeds.
 */
#include "elements/kinds/Trend.h"

#include "foundation/VexTypes.h"
#include "foundation/vexUtils.h"
#include "platform/vcl/Streaming.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TTrend)

std::function<void(TTrend *)> TTrend::OpenSettings;

namespace
{
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// Non-finite input becomes 0, and the clamp keeps the result inside int, where the cast is
// defined.
int roundEven(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

long long roundEven64(double v)
{
    if (!std::isfinite(v))
        return 0;
    // 9e18 lies just under the limit of long long.
    return (long long)std::clamp(std::nearbyint(v), -9e18, 9e18);
}

// A minus sign counts as a digit, so -12 gives 3.
int digitsOf(long long v)
{
    return int(QString::number(v).size());
}

// One point per possible horizontal screen pixel.
int ringSize()
{
    // Screens can be queried only under a QGuiApplication; without one the width falls back to
    // 4096. QRect::right() is left + width - 1, hence the + 1: a single screen 1920 wide gives a
    // ring of 1921 entries.
    int right = 0;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        for (QScreen *s : QGuiApplication::screens())
            right = std::max(right, s->geometry().right() + 1);
    if (right <= 0)
        right = 4096;
    return std::min(right, 16384) + 1;
}

double nowDays()
{
    return DateTimeFromQt(QDateTime::currentDateTime());
}

// The right and bottom edges of a rectangle lie outside it, so the last pixels are at Right - 1
// and Bottom - 1. Light edges at left and top with dark ones opposite look raised; sunkenFrame
// swaps the colours.
void raisedFrame(TCanvas *C, const TRect &R)
{
    C->Pen()->SetWidth(1);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetColor(clWhite);
    C->MoveTo(R.Left, R.Bottom - 1);
    C->LineTo(R.Left, R.Top);
    C->LineTo(R.Right - 1, R.Top);
    C->Pen()->SetColor(TColor(0x808080));
    C->LineTo(R.Right - 1, R.Bottom - 1);
    C->LineTo(R.Left, R.Bottom - 1);
}

void sunkenFrame(TCanvas *C, const TRect &R)
{
    C->Pen()->SetWidth(1);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetColor(TColor(0x808080));
    C->MoveTo(R.Left, R.Bottom - 1);
    C->LineTo(R.Left, R.Top);
    C->LineTo(R.Right - 1, R.Top);
    C->Pen()->SetColor(clWhite);
    C->LineTo(R.Right - 1, R.Bottom - 1);
    C->LineTo(R.Left, R.Bottom - 1);
}

void fill(TCanvas *C, const TRect &R, TColor Color)
{
    SetBrushColor(C, Color);
    C->FillRect(R);
}

std::unique_ptr<TFont> trendFont(int Size, bool Bold)
{
    auto f = std::make_unique<TFont>();
    f->SetName(QStringLiteral("Courier New Cyr"));
    f->SetSize(Size);
    if (Bold)
        f->SetStyle(TFontStyles{fsBold});
    f->SetCharset(RUSSIAN_CHARSET);
    return f;
}
} // namespace

TTrend::TTrend(TComponent *AOwner) : TMyCompLive(AOwner)
{
    FMyTime = nowDays();
    FBitmap = std::make_unique<TBitmap>();
    FXY.assign(std::size_t(ringSize()), TdtPoint{});
    FontTop = trendFont(10, true);
    FontScale = trendFont(8, false);
    FontInfo = trendFont(9, false);
    FMyTag = 435;
    FKindLabel = QStringLiteral("Тренд");
    FAnchorPointCount = 0;
    SetCreationPicture(370, 150);
    FTrendType = TTrendTypeSet{V_Top, V_Left, V_Bottom, V_Info, V_Right};
    FOldSize = TSizeTrend{45, 20, 15, 20, 26};
    resetStats();
    // Rebuild returns at once while this flag is set. Clearing it here lets the first layout run
    // when the bitmap, the fonts and FOldSize exist.
    FCreating = false;
    Rebuild();
}

TTrend::~TTrend()
{
    // The timeout handler captures this, so ticks have to end before the members they use are
    // destroyed.
    if (FTimer)
        FTimer->stop();
}

void TTrend::resetStats()
{
    // Minimum starts at the top of the scale and maximum at its bottom; the first sample in
    // PaintLine replaces both.
    MinVal = FMax;
    MaxVal = FMin;
    FSuma = 0;
    FTotal = 1;
}

TCanvas *TTrend::BitmapCanvas()
{
    return FBitmap->Canvas();
}

// ---------------------------------------------------------------- setters

void TTrend::SetStop(bool Value)
{
    FStop = Value;
    if (!FTimer)
        return;
    // Without a parent the timer stays off whatever Value is; SetParent starts it later if FStop
    // is false.
    if (Value || !Parent())
        FTimer->stop();
    else
        FTimer->start();
}

void TTrend::SetAutoMinMax(bool Value)
{
    FAutoMinMax = Value;
    if (Value)
        AutoScale();
}

void TTrend::SetHeightTopName(int Value)
{
    FHeightTopName = std::max(1, Value);
    // Rebuild takes the band height from FOldSize, so a value kept just in FHeightTopName would be
    // lost at the next layout.
    FOldSize.Top = FHeightTopName;
    Rebuild();
}

void TTrend::SetWidthReightEmpty(int Value)
{
    FWidthReightEmpty = std::max(1, Value);
    FOldSize.Right = FWidthReightEmpty;
    Rebuild();
}

void TTrend::SetAproxOk(bool Value)
{
    FAproxOk = Value;
    Rebuild();
}

void TTrend::SetMinValue(double Value)
{
    // NaN and infinity become 0, since the scale is computed from both limits. The Rebuild that
    // follows may raise FMax if the new minimum lies above it.
    FMin = std::isfinite(Value) ? Value : 0;
    Rebuild();
}

void TTrend::SetMaxValue(double Value)
{
    FMax = std::isfinite(Value) ? Value : 0;
    Rebuild();
}

void TTrend::SetTimeView(int Value)
{
    // The time view is in seconds and at least 1, because drawHistory and PaintLine divide by it.
    FTimeView = std::max(1, Value);
    Rebuild();
}

void TTrend::SetStepVerticalScale(int Value)
{
    FGridStepY = std::max(1, Value);
    Rebuild();
}

void TTrend::SetStepHorizontalScale(int Value)
{
    FGridStepX = std::max(1, Value);
    Rebuild();
}

// Colours are drawn into the bitmap, so a change needs a redraw of its contents, not just a
// repaint of the control.
#define TREND_COLOR_SETTER(Name, Field)                                                                      \
    void TTrend::Set##Name(TColor Value)                                                                     \
    {                                                                                                        \
        Field = Value;                                                                                       \
        Rebuild();                                                                                           \
    }
TREND_COLOR_SETTER(ColorGraph, FColorGraph)
TREND_COLOR_SETTER(ColorGrid, FColorGrid)
TREND_COLOR_SETTER(ColorAll, FColorAll)
TREND_COLOR_SETTER(ColorText, FColorText)
TREND_COLOR_SETTER(ColorCaption, FColorCaption)
TREND_COLOR_SETTER(ColorBackground, FColorBackground)
#undef TREND_COLOR_SETTER

void TTrend::SetWidthGraph(int Value)
{
    FWidthGraph = std::clamp(Value, 1, 100);
    Rebuild();
}

void TTrend::SetInterval(unsigned Value)
{
    // FInterval keeps the requested number above the minimum, while the timer gets at most 24
    // hours, 86,400,000 ms, which fits the int that QTimer takes.
    FInterval = std::max(Value, MinTrendInterval);
    if (FTimer)
        FTimer->setInterval(int(std::min(FInterval, 24u * 3600u * 1000u)));
}

void TTrend::SetTrendType(TTrendTypeSet Value)
{
    if (Value == FTrendType)
        return;
    FTrendType = Value;
    Rebuild();
}

void TTrend::SetWidthLeftScale(int Value)
{
    FWidthLeftScale = std::max(1, Value);
    FOldSize.Left = FWidthLeftScale;
    Rebuild();
}

void TTrend::SetHeightBottomScale(int Value)
{
    FHeightBottomScale = std::max(1, Value);
    FOldSize.Bottom = FHeightBottomScale;
    Rebuild();
}

void TTrend::SetHeightInformation(int Value)
{
    FHeightInformation = std::max(0, Value);
    Rebuild();
    FOldSize.Info = FHeightInformation;
}

void TTrend::SetWidthGrid(int Value)
{
    FWidthGrid = std::clamp(Value, 1, 100);
    Rebuild();
}

// ---------------------------------------------------------------- layout

int TTrend::ValueToY(double V) const
{
    // FMin maps to the bottom row of the plot and FMax to the top row. With limits 0 and 100,
    // FMyHeight 100 and Top 21, a value of 25 lands at 21 + 100 - 25 = 96. The final clamp bounds
    // values far off the scale before the cast to int.
    const double range = FMax - FMin;
    double y;
    if (!(std::abs(range) > 0) || !std::isfinite(V))
        y = FGraphRect.Top + FMyHeight / 2; // an empty range: the middle of the plot
    else
        y = FGraphRect.Top + FMyHeight - std::nearbyint((V - FMin) * FMyHeight / range);
    return int(std::clamp(y, -200.0, 20000.0));
}

QString TTrend::ScaleLabel(double V) const
{
    // The width covers the integer cells, the decimals and the point: 4 cells and 1 decimal make n
    // = 6. Shorter numbers are padded on the left and longer ones cut, so labels line up.
    const int n = FPrintMarks + FPrintMarksPoint + (FPrintMarksPoint > 0 ? 1 : 0);
    return QString::asprintf("%*.*f", n, FPrintMarksPoint, V).left(n);
}

void TTrend::Rebuild()
{
    if (FCreating)
        return;
    FBitmap->SetSize(std::max(0, Width()), std::max(0, Height()));
    FStepY = 0;
    FError = false;
    FontTop->SetColor(FColorCaption);
    FontScale->SetColor(FColorText);
    FontInfo->SetColor(FColorText);
    // A hidden band shrinks to one pixel, while FOldSize keeps its full size for when it is shown
    // again.
    FHeightBottomScale = FTrendType.contains(V_Bottom) ? FOldSize.Bottom : 1;
    FWidthLeftScale = FTrendType.contains(V_Left) ? FOldSize.Left : 1;
    FHeightInformation = FTrendType.contains(V_Info) ? FOldSize.Info : 1;
    FHeightTopName = FTrendType.contains(V_Top) ? FOldSize.Top : 1;
    FWidthReightEmpty = FTrendType.contains(V_Right) ? FOldSize.Right : 1;
    FPrintMarksPoint = 0;
    TCanvas *C = FBitmap->Canvas();
    const int W = Width(), H = Height();
    if (FTrendType.contains(V_Left)) {
        C->Font()->Assign(*FontScale);
        const int sh = std::max(1, C->TextWidth(QStringLiteral("Щ")));
        const int th = std::max(1, C->TextHeight(QStringLiteral("Щ")));
        // Limits are measured without their sign, and a cell is added for a minus; rounding -0.4
        // directly would give 0 and lose it. Limits 0 and 100 with cells 7 pixels wide give w = 21
        // + 8 = 29, which FPrintMarks rounds up to 5 cells.
        int w1 = C->TextWidth(QString::number(roundEven64(std::abs(FMin))));
        int w2 = C->TextWidth(QString::number(roundEven64(std::abs(FMax))));
        if (FMin < 0)
            w1 += sh;
        if (FMax < 0)
            w2 += sh;
        int w = std::max(w1, w2) + 8;
        FPrintMarks = (w + sh - 1) / sh;
        const int plotH = std::max(1, H - FHeightTopName - FHeightBottomScale - FHeightInformation - 3);
        const double range = FMax - FMin;
        // Decimals are needed when there is room for more labels than whole units. With plotH 100,
        // th 14 and a range of 0.5, steps = floor(100 / 14 / 0.5) = 14, which has two digits, so
        // labels get two decimals. The scale then widens by those and the point.
        if (range > 0 && range < double(plotH) / th) {
            const double steps = std::floor(plotH / double(th) / range);
            FPrintMarksPoint = std::min(9, digitsOf((long long)steps));
            w += (FPrintMarksPoint + 1) * sh;
        }
        FOldSize.Left = w;
        FWidthLeftScale = w;
    } else {
        FPrintMarks = 0;
    }
    if (W - FWidthLeftScale - FWidthReightEmpty - 2 < 1 ||
        H - FHeightTopName - FHeightBottomScale - FHeightInformation - 2 < 1) {
        // Less than one pixel would remain for the plot in one direction. The rectangles below
        // keep their old values in this case, and FError stops drawAll from using them.
        FError = true;
        fill(C, TRect(0, 0, W, H), FColorAll);
        Invalidate();
        return;
    }
    FGraphRect = TRect(FWidthLeftScale + 1, FHeightTopName + 1, W - FWidthReightEmpty - 1,
                       H - FHeightBottomScale - FHeightInformation - 1);
    FMyTop = TRect(FGraphRect.Left - 1, 1, W - 1, FGraphRect.Top - 1);
    FMyLeft = TRect(1, 1, FGraphRect.Left - 1, FGraphRect.Bottom + 1);
    FMyRight = TRect(FGraphRect.Right + 1, 0, W - 1, H);
    FMyBottom = TRect(1, FGraphRect.Bottom + 1, W - 1, FGraphRect.Bottom + FHeightBottomScale + 1);
    FMyInfo = TRect(1, FMyBottom.Bottom, W - 1, H - 1);
    FTimeBottom = TRect(FGraphRect.Left, FMyBottom.Top, FGraphRect.Right, FMyBottom.Bottom);
    FMyWidth = FGraphRect.Width();
    // One less than the number of rows, because ValueToY uses it as the distance from the first
    // row to the last.
    FMyHeight = std::max(0, FGraphRect.Height() - 1);
    // Crossed limits are resolved by lifting FMax just above FMin. Equal limits pass, and ValueToY
    // then puts values in the middle.
    if (FMin - 0.01 > FMax)
        FMax = FMin + 0.01;
    FGridStepX = std::max(1, FGridStepX);
    FGridStepY = std::max(1, FGridStepY);
    drawAll();
}

void TTrend::drawAll()
{
    if (FError)
        return;
    TCanvas *C = FBitmap->Canvas();
    // The curve comes before the bands because it may run outside the plot, and they paint over
    // what sticks out. drawTitle has to precede drawInfo, which measures its text with the font
    // the title leaves behind.
    drawGrid(C);
    drawHistory(C);
    fill(C, FMyRight, FColorAll);
    drawValueScale(C);
    drawTitle(C);
    drawInfo(C);
    drawTimeScale(C);
    raisedFrame(C, TRect(0, 0, Width(), Height()));
    TRect g = FGraphRect;
    InflateRect(g, 1, 1);
    sunkenFrame(C, g);
    // The settings box.
    fill(C, TRect(2, 2, 22, 20), FColorAll);
    // The icon needs another font on the shared canvas, so the current one is copied and put back
    // afterwards.
    TFont keep;
    keep.Assign(*C->Font());
    C->Font()->SetName(QStringLiteral("Arial"));
    C->Font()->SetSize(12);
    C->Font()->SetStyle(TFontStyles{fsBold});
    C->Font()->SetColor(clNavy);
    C->Brush()->SetStyle(bsClear);
    C->TextOut(9, 2, QStringLiteral("»"));
    C->Font()->Assign(keep);
    raisedFrame(C, TRect(2, 2, 22, 20));
    Invalidate();
}

void TTrend::drawGrid(TCanvas *C)
{
    fill(C, FGraphRect, FColorBackground);
    C->Pen()->SetColor(FColorGrid);
    C->Pen()->SetWidth(FWidthGrid);
    C->Pen()->SetStyle(psSolid);
    for (int x = FGraphRect.Left; x < FGraphRect.Right; x += FGridStepX) {
        C->MoveTo(x, FGraphRect.Top);
        C->LineTo(x, FGraphRect.Bottom);
    }
    // Counting from the bottom edge upwards matches drawValueScale, whose labels also start at the
    // bottom and are spaced by a multiple of the same step.
    for (int y = FGraphRect.Bottom; y > FGraphRect.Top; y -= FGridStepY) {
        C->MoveTo(FGraphRect.Left, y);
        C->LineTo(FGraphRect.Right, y);
    }
}

void TTrend::drawHistory(TCanvas *C)
{
    // The first sample leaves FMaxXY at 0, so a curve appears from the second one on.
    if (FMaxXY == 0 || FError)
        return;
    C->Pen()->SetColor(clBlue);
    C->Pen()->SetWidth(FWidthGraph);
    const int yRef = ValueToY(CurentValue);
    C->MoveTo(FGraphRect.Left - 1, yRef);
    C->LineTo(FGraphRect.Right - 1, yRef);
    C->Pen()->SetColor(FColorGraph);
    const int n = int(FXY.size());
    // FNumXY is the slot PaintLine fills next and may still be averaging, so the newest finished
    // point is the one before it. From there the loop walks back in time, wrapping at index 0.
    int i = FNumXY - 1;
    if (i < 0)
        i = n - 1;
    const double newest = FXY[std::size_t(i)].X;
    int x = FGraphRect.Right - 1;
    C->MoveTo(x, ValueToY(FXY[std::size_t(i)].Y));
    // Sample times are in days: a plot 300 pixels wide with a 60-second view has 5 pixels per
    // second, or 432,000 per day.
    const double pxPerDay = double(FMyWidth) * 86400.0 / FTimeView;
    for (int k = 0; k < FMaxXY - 1 && k < n; ++k) {
        i = i - 1 < 0 ? n - 1 : i - 1;
        const int y = ValueToY(FXY[std::size_t(i)].Y);
        // The stepped curve first goes vertically to the older value at the current x and then
        // horizontally back in time. With FAproxOk the points are joined by slanted lines.
        if (!FAproxOk)
            C->LineTo(x, y);
        // Distance is measured from the newest point, which therefore stays at the right edge. It
        // is capped before the cast to int, and x stops at the left edge, where the loop ends
        // because older points would fall there too.
        const double dx = std::nearbyint(pxPerDay * (newest - FXY[std::size_t(i)].X));
        x = int(std::max<double>(FGraphRect.Left, FGraphRect.Right - std::min(dx, 1e6) - 1));
        C->LineTo(x, y);
        if (x <= FGraphRect.Left)
            break;
    }
}

void TTrend::drawValueScale(TCanvas *C)
{
    if (FError)
        return;
    fill(C, FMyLeft, FColorAll);
    if (!FTrendType.contains(V_Left))
        return;
    C->Font()->Assign(*FontScale);
    C->Brush()->SetStyle(bsClear);
    const int TH = std::max(1, C->TextHeight(QStringLiteral("Щ")));
    // Label spacing is the first multiple of the grid step above the text height: height 14 and
    // step 10 give 20. dv is the change in value over that distance.
    const int s = (TH / FGridStepY + 1) * FGridStepY;
    const double dv = (FMax - FMin) * s / std::max(1, FMyHeight);
    int y = FMyHeight + FMyTop.Bottom - (TH - 3);
    // The loop accepts v up to dv / 100 above FMax, so accumulated rounding does not drop the top
    // label. Equal limits make dv 0, and one label is drawn.
    double v = FMin;
    // Bounded by the plot height: y falls by at least one pixel each label.
    while (y > FMyLeft.Top - 1 && v <= FMax + dv / 100) {
        C->TextOut(4, y, ScaleLabel(v));
        y -= s;
        v += dv;
        if (!(dv > 0))
            break;
    }
}

void TTrend::drawTitle(TCanvas *C)
{
    fill(C, FMyTop, FColorAll);
    C->Font()->Assign(*FontTop);
    C->Brush()->SetStyle(bsClear);
    if (FTopName.isEmpty())
        return;
    const TSize s = C->TextExtent(FTopName);
    // A title too tall for its band is left out rather than cut.
    if (FMyTop.Height() < s.cy + 2)
        return;
    const int h = FMyTop.Bottom - s.cy;
    C->TextOut(roundEven((Width() - s.cx) / 2.0) + 1, h - roundEven(h / 2.0) - 1, FTopName);
}

void TTrend::drawInfo(TCanvas *C)
{
    if (!FTrendType.contains(V_Info))
        return;
    fill(C, FMyInfo, FColorAll);
    sunkenFrame(C, FMyInfo);
    // Measured in the font current here (the title's).
    const int TH = C->TextHeight(QStringLiteral("Текущее "));
    const long long cur = roundEven64(OwnValue());
    // The number width grows with the longest current value seen, up to 20 characters, and does
    // not shrink until Cancel_. The boxes thus stay in place when the value loses a digit.
    FWValue = std::min(20, std::max(FWValue, digitsOf(cur)));
    auto num = [this](long long v) { return QString::asprintf("%*lld", FWValue, v); };
    const int w = C->TextWidth(num(cur)) + C->TextWidth(QStringLiteral("Щ"));
    const int e = roundEven(C->TextWidth(QStringLiteral("Щ")) / 2.0);
    const int h = FMyInfo.Height();
    if (h < TH + 7)
        return;
    const int y = FMyInfo.Bottom - TH - roundEven((h - TH) / 2.0) - 1;
    C->Font()->Assign(*FontInfo);
    C->Brush()->SetStyle(bsClear);
    auto box = [&](int x1, int x2, long long v, int tx) {
        fill(C, TRect(x1, y - 1, x2, y + TH + 2), FColorAll);
        sunkenFrame(C, TRect(x1, y - 1, x2, y + TH + 2));
        // fill changes the brush, so it is cleared again to draw the number without a background
        // of its own.
        C->Brush()->SetStyle(bsClear);
        C->TextOut(tx, y, num(v));
    };
    C->TextOut(5, y, QStringLiteral("Текущее "));
    int x = C->TextWidth(QStringLiteral("Текущее "));
    box(x + 3, x + w + 3, cur, x + e + 5);
    C->TextOut(x + w + 7, y, QStringLiteral("Среднее "));
    // From here x carries the position from one caption and box to the next, so the order of these
    // calls sets the layout.
    x = x + w + 7 + C->TextWidth(QStringLiteral("Среднее "));
    box(x - 2, x + w - 2, roundEven64(FSuma / std::max(1, FTotal)), x + e);
    C->TextOut(x + w + 2, y, QStringLiteral("Min "));
    x = x + w + 2 + C->TextWidth(QStringLiteral("Min "));
    box(x - 2, x + w - 2, roundEven64(MinVal), x + e);
    C->TextOut(x + w + 2, y, QStringLiteral("Max "));
    x = x + w + 2 + C->TextWidth(QStringLiteral("Max "));
    box(x - 2, x + w - 2, roundEven64(MaxVal), x + e);
}

void TTrend::drawTimeScale(TCanvas *C)
{
    fill(C, FMyBottom, FColorAll);
    if (!FTrendType.contains(V_Bottom))
        return;
    C->Font()->Assign(*FontScale);
    C->Brush()->SetStyle(bsClear);
    const QDateTime t0 = DateTimeToQt(FMyTime);
    const int tw = std::max(1, C->TextWidth(t0.toString(FTimeFormat)));
    // Labels that fit the plot, at least one: a time view wider than the
    // plot never divides by zero.
    const double labels = std::max(1.0, double(FMyWidth) / tw);
    // Seconds covered by one label. A plot 300 pixels wide, labels of 60 and a 50-second view give
    // 5 labels of 10 seconds. They show the times 5, 15, 25 seconds back and so on, the middle of
    // each label's span.
    const double c = FTimeView / labels;
    double t = FMyTime;
    int x = FTimeBottom.Right;
    // The leftmost label may extend past the plot. The clip cuts it there, and RestoreDC lifts the
    // clip so that later drawing is not affected.
    const int saved = C->SaveDC();
    C->IntersectClipRect(FTimeBottom);
    for (int k = 0; x > FTimeBottom.Left && k < 10000; ++k) {
        x -= tw;
        C->TextOut(x, FTimeBottom.Top + 1, DateTimeToQt(t - c / 2 / 86400.0).toString(FTimeFormat));
        t -= c / 86400.0;
    }
    C->RestoreDC(saved);
}

// ---------------------------------------------------------------- samples

void TTrend::PaintLine(double NewTime, double NewVal)
{
    if (!std::isfinite(NewVal))
        NewVal = 0;
    const int n = int(FXY.size());
    // Past the end, writing resumes at slot 0 and replaces the oldest points.
    if (FNumXY >= n)
        FNumXY = 0;
    TdtPoint &p = FXY[std::size_t(FNumXY)];
    p.X = NewTime;
    // FStatus counts the samples already summed in this slot: the first replaces its old content,
    // later ones are added.
    p.Y = FStatus < 1 ? NewVal : p.Y + NewVal;
    // FMaxXY follows the write position until the ring has filled up and then stays at n - 1.
    if (FMaxXY < n - 1)
        FMaxXY = FNumXY;
    // The first sample of a history becomes a point at once and restarts the statistics, as there
    // is no earlier point to measure a distance from.
    if (FMaxXY == 0) {
        FStatus = 0;
        FSuma = NewVal;
        FTotal = 1;
        MinVal = MaxVal = NewVal;
        if (FAutoMinMax)
            AutoScale();
        ++FNumXY;
        return;
    }
    ++FStatus;
    // The statistics take each raw sample, before averaging, and go on while FError prevents
    // plotting.
    MinVal = std::min(MinVal, NewVal);
    MaxVal = std::max(MaxVal, NewVal);
    FSuma += NewVal;
    ++FTotal;
    const int prev = FNumXY == 0 ? n - 1 : FNumXY - 1;
    if (FError)
        return;
    // Distance in pixels from the previous point. At 5 pixels per second, samples every 0.15 s
    // give 0.75, which stays pending in the slot, then 1.5, which completes the point as the
    // average of both.
    const double u = (NewTime - FXY[std::size_t(prev)].X) * FMyWidth * 86400.0 / FTimeView;
    FStepY = int(std::clamp(std::floor(u), -1.0, 1e6));
    if (FStepY < 1)
        return;
    // The point is moved back to a whole pixel, so the remainder counts towards the next one. In
    // the 1.5 case it is placed 0.2 s after the previous point and half a pixel carries over.
    if (u != std::floor(u))
        p.X = FXY[std::size_t(prev)].X + FStepY * double(FTimeView) / (double(FMyWidth) * 86400.0);
    p.Y = p.Y / FStatus;
    ++FNumXY;
    FStatus = 0;
}

void TTrend::Cancel_()
{
    // Resetting the two counters is enough to empty the ring; old entries stay in memory but are
    // no longer drawn. The next sample restarts the statistics in PaintLine.
    FNumXY = 0;
    FMaxXY = 0;
    FWValue = 1;
    Rebuild();
}

void TTrend::AutoScale()
{
    // Nearly flat data gets a margin of 0.1 on both sides, so the range does not collapse to zero.
    // Otherwise the margin is a twentieth of the spread: 10 to 110 becomes 5 to 115. The minimum
    // goes first because its Rebuild may move FMax, which the second call then sets.
    if (MinVal + 0.1 > MaxVal) {
        SetMinValue(MinVal - 0.1);
        SetMaxValue(MaxVal + 0.1);
    } else {
        const double a = (MaxVal - MinVal) / 20;
        SetMinValue(MinVal - a);
        SetMaxValue(MaxVal + a);
    }
}

void TTrend::Tick()
{
    TickAt(nowDays());
}

void TTrend::TickAt(double Now)
{
    if (!Parent())
        return;
    // With an empty TMA the trend shows the program's own allocated memory.
    if (TMA().isEmpty())
        SetOwnValue(double(GetAllocatedMemory()));
    // The scale is refitted when recorded values leave it, not when they cover a small part of it.
    // The value of this tick enters the statistics in PaintLine below.
    if (FAutoMinMax && FMaxXY > 0 && (MinVal < FMin || MaxVal > FMax))
        AutoScale();
    FMyTime = Now;
    // A changed TMA means another source, so the old history is dropped; recording starts with the
    // next tick.
    if (TMA() != FOldTMA) {
        Cancel_();
        FOldTMA = TMA();
        return;
    }
    PaintLine(FMyTime, OwnValue());
    // Drawn even if PaintLine finished no point, because the time scale and the current value have
    // moved on.
    drawAll();
}

// ---------------------------------------------------------------- element

void TTrend::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    const auto *s = dynamic_cast<const TTrend *>(Source);
    if (!s)
        return;
    SetAlign(s->Align());
    // This may refit the scale, so it has to run before the limits are copied further down.
    SetAutoMinMax(s->FAutoMinMax);
    // Sizes come from FOldSize because the field in use is 1 while its band is hidden.
    SetHeightTopName(s->FOldSize.Top);
    SetWidthReightEmpty(s->FOldSize.Right);
    SetAproxOk(s->FAproxOk);
    // Minimum before maximum: the first call may push FMax up, and the second then sets the
    // source's value.
    SetMinValue(s->FMin);
    SetMaxValue(s->FMax);
    SetTimeView(s->FTimeView);
    SetStepVerticalScale(s->FGridStepY);
    SetStepHorizontalScale(s->FGridStepX);
    SetColorGraph(s->FColorGraph);
    SetColorGrid(s->FColorGrid);
    SetColorAll(s->FColorAll);
    SetColorText(s->FColorText);
    SetColorCaption(s->FColorCaption);
    SetColorBackground(s->FColorBackground);
    SetWidthGraph(s->FWidthGraph);
    SetInterval(s->FInterval);
    SetTrendType(s->FTrendType);
}

void TTrend::SetParent(TWinControl *Value)
{
    TMyCompLive::SetParent(Value);
    // The timer is created once, on the first parent, and only if an application object exists,
    // since QTimer depends on Qt's event loop.
    if (Value && !FTimer && QCoreApplication::instance()) {
        FTimer = std::make_unique<QTimer>();
        QObject::connect(FTimer.get(), &QTimer::timeout, [this]() { Tick(); });
    }
    if (FTimer) {
        FTimer->setInterval(int(std::min(FInterval, 24u * 3600u * 1000u)));
        // Losing the parent stops the timer but keeps it, so a new parent can start it again.
        if (Value && !FStop)
            FTimer->start();
        else
            FTimer->stop();
    }
}

void TTrend::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Compared before the base call changes the size. A plain move keeps the bitmap, which does
    // not depend on the position.
    const bool resized = AWidth != Width() || AHeight != Height();
    TMyCompLive::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (resized)
        Rebuild();
}

void TTrend::MySetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TMyCompLive::MySetBounds(ALeft, ATop, AWidth, AHeight);
    Rebuild();
}

bool TTrend::AdjustBounds()
{
    const bool r = TMyCompLive::AdjustBounds();
    Rebuild();
    return r;
}

TPoint TTrend::GetAnchorPoint(int Index)
{
    (void)Index;
    // The trend has no anchor points, so the index is ignored.
    return NullPoint;
}

void TTrend::Paint()
{
    if (Invisible() || !Parent() || isLoading())
        return;
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const int dx = GetDrawLeft(), dy = GetDrawTop();
    if (IsDesigning()) {
        c->Pen()->SetStyle(psDash);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(clBlack);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(dx, dy, dx + Width(), dy + Height());
        c->Pen()->SetStyle(psSolid);
    }
    // The earlier flag value is restored rather than cleared, so a nested call does not end the
    // outer one's drawing state.
    const bool was = FDrawing;
    FDrawing = true;
    c->Draw(dx, dy, *FBitmap);
    FDrawing = was;
    PaintSelection();
}

void TTrend::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TMyCompLive::MouseDown(Button, Shift, X, Y);
    // The limits match the settings box that drawAll paints at (2, 2) to (22, 20). The hook is
    // tested first, as calling an empty std::function would throw.
    if (Button == mbLeft && X >= 2 && X <= 22 && Y >= 2 && Y <= 20 && OpenSettings)
        OpenSettings(this);
}

void registerTrend()
{
    registerEnum<TTrendType>("TTrendType", {"V_Top", "V_Left", "V_Bottom", "V_Info", "V_Right"});
    using T = TTrend;
    publishProperties<T>([](TPublisher<T> &p) {
        p.enumeration(
             "Align", [](const T *c) { return c->Align(); }, [](T *c, TAlign v) { c->SetAlign(v); })
            .defaultValue(alNone);
        // Stop is left out of the stored properties, so a halted trend is not saved as halted.
        p.boolean("Stop", &T::Stop, &T::SetStop).notStored();
        p.boolean("AutoMinMax", &T::AutoMinMax, &T::SetAutoMinMax).noDefault();
        // Reads the remembered size, like Assign does, so that saving with the band hidden does
        // not store 1.
        p.integer(
            "HeightTopName", [](const T *c) { return c->OldSize().Top; }, &T::SetHeightTopName);
        p.integer(
            "WidthReightEmpty", [](const T *c) { return c->OldSize().Right; }, &T::SetWidthReightEmpty);
        p.string("Caption", &T::Caption, &T::SetCaption);
        p.boolean("AproxOk", &T::AproxOk, &T::SetAproxOk).noDefault();
        p.floating("MinValue", &T::MinValue, &T::SetMinValue);
        p.floating("MaxValue", &T::MaxValue, &T::SetMaxValue);
        p.integer("TimeView", &T::TimeView, &T::SetTimeView);
        p.integer("StepVerticalScale", &T::StepVerticalScale, &T::SetStepVerticalScale);
        p.integer("StepHorizontalScale", &T::StepHorizontalScale, &T::SetStepHorizontalScale);
        p.color("ColorGraph", &T::ColorGraph, &T::SetColorGraph);
        p.color("ColorGrid", &T::ColorGrid, &T::SetColorGrid);
        p.color("ColorAll", &T::ColorAll, &T::SetColorAll);
        p.color("ColorText", &T::ColorText, &T::SetColorText);
        p.color("ColorCaption", &T::ColorCaption, &T::SetColorCaption);
        p.color("ColorBackground", &T::ColorBackground, &T::SetColorBackground);
        p.integer("WidthGraph", &T::WidthGraph, &T::SetWidthGraph);
        p.integer("Interval", &T::Interval, &T::SetInterval);
        p.redeclare("NColor1").notStored();
        p.set("TrendType", &T::TrendType, &T::SetTrendType);
    });
    RegisterClass(T::StaticClass());
}

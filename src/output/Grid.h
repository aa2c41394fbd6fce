#pragma once

// The plot area of the trend graph: frame, dotted grid and up to ten
// polylines of X/Y points, on the screen or into any painter rectangle.
// X values may be date-times (days, the fraction the time of day).

#include "platform/core/Colors.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QPainter;

enum TPointType { ptNone, ptEllipse, ptRectangle };

struct TDoublePoint {
    double X = 0;
    double Y = 0;
};

constexpr int MaxGraphLines = 10;

// Rounding of the plot: to the nearest integer, halves to even.
int NearestInt(double V);

// A grid or label step along one axis.
struct TAxisStep {
    double Step = 0;
    // Decimals the labels need (decimal rule); time level 3..1 (time rule);
    // 0 for whole days.
    int Dec = 0;
    bool Days = false;
};
// Decimal rule: 1, 2.5, 5, 10 times a power of ten, the first not below Raw.
// False (no step) for a raw step that is not a positive finite number.
bool DecimalStep(double Raw, TAxisStep &Out);
// Time rule: 1..30 s times a power of sixty up to a day, whole days above.
bool TimeStep(double Raw, TAxisStep &Out);
// The step of Min..Max in Num divisions; false when there is none (Num <= 0,
// Max <= Min, values that are not finite).
bool AxisStep(double Min, double Max, int Num, bool Time, TAxisStep &Out);
// Grid lines: every multiple of Step strictly above Min and below Max.
std::vector<double> GridLineValues(double Min, double Max, double Step);
// Labels: every multiple of Step from Min to Max inclusive.
std::vector<double> LabelValues(double Min, double Max, double Step);
// The label format of a step: "%.<d>f", or a time format.
QString AxisLabelFormat(const TAxisStep &S, bool Time);
QString FormatAxisLabel(const QString &Format, bool Time, double V);

class TGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TGrid(QWidget *AOwner = nullptr);

    int PEN_MODE = 4;
    int PEN_STYLE = 0;
    double ScaleX = 0, ScaleY = 0;
    int NumPoints = 3001;
    int NumX = 2, NumY = 2;
    double MaxX = 1, MaxY = 1, MinX = -1, MinY = -1;
    double MaxScaleX = 1, MinScaleX = -1, MaxScaleY = 1, MinScaleY = -1;
    TColor Color = clSilver;
    TColor ColorBorder = clBlack;
    TColor ColorGrid = clWhite;
    int PenWidth = 0;
    std::vector<TDoublePoint> DataXY;
    // Index 0 stands for line 1.
    std::array<int, MaxGraphLines> DeltaPoints{};
    std::array<TColor, MaxGraphLines> ColorLine{};
    std::array<QString, MaxGraphLines> NameLine;
    std::array<bool, MaxGraphLines> EndLine{};
    std::array<int, MaxGraphLines> AproxLine{};
    TPointType PointType = ptNone;
    bool TimeOk = false;
    bool AproxOk = false;

    void ClearGrid(QPainter &P);
    void ShowGraph(QPainter &P);
    // Only the last segment of every line, unclipped (a point appended).
    void ShowLine(QPainter &P);
    // Frame, grid and lines into a rectangle of another painter with the
    // print settings of section Name in the Temp.tmp of the current folder.
    void PrintGraph(QPainter &P, int PrintLeft, int PrintTop, int PrintWidth, int PrintHeight, const QString &Name);
    // Clips a segment to the ranges; false when nothing of it is inside.
    bool ClipSegment(double &X1, double &Y1, double &X2, double &Y2) const;
    // Start of line k (0-based) in DataXY.
    int LineStart(int K) const;

    // Test hook: called with the line index before each line is drawn.
    std::function<void(int)> OnLineDrawing;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    struct TMapping;
    // Draws line k; returns false when a coordinate was out of range and the
    // line was abandoned.
    bool drawLine(QPainter &P, int K, const TMapping &M, bool Names);
    void drawGridLines(QPainter &P, const TMapping &M);
    bool Aprox_ = false;
};

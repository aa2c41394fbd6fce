#pragma once

// The trend graph: a panel with the plot area and a status bar, around which
// it draws the title, value axes (one, or one per line), an X axis of numbers
// or of times with date rows, a bottom caption, a legend and a left caption.
// Ctrl + drag over the plot area zooms; the status bar reads the values under
// the mouse. The same picture is laid out into any painter for printing.

#include "output/Grid.h"

#include <QFont>
#include <QFrame>
#include <QPoint>
#include <QRect>

class QStatusBar;

class TMyGraph : public QFrame
{
    Q_OBJECT
public:
    explicit TMyGraph(QWidget *AOwner = nullptr);
    ~TMyGraph() override;

    // Published properties.
    QString CaptionTop() const { return FCaptionTop; }
    void SetCaptionTop(const QString &V);
    QString CaptionBottom() const { return FCaptionBottom; }
    void SetCaptionBottom(const QString &V);
    QString CaptionLeft() const { return FCaptionLeft; }
    void SetCaptionLeft(const QString &V);
    int PenWidth() const { return FPenWidth; }
    void SetPenWidth(int V);
    bool AproxOk() const { return FAproxOk; }
    void SetAproxOk(bool V);
    bool TimeOk() const { return FTimeOk; }
    void SetTimeOk(bool V);
    QString TimeMin() const { return FTimeMin; }
    // Only while TimeOk; a text that is not a time leaves everything as it was.
    void SetTimeMin(const QString &V);
    QString TimeMax() const { return FTimeMax; }
    void SetTimeMax(const QString &V);
    int NumX() const { return FNumX; }
    void SetNumX(int V);
    int NumY() const { return FNumY; }
    void SetNumY(int V);
    int NumGridX() const { return FNumGridX; }
    void SetNumGridX(int V);
    int NumGridY() const { return FNumGridY; }
    void SetNumGridY(int V);
    int DecX() const { return FDecX; }
    void SetDecX(int V);
    int DecY() const { return FDecY; }
    void SetDecY(int V);
    int LenLeft() const { return FLenLeft; }
    void SetLenLeft(int V);
    int LenTop() const { return FLenTop; }
    void SetLenTop(int V);
    int LenRight() const { return FLenRight; }
    void SetLenRight(int V);
    int LenBottom() const { return FLenBottom; }
    void SetLenBottom(int V);
    double MaxX() const { return max_X; }
    void SetMaxX(double V);
    double MinX() const { return min_X; }
    void SetMinX(double V);
    double MaxY() const { return max_Y; }
    void SetMaxY(double V);
    double MinY() const { return min_Y; }
    void SetMinY(double V);
    TPointType PointType() const { return FPointType; }
    void SetPointType(TPointType V);
    TColor ColorGrid() const { return FColorGrid; }
    void SetColorGrid(TColor V);
    QFont FontBottom, FontLeft, FontXY;
    // The colour of the tick labels and of the plot area's frame.
    TColor FontXYColor = clBlack;
    TColor FontBottomColor = clNavy;
    TColor FontLeftColor = clNavy;

    TGrid *XYGrid;
    QStatusBar *StatBar;
    double max_X = 1, max_Y = 1, min_X = -1, min_Y = -1;
    bool Date_ = false;
    bool Week_ = false;
    int Graf_Type = 1;
    std::array<double, MaxGraphLines> Val_Min{}, Val_Max{};

    // Prints on the program printer's open painter (the caller runs the job).
    void Print(QPainter &Printer, const QString &Name_, int Delta_);
    // The whole graph into a rectangle of any painter, with the print
    // settings of section Name_ of the Temp.tmp in the current folder;
    // without its title where the page around it shows that already.
    void PrintToCanvas(QPainter &P, int PrintLeft, int PrintTop, int PrintWidth, int PrintHeight,
                       const QString &Name_, bool WithTitle = true);
    void HintClick();
    bool HintMode() const { return FHintMode; }

    // Where the last paint put things (read by tests and by the hint).
    struct TLabel {
        QString Text;
        QRect Rect;
        QColor Color;
    };
    std::vector<TLabel> LastLabels; // every text of the last layout, in drawing order
    int left_y = 0, L_B1 = 0, XYGridWidth = 0, XYGridHeight = 0;
    // The X value of a pixel column of the plot area and the Y value of a row.
    QString StatusText(int X, int Y, bool Band) const;

protected:
    void paintEvent(QPaintEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    struct TLayout;
    void PaintAxes(QPainter &P);
    void drawAxes(QPainter &P, TLayout &L);
    void GridMouseDown(QMouseEvent *E);
    void GridMouseMove(QMouseEvent *E);
    void GridMouseUp(QMouseEvent *E);
    void PanelMouseMove();
    void syncGrid();
    QString weekDayText(double V) const;

    QString FCaptionTop = QStringLiteral("Graph"), FCaptionBottom = QStringLiteral("График"),
            FCaptionLeft = QStringLiteral("Значение");
    int FPenWidth = 1;
    bool FAproxOk = false, FTimeOk = false;
    QString FTimeMin = QStringLiteral("00:00:00"), FTimeMax = QStringLiteral("24:00:00");
    int FNumX = 2, FNumY = 2, FNumGridX = 10, FNumGridY = 10, FDecX = 0, FDecY = 0;
    int FLenLeft = 50, FLenTop = 30, FLenRight = 20, FLenBottom = 40;
    TPointType FPointType = ptNone;
    TColor FColorGrid = clWhite;
    bool FHintMode = false;
    // Drag state.
    bool FDragging = false;
    QPoint Point0, StartPtr, EndPtr;
    QRect FBand;
    QString FBandText;
};

// The time of a "hh:nn:ss" text as a fraction of a day; false when it is not one.
bool TimeTextToValue(const QString &Text, double &Value);

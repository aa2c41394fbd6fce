/*
 * Draws a graph panel around a child plot area and turns mouse drags over that area into new axis
 * ranges. The range exists twice: max_X, min_X, max_Y and min_Y here, and MaxScaleX and its
 * siblings in XYGrid as the range asked for. A zoom writes only the XYGrid copy, and the next
 * paintEvent takes it over. PaintAxes then measures and draws the labels, which fixes the plot
 * rectangle, and syncGrid hands rectangle, range and style to XYGrid last. Printing runs the same
 * drawAxes on a print layout and lets XYGrid->PrintGraph fill the rectangle that is left.
 */
#include "output/Mygraph.h"

#include "foundation/TempTmp.h"
#include "foundation/vexUtils.h"
#include "output/Printers.h"
#include "platform/core/IniFile.h"
#include "platform/vcl/FontMap.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QStatusBar>
#include <QTime>

#include <cmath>

namespace
{

QFont programFont(const char *Family, int PointSize, bool Bold)
{
    QFont f(mapFontFamily(QString::fromLatin1(Family)));
    f.setPointSize(PointSize);
    f.setBold(Bold);
    return f;
}

// Measures against the painter's own device, so the sizes fit a printer's resolution as well as
// the screen's.
QSize textSize(QPainter &P, const QString &S)
{
    const QFontMetrics fm(P.font(), P.device());
    return QSize(fm.horizontalAdvance(S), fm.height());
}

// As a fraction of a day, the unit of a time axis. GridMouseUp compares the Y range with the same
// number, there as a plain value of about 0.000058.
constexpr double FiveSeconds = 5.0 / 86400;

} // namespace

// Tries the form with seconds first, then the one without: "18:45" fails the first, passes the
// second and gives 67500000 / 86400000 = 0.78125. Value is left untouched when both fail.
bool TimeTextToValue(const QString &Text, double &Value)
{
    const QString t = Text.trimmed();
    for (const char *f : {"h:m:s", "h:m"}) {
        const QTime q = QTime::fromString(t, QString::fromLatin1(f));
        if (q.isValid()) {
            Value = q.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    return false;
}

// Carries the plot rectangle into drawAxes and the results back: Left and, in print, Width are
// changed by the room the value labels take, and the last three fields tell the caller where
// captions may go.
struct TMyGraph::TLayout {
    bool Print = false;
    bool Colour = false;
    int Left = 0, Top = 0, Width = 0, Height = 0; // the plot area
    int W = 0, H = 0;                            // panel (screen)
    // Stays 0 when the first value axis draws no label; the left caption is placed from it.
    int AxisOneLabelLeft = 0;
    // LastDy is the line pitch of the X labels, by which the bottom caption and the legend are
    // moved down. It stays -1 when no X label was drawn.
    int LastDy = -1, LastTh = 0;
};

TMyGraph::TMyGraph(QWidget *AOwner) : QFrame(AOwner)
{
    setObjectName(QStringLiteral("MyGraph"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    resize(150, 160);
    setWindowTitle(QStringLiteral(" "));
    setFont(programFont("Arial", 10, true));
    FontBottom = programFont("Courier New", 10, true);
    FontLeft = programFont("Courier New", 10, true);
    FontXY = programFont("Arial", 8, false);
    // Without tracking, moves with no button pressed would not reach mouseMoveEvent, which clears
    // the status text when the mouse is over the panel itself.
    setMouseTracking(true);
    StatBar = new QStatusBar(this);
    StatBar->setObjectName(QStringLiteral("StatBar"));
    StatBar->setSizeGripEnabled(false);
    XYGrid = new TGrid(this);
    XYGrid->setCursor(Qt::CrossCursor);
    XYGrid->setMouseTracking(true);
    // Sends the plot area's mouse and paint events through eventFilter first, where zooming and
    // the drag band are handled.
    XYGrid->installEventFilter(this);
    // Both copies of the range must start equal, or the first paintEvent would take the difference
    // for a zoom request.
    XYGrid->MaxScaleX = max_X;
    XYGrid->MinScaleX = min_X;
    XYGrid->MaxScaleY = max_Y;
    XYGrid->MinScaleY = min_Y;
    // With Val_Min at 0 this gives each line a range of 0 to 1, so the percent scaling for
    // Graf_Type 3 does not start from an empty range.
    Val_Max.fill(1);
}

TMyGraph::~TMyGraph() = default;

// ---------------------------------------------------------------- properties

#define MYGRAPH_SETTER(Name, Type, Field)                                                                        \
    void TMyGraph::Set##Name(Type V)                                                                             \
    {                                                                                                            \
        Field = V;                                                                                               \
        update();                                                                                                \
    }
// These setters only store the value and ask for a repaint. No layout is kept up to date here,
// because PaintAxes works it out anew in each paint.
MYGRAPH_SETTER(CaptionTop, const QString &, FCaptionTop)
MYGRAPH_SETTER(CaptionBottom, const QString &, FCaptionBottom)
MYGRAPH_SETTER(CaptionLeft, const QString &, FCaptionLeft)
MYGRAPH_SETTER(AproxOk, bool, FAproxOk)
MYGRAPH_SETTER(TimeOk, bool, FTimeOk)
MYGRAPH_SETTER(LenLeft, int, FLenLeft)
MYGRAPH_SETTER(LenTop, int, FLenTop)
MYGRAPH_SETTER(LenRight, int, FLenRight)
MYGRAPH_SETTER(LenBottom, int, FLenBottom)
MYGRAPH_SETTER(PointType, TPointType, FPointType)
MYGRAPH_SETTER(ColorGrid, TColor, FColorGrid)
#undef MYGRAPH_SETTER

#define MYGRAPH_COUNT_SETTER(Name, Field)                                                                        \
    void TMyGraph::Set##Name(int V)                                                                              \
    {                                                                                                            \
        if (V < 0)                                                                                               \
            return;                                                                                              \
        Field = V;                                                                                               \
        update();                                                                                                \
    }
MYGRAPH_COUNT_SETTER(NumX, FNumX)
MYGRAPH_COUNT_SETTER(NumY, FNumY)
MYGRAPH_COUNT_SETTER(NumGridX, FNumGridX)
MYGRAPH_COUNT_SETTER(NumGridY, FNumGridY)
MYGRAPH_COUNT_SETTER(DecX, FDecX)
MYGRAPH_COUNT_SETTER(DecY, FDecY)
#undef MYGRAPH_COUNT_SETTER

void TMyGraph::SetPenWidth(int V)
{
    if (V < 1)
        return;
    FPenWidth = V;
    update();
}

void TMyGraph::SetTimeMin(const QString &V)
{
    double t = 0;
    // The text counts only while FTimeOk is set and the time lies below max_X. To move a range of
    // 0 to 0.25 up to 0.5 to 0.75, the maximum must therefore be set first.
    if (!FTimeOk || !TimeTextToValue(V, t) || !(t < max_X))
        return;
    min_X = t;
    XYGrid->MinScaleX = t;
    FTimeMin = V;
    update();
}

void TMyGraph::SetTimeMax(const QString &V)
{
    double t = 0;
    if (!FTimeOk)
        return;
    // QTime has no hour 24, so a text that starts with "24" is taken as the end of the day, 1.0,
    // before any parsing.
    if (V.startsWith(QLatin1String("24")))
        t = 1.0;
    else if (!TimeTextToValue(V, t))
        return;
    if (!(t > min_X))
        return;
    max_X = t;
    XYGrid->MaxScaleX = t;
    FTimeMax = V;
    update();
}

void TMyGraph::SetMaxX(double V)
{
    // Both copies are written together. With only max_X changed, the next paintEvent would see a
    // difference and put the old value back from XYGrid.
    max_X = V;
    XYGrid->MaxScaleX = V;
    update();
}

void TMyGraph::SetMinX(double V)
{
    min_X = V;
    XYGrid->MinScaleX = V;
    update();
}

void TMyGraph::SetMaxY(double V)
{
    // An empty range has no scale, so equal ends are pushed one unit apart: a maximum of 5 over a
    // minimum of 5 becomes 6.
    if (V == min_Y)
        V = min_Y + 1;
    max_Y = V;
    XYGrid->MaxScaleY = V;
    update();
}

void TMyGraph::SetMinY(double V)
{
    // Mirror of SetMaxY: a minimum of 5 under a maximum of 5 becomes 4.
    if (V == max_Y)
        V = max_Y - 1;
    min_Y = V;
    XYGrid->MinScaleY = V;
    update();
}

// ---------------------------------------------------------------- painting

QString TMyGraph::weekDayText(double V) const
{
    // The day of the month serves as the weekday number, so only days 1 to 7 have a name and the
    // rest give an empty text. Day 1 formats TDateTime 2, a Monday; day 7 formats 7 % 7 + 1 = 1, a
    // Sunday.
    const int d = FormatDateTime(QStringLiteral("dd"), V).toInt();
    if (d < 1 || d > 7)
        return {};
    // Day 1 is Monday: the day names run from Sunday, as TDateTime 1 is one.
    return FormatDateTime(QStringLiteral("ddd"), double(d % 7 + 1));
}

// Draws the value axes from left to right, then the X axis. The order matters: each added value
// axis moves L.Left, and the X labels are placed from its final position. It also appends to
// LastLabels, stores the decimals found in FDecY and FDecX, and leaves FontXY set on the painter.
void TMyGraph::drawAxes(QPainter &P, TLayout &L)
{
    // Takes y as the top of the text, while drawText wants the baseline, hence the added ascent.
    // Every tick label goes through here so that LastLabels gets its rectangle.
    const auto text = [&](int x, int y, const QString &s, const QColor &c) {
        const QFontMetrics fm(P.font(), P.device());
        P.setPen(c);
        P.drawText(x, y + fm.ascent(), s);
        LastLabels.push_back({s, QRect(x, y, fm.horizontalAdvance(s), fm.height()), c});
    };
    // Only Graf_Type 3 colours an axis like its line. A colour print turns white into aqua, as
    // white would not show on white paper; a print without colour uses the label colour.
    const auto lineColour = [&](int k) {
        const TColor c = XYGrid->ColorLine[std::size_t(k)];
        if (Graf_Type != 3)
            return toQColor(FontXYColor);
        if (!L.Print)
            return toQColor(c);
        return L.Colour ? toQColor(c == clWhite ? clAqua : c) : toQColor(FontXYColor);
    };
    // Value axes.
    P.setFont(FontXY);
    for (int k = 0; k < MaxGraphLines; ++k) {
        double lo = min_Y, hi = max_Y;
        if (Graf_Type == 3) {
            const double a = Val_Min[std::size_t(k)], b = Val_Max[std::size_t(k)];
            // With Graf_Type 3, min_Y and max_Y are percentages of each line's own range. For
            // Val_Min 20, Val_Max 60 and a shown range of 25 to 75, the axis runs from 20 + 40 *
            // 25 / 100 = 30 to 50.
            lo = a + (b - a) * min_Y / 100;
            hi = a + (b - a) * max_Y / 100;
        }
        TAxisStep s;
        if (FNumY > 0 && AxisStep(lo, hi, FNumY, false, s)) {
            FDecY = s.Dec;
            const QString fmt = AxisLabelFormat(s, false);
            const QColor c = lineColour(k);
            // One pixel less than the height, so that the highest value falls on the last row:
            // height 101 and a range of 0 to 50 give a scale of 2, and 50 lands 100 rows above the
            // base.
            const double scale = (L.Height - 1) / (hi - lo);
            // On screen the first axis uses the fixed margin FLenLeft. Every further axis, and in
            // print the first one too, makes its own room from the wider of its two end labels.
            // Print also narrows the plot by that amount, which keeps its right edge in place.
            if (L.Print || k > 0) {
                const int grow = std::max(textSize(P, FormatAxisLabel(fmt, false, hi)).width(),
                                          textSize(P, FormatAxisLabel(fmt, false, lo)).width()) +
                                 6;
                L.Left += grow;
                if (L.Print)
                    L.Width -= grow;
            }
            const int base = L.Top + L.Height - (L.Print ? 1 : 0);
            for (double v : LabelValues(lo, hi, s.Step)) {
                const QString t = FormatAxisLabel(fmt, false, v);
                const QSize ts = textSize(P, t);
                const double p = (v - lo) * scale;
                const int y = base - NearestInt(p);
                P.setPen(c);
                P.drawLine(L.Left - 3, y, L.Left, y);
                const int tx = L.Left - ts.width() - 4;
                // The top of the label lies half a text height above its tick, which centres it on
                // the tick.
                text(tx, L.Top + L.Height - NearestInt(p + ts.height() / 2.0), t, c);
                if (k == 0)
                    L.AxisOneLabelLeft = tx;
            }
        }
        // Only Graf_Type 3 has further axes, and the first line without points ends them, even if
        // a later line has some.
        if (Graf_Type != 3 || k + 1 >= MaxGraphLines || XYGrid->DeltaPoints[std::size_t(k + 1)] <= 0)
            break;
        // Rules off this axis at its right edge before the next pass moves L.Left on.
        P.setPen(toQColor(FontXYColor));
        P.drawLine(L.Left - 1, L.Top, L.Left - 1, L.Top + L.Height);
    }
    // X axis.
    const double w = L.Print ? L.Width - 1 : L.W - L.Left - FLenRight;
    TAxisStep s;
    // A range that reaches below zero gets plain number labels even while FTimeOk is set.
    const bool time = FTimeOk && min_X >= 0 && max_X >= 0;
    if (FNumX > 0 && AxisStep(min_X, max_X, FNumX, time, s)) {
        FDecX = s.Dec;
        const QString fmt = AxisLabelFormat(s, time);
        const double scale = w / (max_X - min_X);
        const int ty = L.Top + L.Height + 2;
        const QColor c = toQColor(FontXYColor);
        // Larger than any fraction of a day, so the first label gets a date row.
        double prev = 999;
        for (double v : LabelValues(min_X, max_X, s.Step)) {
            const QString t = FormatAxisLabel(fmt, time, v);
            const QSize ts = textSize(P, t);
            const int dy = ts.height() - NearestInt(ts.height() / 4.0);
            const int px = NearestInt((v - min_X) * scale) + L.Left;
            P.setPen(c);
            P.drawLine(px, ty - 1, px, ty + 2);
            const int x0 = NearestInt((v - min_X) * scale - ts.width() / 2.0) + L.Left;
            text(x0, ty, t, c);
            if (Date_) {
                // The small shift, under a tenth of a second, keeps a midnight that rounding left
                // just below a whole number from counting as the end of the day before.
                const double f = (v + 1e-6) - std::floor(v + 1e-6);
                // The time of day has not grown since the previous label, so a new day has begun.
                // Labels at 1.25, 1.75 and 2.25 get a date row under the first and third; labels a
                // whole day apart each get one.
                if (prev >= f) {
                    QString row;
                    if (Week_)
                        row = weekDayText(v);
                    else
                        row = FormatDateTime(fmt == QLatin1String("dd") ? QStringLiteral("mm") : QStringLiteral("dd"), v);
                    text(x0, ty + dy, row, c);
                    // Here the labels are days already, so the first row below shows the month, or
                    // the weekday name if Week_ is set, and the year follows in a second row.
                    if (fmt == QLatin1String("dd"))
                        text(x0, ty + 2 * dy, FormatDateTime(QStringLiteral("yy"), v), c);
                }
                prev = f;
            }
            L.LastDy = dy;
            L.LastTh = ts.height();
        }
    }
}

// Lays out and draws all that surrounds the plot on screen. drawAxes has to run in the middle: the
// bottom margin must be known before it, while left_y and XYGridWidth follow from the room its
// labels took. paintEvent and syncGrid then read left_y, XYGridWidth and XYGridHeight.
void TMyGraph::PaintAxes(QPainter &P)
{
    LastLabels.clear();
    const int W = width(), H = height();
    TLayout L;
    L.W = W;
    L.H = H;
    if (!FCaptionTop.isEmpty()) {
        P.setFont(font());
        const QSize ts = textSize(P, FCaptionTop);
        const int x = NearestInt((W - ts.width()) / 2.0), y = NearestInt((FLenTop - ts.height()) / 2.0);
        P.setPen(Qt::black);
        P.drawText(x, y + QFontMetrics(P.font(), P.device()).ascent(), FCaptionTop);
        LastLabels.push_back({FCaptionTop, QRect(QPoint(x, y), ts), Qt::black});
    }
    std::vector<int> legend;
    // The first line without points ends the list. Unnamed lines are skipped, but the others keep
    // their index, which also selects their colour.
    for (int k = 0; k < MaxGraphLines && XYGrid->DeltaPoints[std::size_t(k)] > 0; ++k)
        if (!XYGrid->NameLine[std::size_t(k)].isEmpty())
            legend.push_back(k);
    P.setFont(FontBottom);
    // The height comes from the font metrics, so the letter used makes no difference.
    const int rowH = textSize(P, QStringLiteral("Щ")).height();
    L_B1 = rowH * int(legend.size()) + FLenBottom;
    XYGridHeight = H - (FLenTop + L_B1) + 1;
    L.Left = FLenLeft;
    L.Top = FLenTop;
    L.Height = H - L_B1 - FLenTop;
    // Screen rows: ticks at H - L_B1 - p.
    L.Height = H - L_B1 - L.Top;
    {
        // The value axes count their rows from H - L_B1 with the plot's own height.
        TLayout A = L;
        // With H 400, FLenTop 30 and L_B1 72, XYGridHeight is 299 and A.Top 29, so the base row is
        // 328. The highest value lies 298 rows above it, on row 30, which is FLenTop.
        A.Height = XYGridHeight;
        A.Top = H - L_B1 - XYGridHeight;
        drawAxes(P, A);
        L.Left = A.Left;
        L.AxisOneLabelLeft = A.AxisOneLabelLeft;
        L.LastDy = A.LastDy;
        L.LastTh = A.LastTh;
    }
    left_y = L.Left;
    XYGridWidth = W - (left_y + FLenRight) + 1;
    P.setFont(FontBottom);
    const int dy = L.LastDy;
    if (!FCaptionBottom.isEmpty()) {
        const QSize ts = textSize(P, FCaptionBottom);
        const int x = NearestInt((XYGridWidth - ts.width()) / 2.0) + left_y, y = H - L_B1 + dy;
        P.setPen(toQColor(FontBottomColor));
        P.drawText(x, y + QFontMetrics(P.font(), P.device()).ascent(), FCaptionBottom);
        LastLabels.push_back({FCaptionBottom, QRect(QPoint(x, y), ts), toQColor(FontBottomColor)});
    }
    const int th = rowH;
    for (std::size_t row = 0; row < legend.size(); ++row) {
        const int k = legend[row];
        const QString &name = XYGrid->NameLine[std::size_t(k)];
        // The bottom caption's row above the legend is kept free even when that caption is empty.
        const int y = H - L_B1 + dy + th + int(row) * th;
        const QColor c = toQColor(XYGrid->ColorLine[std::size_t(k)]);
        P.setPen(c);
        P.drawText(left_y, y + QFontMetrics(P.font(), P.device()).ascent(), name);
        LastLabels.push_back({name, QRect(QPoint(left_y, y), textSize(P, name)), c});
    }
    if (!FCaptionLeft.isEmpty()) {
        P.setFont(FontLeft);
        const QSize ts = textSize(P, FCaptionLeft);
        const int x = L.AxisOneLabelLeft - ts.height() - 2;
        // The text runs upwards from this point, so y is its lower end. With FLenTop 30, a plot
        // height of 299 and a text 99 long, y is 229 and the text reaches up to 130, centred on
        // the plot.
        const int y = FLenTop + NearestInt((XYGridHeight + ts.width()) / 2.0);
        P.save();
        P.translate(x, y);
        P.rotate(-90);
        P.setPen(toQColor(FontLeftColor));
        P.drawText(0, QFontMetrics(P.font(), P.device()).ascent(), FCaptionLeft);
        P.restore();
        // The text is turned by a quarter, so its width and height change places in the recorded
        // rectangle.
        LastLabels.push_back({FCaptionLeft, QRect(x, y - ts.width(), ts.height(), ts.width()), toQColor(FontLeftColor)});
    }
}

// Must follow PaintAxes on screen, since it places the plot area from left_y, XYGridWidth and
// XYGridHeight.
void TMyGraph::syncGrid()
{
    TGrid *g = XYGrid;
    // Margins larger than the panel would give a negative size, so at least one pixel remains.
    const QRect r(left_y, FLenTop, std::max(1, XYGridWidth), std::max(1, XYGridHeight));
    if (g->geometry() != r)
        g->setGeometry(r);
    g->PenWidth = FPenWidth;
    g->NumX = FNumGridX;
    g->NumY = FNumGridY;
    // MaxX and its siblings are the range the plot shows; MaxScaleX and its siblings are the range
    // asked for. The mouse handlers copy the first into the second as the starting point of a
    // zoom.
    g->MaxX = max_X;
    g->MinX = min_X;
    g->MaxY = max_Y;
    g->MinY = min_Y;
    g->Color = fromQColor(palette().color(QPalette::Window));
    g->ColorGrid = FColorGrid;
    g->ColorBorder = FontXYColor;
    g->AproxOk = FAproxOk;
    g->TimeOk = FTimeOk;
    g->PointType = FPointType;
    g->update();
}

void TMyGraph::paintEvent(QPaintEvent *Event)
{
    QFrame::paintEvent(Event);
    // Zoom requests come back through the plot area.
    if (max_X != XYGrid->MaxScaleX || min_X != XYGrid->MinScaleX) {
        max_X = XYGrid->MaxScaleX;
        min_X = XYGrid->MinScaleX;
    }
    if (max_Y != XYGrid->MaxScaleY || min_Y != XYGrid->MinScaleY) {
        max_Y = XYGrid->MaxScaleY;
        min_Y = XYGrid->MinScaleY;
        // Both copies are changed, so the next paint finds them equal. A range of 3 to 3 becomes 3
        // to 4.
        if (!(max_Y > min_Y)) // a zoom never leaves an empty range
            max_Y = XYGrid->MaxScaleY = min_Y + 1;
    }
    QPainter p(this);
    PaintAxes(p);
    // Read only after PaintAxes, which sets these for the current size and labels.
    const int T = FLenTop, L = left_y, w = XYGridWidth, h = XYGridHeight;
    p.setPen(QColor(0x80, 0x80, 0x80));
    // Grey above and to the left, white below and to the right, one pixel outside the plot area:
    // together they make it look sunken.
    p.drawPolyline(QPolygon({QPoint(L + w, T - 1), QPoint(L - 1, T - 1), QPoint(L - 1, T + h + 1)}));
    p.setPen(Qt::white);
    p.drawPolyline(QPolygon({QPoint(L, T + h), QPoint(L + w, T + h), QPoint(L + w, T - 1)}));
    syncGrid();
}

// Works by using up the rectangle: the title comes off the top, caption, legend and X label rows
// off the bottom, the value axes off the left, and the plot gets the rest. LastLabels then
// describes this picture instead of the last screen paint.
void TMyGraph::PrintToCanvas(QPainter &P, int PrintLeft, int PrintTop, int PrintWidth, int PrintHeight,
                             const QString &Name_, bool WithTitle)
{
    LastLabels.clear();
    const bool colour = TIniFile(LocalTempTmpName).ReadBool(Name_, QStringLiteral("Print_Color"), false);
    P.save();
    QFont title = font();
    title.setBold(true);
    title.setPointSize(10);
    P.setFont(title);
    if (WithTitle && !FCaptionTop.isEmpty()) {
        const QSize ts = textSize(P, FCaptionTop);
        P.setPen(Qt::black);
        const int x = PrintLeft + NearestInt((PrintWidth - ts.width()) / 2.0);
        P.drawText(x, PrintTop + QFontMetrics(P.font(), P.device()).ascent(), FCaptionTop);
        LastLabels.push_back({FCaptionTop, QRect(QPoint(x, PrintTop), ts), Qt::black});
        PrintHeight -= ts.height();
        PrintTop += ts.height();
    }
    std::vector<int> legend;
    for (int k = 0; k < MaxGraphLines && XYGrid->DeltaPoints[std::size_t(k)] > 0; ++k)
        if (!XYGrid->NameLine[std::size_t(k)].isEmpty())
            legend.push_back(k);
    P.setFont(FontBottom);
    const int rowH = textSize(P, QStringLiteral("Щ")).height();
    if (!FCaptionBottom.isEmpty())
        PrintHeight -= textSize(P, FCaptionBottom).height();
    // The legend takes room only in a colour print. The test must match the one before the legend
    // is drawn below, or its rows would run past the rectangle or leave a gap.
    if (colour)
        PrintHeight -= rowH * int(legend.size());
    P.setFont(FontXY);
    const QSize sh = textSize(P, QStringLiteral("Щ"));
    // The last X label is centred on its tick and can reach past the plot, so a letter's width is
    // left free on the right.
    PrintWidth -= sh.width();
    PrintHeight -= sh.height() * (Date_ ? 2 : 1);
    TLayout L;
    L.Print = true;
    L.Colour = colour;
    L.Left = PrintLeft;
    L.Top = PrintTop;
    L.Width = PrintWidth;
    L.Height = PrintHeight;
    drawAxes(P, L);
    // drawAxes has moved the left edge and narrowed the plot: a label room of 27 turns left 100
    // and width 600 into 127 and 573, with the right edge still at 700. Caption, legend and plot
    // must use the new values.
    PrintLeft = L.Left;
    PrintWidth = L.Width;
    P.setFont(FontBottom);
    const int dy = L.LastDy;
    if (!FCaptionBottom.isEmpty()) {
        const QSize ts = textSize(P, FCaptionBottom);
        const int x = NearestInt((PrintWidth - ts.width()) / 2.0) + PrintLeft, y = PrintTop + PrintHeight + dy;
        P.setPen(toQColor(FontBottomColor));
        P.drawText(x, y + QFontMetrics(P.font(), P.device()).ascent(), FCaptionBottom);
        LastLabels.push_back({FCaptionBottom, QRect(QPoint(x, y), ts), toQColor(FontBottomColor)});
    }
    if (colour)
        for (std::size_t row = 0; row < legend.size(); ++row) {
            const int k = legend[row];
            const TColor c = XYGrid->ColorLine[std::size_t(k)];
            const QColor qc = toQColor(c == clWhite ? clAqua : c);
            const QString &name = XYGrid->NameLine[std::size_t(k)];
            const int y = PrintTop + PrintHeight + dy + rowH + int(row) * rowH;
            P.setPen(qc);
            P.drawText(PrintLeft, y + QFontMetrics(P.font(), P.device()).ascent(), name);
            LastLabels.push_back({name, QRect(QPoint(PrintLeft, y), textSize(P, name)), qc});
        }
    P.restore();
    P.save();
    P.setFont(FontXY);
    // Brings range and style in XYGrid up to date before it prints, as a setter may have run since
    // the last paint.
    syncGrid();
    XYGrid->PrintGraph(P, PrintLeft, PrintTop, PrintWidth, PrintHeight, Name_);
    P.restore();
}

void TMyGraph::Print(QPainter &Printer, const QString &Name_, int Delta_)
{
    const TPrinterCaps c = PrinterCaps(ProgramPrinter());
    // Millimetres per pixel; the lower bound of 1 avoids a division by zero when the driver
    // reports no resolution.
    const double mmx = double(c.HorzSize) / std::max(1, c.HorzRes);
    const double mmy = double(c.VertSize) / std::max(1, c.VertRes);
    const int unLeft = NearestInt(c.PhysicalOffsetX * mmx), unTop = NearestInt(c.PhysicalOffsetY * mmy);
    // The strip the printer cannot reach on the right is what remains of the sheet after the left
    // offset and the printable width. At 0.05 mm per pixel, 4200 - 4000 - 100 = 100 pixels make 5
    // mm.
    const int unRight = NearestInt(mmx * (c.PhysicalWidth - c.HorzRes - c.PhysicalOffsetX));
    const int unBottom = NearestInt(mmy * (c.PhysicalHeight - c.VertRes - c.PhysicalOffsetY));
    TIniFile ini(LocalTempTmpName);
    const QString def = QStringLiteral("Def_Prn_");
    int top = ini.ReadInteger(def, QStringLiteral("Print_Top"), 5);
    int left = ini.ReadInteger(def, QStringLiteral("Print_Left"), 20);
    int bottom = ini.ReadInteger(def, QStringLiteral("PrintBottom"), 5);
    int right = ini.ReadInteger(def, QStringLiteral("Print_Right"), 5);
    // With Print_Auto on, which is the default, the common margins hold. Otherwise the graph's own
    // section is read, and each key absent there falls back to the common value.
    if (!ini.ReadBool(Name_, QStringLiteral("Print_Auto"), true)) {
        top = ini.ReadInteger(Name_, QStringLiteral("Print_Top"), top);
        left = ini.ReadInteger(Name_, QStringLiteral("Print_Left"), left);
        bottom = ini.ReadInteger(Name_, QStringLiteral("Print_Bottom"), bottom);
        right = ini.ReadInteger(Name_, QStringLiteral("Print_Right"), right);
    }
    // A margin smaller than the unreachable strip is raised to it, so the differences taken for
    // bottomPx and rightPx cannot be negative.
    top = std::max(top, unTop);
    left = std::max(left, unLeft);
    bottom = std::max(bottom, unBottom);
    right = std::max(right, unRight);
    const int printTop = NearestInt(top / mmy);
    const int printLeft = NearestInt(left / mmx) + Delta_;
    const int bottomPx = NearestInt((bottom - unBottom) / mmy);
    // Counted from the edge of the printable area: a margin of 15 mm with 5 mm unreachable leaves
    // 10 mm, or 200 pixels at 0.05 mm each.
    const int rightPx = NearestInt((right - unRight) / mmx);
    // Delta_ is part of printLeft, so it moves the left edge and changes the width by as much,
    // while the right edge stays.
    PrintToCanvas(Printer, printLeft, printTop, c.HorzRes - printLeft - rightPx, c.VertRes - printTop - bottomPx,
                  Name_);
}

// ---------------------------------------------------------------- mouse

QString TMyGraph::StatusText(int X, int Y, bool Band) const
{
    const TGrid *g = XYGrid;
    const double x = g->ScaleX != 0 ? X / g->ScaleX + g->MinX : 0;
    // Rows count downwards, values upwards. In a plot 300 high with MinY 10 and 2 pixels per unit,
    // row 299 reads 10 and row 99 reads 200 / 2 + 10 = 110. A zero scale reads as 0.
    const double y = g->ScaleY != 0 ? (g->height() - Y - 1) / g->ScaleY + g->MinY : 0;
    const QString yText = QStringLiteral("/ %1 ) ").arg(y, 0, 'f', 2);
    if (!FTimeOk)
        return QStringLiteral(" ( %1 / %2 ) ").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2);
    QString band;
    // Adds the size of the band as a time span and a value span: at 2400 pixels per day, a band
    // 100 pixels wide reads 01:00:00.
    if (Band && FTimeOk && !FBand.isEmpty() && g->ScaleX != 0 && g->ScaleY != 0)
        band = FormatDateTime(QStringLiteral(" [ hh:nn:ss "), FBand.width() / g->ScaleX) +
               QStringLiteral("/ %1 ] ").arg(FBand.height() / g->ScaleY, 0, 'f', 2);
    if (!Date_)
        return FormatDateTime(QStringLiteral(" ( hh:nn:ss "), x) + yText + band;
    if (Week_) {
        const QString day = weekDayText(x);
        if (day.isEmpty())
            return {};
        return QStringLiteral(" ( ") + day + FormatDateTime(QStringLiteral(" hh:nn:ss "), x) + yText + band;
    }
    return FormatDateTime(QStringLiteral(" ( dd.mm.yy hh:nn:ss "), x) + yText + band;
}

// Returning true keeps the handled mouse events from TGrid's own handlers.
bool TMyGraph::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == XYGrid) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress: GridMouseDown(static_cast<QMouseEvent *>(Event)); return true;
        case QEvent::MouseMove: GridMouseMove(static_cast<QMouseEvent *>(Event)); return true;
        case QEvent::MouseButtonRelease:
            // A release with no drag under way is swallowed, for instance after PanelMouseMove has
            // ended the drag.
            if (FDragging)
                GridMouseUp(static_cast<QMouseEvent *>(Event));
            return true;
        case QEvent::Paint: {
            // The plot area paints first; the band lies over it.
            XYGrid->removeEventFilter(this);
            QCoreApplication::sendEvent(XYGrid, Event);
            XYGrid->installEventFilter(this);
            if (!FBand.isEmpty()) {
                QPainter p(XYGrid);
                // XOR with white inverts the colours beneath, so the dots stand out from both
                // light and dark parts of the plot.
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p.setPen(QPen(Qt::white, 1, Qt::DotLine));
                p.drawRect(FBand.adjusted(0, 0, -1, -1));
            }
            return true;
        }
        default: break;
        }
    }
    return QFrame::eventFilter(Watched, Event);
}

void TMyGraph::GridMouseDown(QMouseEvent *E)
{
    const QPoint pt = E->position().toPoint();
    Point0 = StartPtr = EndPtr = pt;
    // Starts from the range on show, so a release that does not zoom leaves paintEvent nothing to
    // take over.
    XYGrid->MaxScaleX = XYGrid->MaxX;
    XYGrid->MinScaleX = XYGrid->MinX;
    XYGrid->MaxScaleY = XYGrid->MaxY;
    XYGrid->MinScaleY = XYGrid->MinY;
    FDragging = true;
    FBand = QRect();
    StatBar->showMessage(StatusText(pt.x(), pt.y(), false));
}

void TMyGraph::GridMouseMove(QMouseEvent *E)
{
    const QPoint pt = E->position().toPoint();
    const Qt::KeyboardModifiers mods = E->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The band follows only the left button alone, with no modifier or just Ctrl. Whether it
    // becomes a zoom is decided in GridMouseUp.
    if (FDragging && E->buttons() == Qt::LeftButton && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        // StartPtr is the upper left and EndPtr the lower right corner whichever way the mouse
        // went. Point0 keeps the press point, from which GridMouseUp tells the direction.
        StartPtr = QPoint(std::min(Point0.x(), pt.x()), std::min(Point0.y(), pt.y()));
        EndPtr = QPoint(std::max(Point0.x(), pt.x()), std::max(Point0.y(), pt.y()));
        FBand = QRect(StartPtr, EndPtr - QPoint(1, 1)); // right and bottom exclusive
        if (StartPtr.x() == EndPtr.x() || StartPtr.y() == EndPtr.y())
            FBand = QRect();
        XYGrid->update();
    }
    const QString s = StatusText(pt.x(), pt.y(), FDragging);
    StatBar->showMessage(s);
    if (FHintMode) {
        // Turns the status text into lines: " ( 1.00 / 2.00 ) " loses its first two characters,
        // the slash becomes a line break, the bracket goes, and the two spaces left at the end are
        // cut. An empty status text gives an empty hint.
        QString h = s.mid(2);
        h.replace(QLatin1Char('/'), QLatin1Char('\n')).replace(QLatin1Char('['), QLatin1Char('\n'));
        h.remove(QLatin1Char(')'));
        XYGrid->setToolTip(h.left(std::max<qsizetype>(0, h.size() - 2)));
    }
}

void TMyGraph::GridMouseUp(QMouseEvent *E)
{
    const QRect band = FBand;
    FBand = QRect();
    FDragging = false;
    // Ctrl must still be held at release; any other drag just removes the band.
    if ((E->modifiers() & Qt::ControlModifier) && E->button() == Qt::LeftButton && band.isValid()) {
        TGrid *g = XYGrid;
        g->MaxScaleX = g->MaxX;
        g->MinScaleX = g->MinX;
        g->MaxScaleY = g->MaxY;
        g->MinScaleY = g->MinY;
        if (g->ScaleX > 0 && g->ScaleY > 0) {
            const int left = StartPtr.x(), right = EndPtr.x(), top = StartPtr.y(), bottom = EndPtr.y();
            const int h = g->height();
            // Dragging right or down zooms in on that axis, left or up zooms out, each axis for
            // itself. With 0 to 100 shown at 5 pixels per unit, a drag from 100 to 200 gives 20 to
            // 40. The same band drawn from 200 to 100 gives 0 - 20 = -20 and 100 + (100 - 40) =
            // 160.
            const int sx = left == Point0.x() ? 1 : -1;
            const int sy = top == Point0.y() ? 1 : -1;
            const double minX = g->MinX + sx * left / g->ScaleX;
            const double maxX = g->MaxX - (g->MaxX - g->MinX - right / g->ScaleX) * sx;
            const double maxY = g->MaxY - (g->MaxY - g->MinY - (h - top) / g->ScaleY) * sy;
            const double minY = g->MinY + sy * (h - bottom) / g->ScaleY;
            // Each axis is tested alone: one whose new range is too narrow keeps the shown range,
            // while the other may still zoom.
            if (std::fabs(maxX - minX) > FiveSeconds) {
                g->MaxScaleX = std::max(minX, maxX);
                g->MinScaleX = std::min(minX, maxX);
            }
            if (std::fabs(maxY - minY) > FiveSeconds) {
                g->MaxScaleY = std::max(minY, maxY);
                g->MinScaleY = std::min(minY, maxY);
            }
        }
        // Repaints the whole panel, because it is paintEvent that takes the new range over and
        // redraws the labels.
        update();
    }
    XYGrid->update();
    StatBar->clearMessage();
}

// Also ends a drag under way; its later release is then ignored by eventFilter and does not zoom.
void TMyGraph::PanelMouseMove()
{
    StatBar->clearMessage();
    FDragging = false;
    if (!FBand.isEmpty()) {
        FBand = QRect();
        XYGrid->update();
    }
}

// Only the status bar is placed here. The plot area follows in the next paint, through syncGrid.
void TMyGraph::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    const int h = StatBar->sizeHint().height();
    StatBar->setGeometry(0, height() - h, width(), h);
}

void TMyGraph::mouseMoveEvent(QMouseEvent *)
{
    PanelMouseMove();
}

void TMyGraph::HintClick()
{
    // Switching on shows nothing until the next mouse move over the plot. Switching off has to
    // clear the tooltip, or the last values would stay.
    FHintMode = !FHintMode;
    if (!FHintMode)
        XYGrid->setToolTip(QString());
}

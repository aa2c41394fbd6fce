/*
 * Computes axis steps, grid lines and labels, and paints a plot of several polylines on a widget
 * or into a print rectangle. AxisStep picks a round step, GridLineValues and LabelValues turn it
 * into positions, and TMapping turns values into pixels. The lines lie one after another in
 * DataXY, with their lengths in DeltaPoints. On screen ClearGrid must run before ShowGraph or
 * ShowLine, because it sets the scales they use; PrintGraph works out its own. A coordinate too
 * large for a pixel raises TPixelRangeError, which ends just the grid or line being drawn.
 */
#include "output/Grid.h"

#include "foundation/TempTmp.h"
#include "foundation/vexUtils.h"
#include "platform/core/IniFile.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{

// Far more lines than any step gives; a bound so no range can loop forever.
constexpr int MaxAxisLines = 100000;

// Its own type, so the drawing methods can catch exactly this case and let other errors through.
struct TPixelRangeError : std::range_error {
    TPixelRangeError() : std::range_error("coordinate out of range") {}
};

int pixel(double V)
{
    // The bound keeps the rounded value well inside int, with room for the offsets TMapping adds.
    // The comparison is negated because NaN fails every comparison and would slip through a plain
    // "greater than" test.
    if (!(std::fabs(V) <= 1e9)) // also NaN
        throw TPixelRangeError();
    return int(std::lrint(V)); // halves to even in the default rounding mode
}

QColor printLineColor(TColor C, bool Colour)
{
    if (!Colour)
        return Qt::black;
    // White lines would vanish on the white ground that PrintGraph fills, so they are printed in
    // aqua.
    return toQColor(C == clWhite ? clAqua : C);
}

} // namespace

// Rounds 2.5 to 2 and 3.5 to 4. Non-finite input gives 0 and large values stop at the int limits,
// since converting a double outside the range of int is undefined.
int NearestInt(double V)
{
    if (!std::isfinite(V))
        return 0;
    const double r = std::nearbyint(V); // the default mode rounds halves to even
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

bool DecimalStep(double Raw, TAxisStep &Out)
{
    if (!(Raw > 0) || !std::isfinite(Raw))
        return false;
    double m = 1;
    int d = 0;
    for (int guard = 0; guard < 2000; ++guard) {
        if (1 * m > Raw) {
            m /= 10;
            ++d;
        } else if (10 * m < Raw) {
            m *= 10;
        } else {
            for (double k : {1.0, 2.5, 5.0, 10.0})
                if (k * m >= Raw) {
                    Out.Step = k * m;
                    // A factor of 2.5 needs one more decimal while m is at most 1: Raw 0.2 gives
                    // 0.25 with two decimals, while Raw 20 gives 25 with none.
                    Out.Dec = d + (k == 2.5 && m <= 1 ? 1 : 0);
                    Out.Days = false;
                    return Out.Step > 0;
                }
            Out.Step = 10 * m;
            Out.Dec = d;
            return true;
        }
        // Repeated scaling can run m down to zero or up to infinity for extreme input; no step
        // exists then.
        if (m == 0 || !std::isfinite(m))
            return false;
    }
    return false;
}

bool TimeStep(double Raw, TAxisStep &Out)
{
    if (!(Raw > 0) || !std::isfinite(Raw))
        return false;
    // Whole days are rounded down, so a raw step of 2.7 days becomes 2 and the axis gets more
    // lines than asked for rather than fewer.
    if (Raw >= 1) {
        Out.Step = std::floor(Raw);
        Out.Dec = 0;
        Out.Days = true;
        return true;
    }
    constexpr double second = 1.0 / 86400;
    double m = 1;
    int level = 3;
    // m is the unit in seconds: 1, 60 or 3600, with level 3, 2 or 1. Raw 0.01 day is 864 s, more
    // than 30 s but less than 30 min, so the unit is the minute and the loop below picks 15 min.
    // Raw is below one day here, so the search ends at hours at the latest.
    while (30 * second * m < Raw) {
        m *= 60;
        --level;
    }
    for (int t : {1, 2, 4, 5, 6, 10, 12, 15, 24, 30})
        if (t * second * m >= Raw) {
            Out.Step = t * second * m;
            break;
        }
    Out.Dec = level;
    Out.Days = false;
    return Out.Step > 0;
}

bool AxisStep(double Min, double Max, int Num, bool Time, TAxisStep &Out)
{
    if (Num <= 0 || !std::isfinite(Min) || !std::isfinite(Max) || !(Max > Min))
        return false;
    // Num is a wish, not a promise: rounding the step changes the real number of divisions. The
    // range -1 to 1 in 2 divisions gives a raw step of 1, which stays 1.
    const double raw = (Max - Min) / Num;
    return Time ? TimeStep(raw, Out) : DecimalStep(raw, Out);
}

std::vector<double> GridLineValues(double Min, double Max, double Step)
{
    std::vector<double> out;
    if (!(Step > 0) || !std::isfinite(Min) || !std::isfinite(Max))
        return out;
    double v = NearestInt(Min / Step) * Step;
    if (std::fabs(Min / Step) > 1e9)
        return out;
    // The nearest multiple may lie above Min, so it is moved back one step. The loop adds a step
    // before storing, so the first stored value lies above Min.
    if (v > Min)
        v -= Step;
    // The small margin keeps a line off Max despite rounding: 0 to 10 by 2.5 gives 2.5, 5 and 7.5,
    // because 7.5 is already past the limit.
    const double limit = Max - Step - 1e-9;
    while (v <= limit && int(out.size()) < MaxAxisLines) {
        v += Step;
        out.push_back(v);
    }
    return out;
}

std::vector<double> LabelValues(double Min, double Max, double Step)
{
    std::vector<double> out;
    if (!(Step > 0) || !std::isfinite(Min) || !std::isfinite(Max) || std::fabs(Min / Step) > 1e9)
        return out;
    double v = NearestInt(Min / Step) * Step;
    // Unlike the grid lines, a multiple equal to Min is stepped back too, so that the first
    // addition lands on Min and it gets a label.
    if (v >= Min)
        v -= Step;
    // Here the margin is added, so Max is reached: 0 to 10 by 2.5 gives 0, 2.5, 5, 7.5 and 10.
    const double limit = Max - Step + 1e-9;
    while (v <= limit && int(out.size()) < MaxAxisLines) {
        v += Step;
        out.push_back(v);
    }
    return out;
}

QString AxisLabelFormat(const TAxisStep &S, bool Time)
{
    // Dec has two meanings: decimals for numbers, and for times the level from TimeStep, where 3
    // shows seconds, 2 minutes and 1 hours.
    if (!Time)
        return QStringLiteral("%.%1f").arg(S.Dec);
    if (S.Days)
        return QStringLiteral("dd");
    return S.Dec >= 3 ? QStringLiteral("h:nn:ss") : S.Dec == 2 ? QStringLiteral("h:nn") : QStringLiteral("h");
}

QString FormatAxisLabel(const QString &Format, bool Time, double V)
{
    if (Time)
        return FormatDateTime(Format, V);
    // "%.<d>f"
    const int d = Format.mid(2, Format.size() - 3).toInt();
    // Values that would round to zero are set to zero before printing. With one decimal the
    // threshold is 0.05, so -0.04 prints as "0.0".
    if (std::fabs(V) < 0.5 * std::pow(10.0, -d))
        V = 0; // a label on zero reads "0", not "-0"
    return QString::number(V, 'f', d);
}

// ---------------------------------------------------------------- TGrid

struct TGrid::TMapping {
    int Left = 0, Top = 0, W = 0, H = 0;
    double MinX = 0, MinY = 0, SX = 0, SY = 0;
    int x(double V) const { return Left + pixel((V - MinX) * SX); }
    // Pixel rows grow downwards, so Y is counted from the bottom row. With Top 0, H 101, a range
    // of -1 to 1 and SY 50, the value 1 maps to row 0 and -1 to row 100.
    int y(double V) const { return Top + (H - 1) - pixel((V - MinY) * SY); }
};

TGrid::TGrid(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("XYGrid"));
    ColorLine.fill(clRed);
    for (int k = 0; k < MaxGraphLines; ++k)
        NameLine[std::size_t(k)] = QString::number(k + 1);
    DeltaPoints[0] = 1000;
    DataXY.resize(std::size_t(NumPoints) + 1);
    for (int i = 0; i <= NumPoints; ++i) {
        const double a = (2.0 * i / 2.75) * M_PI / 360;
        DataXY[std::size_t(i)] = {std::cos(a), std::sin(a)};
    }
    resize(100, 100);
    setWindowTitle(QStringLiteral(" "));
}

int TGrid::LineStart(int K) const
{
    int start = 0;
    // Lines with a negative count take no room in DataXY: counts of 5, -1 and 3 start at 0, 5 and
    // 5. K may equal the number of lines but not exceed it.
    for (int j = 0; j < K; ++j)
        start += std::max(0, DeltaPoints[std::size_t(j)]);
    return start;
}

void TGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The order matters: ClearGrid fills the background and sets ScaleX and ScaleY, which
    // ShowGraph reads.
    ClearGrid(p);
    ShowGraph(p);
}

void TGrid::drawGridLines(QPainter &P, const TMapping &M)
{
    TAxisStep s;
    // Only X can be a time axis. An axis without a valid step simply gets no lines, and a
    // TPixelRangeError is left for the caller to catch.
    if (AxisStep(MinX, MaxX, NumX, TimeOk, s))
        for (double v : GridLineValues(MinX, MaxX, s.Step)) {
            const int x = M.x(v);
            P.drawLine(x, M.Top + 1, x, M.Top + M.H - 1);
        }
    if (AxisStep(MinY, MaxY, NumY, false, s))
        for (double v : GridLineValues(MinY, MaxY, s.Step)) {
            const int y = M.y(v);
            P.drawLine(M.Left + 1, y, M.Left + M.W - 1, y);
        }
}

void TGrid::ClearGrid(QPainter &P)
{
    const int W = width(), H = height();
    // The differences are tested as well as the order, because two finite limits can be so far
    // apart that their difference overflows to infinity.
    const bool ranges = MaxX > MinX && MaxY > MinY && std::isfinite(MaxX - MinX) && std::isfinite(MaxY - MinY);
    // Divides W - 1 so that MinX falls on the first pixel column and MaxX on the last. A scale of
    // 0 tells ShowGraph that there is nothing to draw.
    ScaleX = ranges ? (W - 1) / (MaxX - MinX) : 0;
    ScaleY = ranges ? (H - 1) / (MaxY - MinY) : 0;
    P.setPen(QPen(toQColor(ColorBorder), 0, Qt::SolidLine));
    P.setBrush(toQColor(Color));
    P.drawRect(0, 0, W - 1, H - 1);
    if (!ranges)
        return; // an empty range has no grid
    P.setPen(QPen(toQColor(ColorGrid), 0, Qt::DotLine));
    // An unusable coordinate ends the grid at the lines already drawn, and the curves can still be
    // painted afterwards.
    try {
        drawGridLines(P, TMapping{0, 0, W, H, MinX, MinY, ScaleX, ScaleY});
    } catch (const TPixelRangeError &) {
    }
}

bool TGrid::drawLine(QPainter &P, int K, const TMapping &M, bool Names)
{
    // Limits the count to the points DataXY really holds after this line's start, so a count
    // larger than the data does not read past the end.
    const int n = std::min<long long>(DeltaPoints[std::size_t(K)],
                                      std::max<long long>(0, (long long)DataXY.size() - LineStart(K)));
    const int start = LineStart(K);
    // Aprox_ true joins points directly, false draws steps. Any value other than 0, 1 or 2 keeps
    // the mode left by the line drawn before.
    switch (AproxLine[std::size_t(K)]) {
    case 0: Aprox_ = AproxOk; break;
    case 1: Aprox_ = false; break;
    case 2: Aprox_ = true; break;
    default: break;
    }
    if (OnLineDrawing)
        OnLineDrawing(K);
    std::vector<QLine> lines;
    lines.reserve(std::size_t(std::max(0, n)) * (Aprox_ ? 1 : 2));
    // Index of the last point whose segment kept its end after clipping. The extension to the
    // right edge depends on it.
    int last = -1;
    QPoint pen;
    bool named = !Names;
    // A segment mostly starts where the one before ended: its pixel is known.
    double endX = std::numeric_limits<double>::quiet_NaN(), endY = endX;
    QPoint endPixel;
    const auto segment = [&](double x1, double y1, double x2, double y2) {
        // NaN never equals anything, so the first segment always maps its start. Later ones reuse
        // the known pixel when the start is exactly the previous end.
        const QPoint a = x1 == endX && y1 == endY ? endPixel : QPoint(M.x(x1), M.y(y1));
        const QPoint b(M.x(x2), M.y(y2));
        endX = x2, endY = y2, endPixel = b;
        if (!named) {
            // The name goes beside the start of the first visible segment, once per line. Its
            // baseline lies one font descent above the point, so the text stands over the curve.
            named = true;
            const QFontMetrics fm(P.font(), P.device());
            P.save();
            P.setPen(Qt::black);
            P.drawText(a.x() + 4, a.y() - fm.height() + fm.ascent(), NameLine[std::size_t(K)]);
            P.restore();
        }
        if (a != b) {
            // Dense data puts many points in one pixel column: contiguous
            // vertical pieces there make one line covering the same pixels.
            QLine *last = lines.empty() ? nullptr : &lines.back();
            if (last && a.x() == b.x() && last->x1() == a.x() && last->x2() == a.x() && pen == a &&
                (last->p2() == a || last->p1() == a || (std::min(last->y1(), last->y2()) <= a.y() &&
                                                        a.y() <= std::max(last->y1(), last->y2())))) {
                // Widens the last vertical piece instead of adding one: with 10 to 20 stored, a
                // piece from 20 to 26 makes it 10 to 26, and one from 20 to 14 changes nothing.
                const int lo = std::min({last->y1(), last->y2(), b.y()}), hi = std::max({last->y1(), last->y2(), b.y()});
                *last = QLine(a.x(), lo, a.x(), hi);
            } else {
                lines.emplace_back(a, b);
            }
        }
        // Moves on even when the segment fell within one pixel and was not stored, so the next
        // piece and the end line start from the right place.
        pen = b;
    };
    try {
        for (int i = 0; i < n; ++i) {
            const TDoublePoint &p = DataXY[std::size_t(start + i)];
            // The last point is paired with itself. This zero-length segment draws nothing, but it
            // lets the loop record whether the last point is visible.
            TDoublePoint q = i < n - 1 ? DataXY[std::size_t(start + i + 1)] : p;
            // When X goes back, the segment shrinks to its start, so the curve breaks there and
            // goes on from the next point.
            if (q.X < p.X)
                q = p;
            if (Aprox_) {
                double x1 = p.X, y1 = p.Y, x2 = q.X, y2 = q.Y;
                if (ClipSegment(x1, y1, x2, y2)) {
                    // An unchanged end means the clipping did not cut point q off.
                    if (x2 == q.X && y2 == q.Y)
                        last = i;
                    segment(x1, y1, x2, y2);
                }
            } else {
                // A step is a horizontal piece at the old Y up to the new X, then a vertical piece
                // to the new Y. The two are clipped separately, as either may lie outside alone.
                double x1 = p.X, y1 = p.Y, x2 = q.X, y2 = p.Y;
                if (ClipSegment(x1, y1, x2, y2))
                    segment(x1, y1, x2, y2);
                x1 = q.X, y1 = p.Y, x2 = q.X, y2 = q.Y;
                if (ClipSegment(x1, y1, x2, y2)) {
                    if (x2 == q.X && y2 == q.Y)
                        last = i;
                    segment(x1, y1, x2, y2);
                }
            }
        }
        // The line is carried on level to the right edge just when its last point is visible;
        // otherwise pen would hold the place where the curve left the plot.
        if (EndLine[std::size_t(K)] && n > 0 && last == n - 1)
            lines.emplace_back(pen, QPoint(M.Left + M.W, pen.y()));
    } catch (const TPixelRangeError &) {
        // Segments are painted after the loop, so leaving here drops those collected for this
        // line, and the caller goes on with the next one.
        return false; // this line only
    }
    if (!lines.empty())
        P.drawLines(lines.data(), int(lines.size()));
    return true;
}

void TGrid::ShowGraph(QPainter &P)
{
    if (!(ScaleX > 0) || !(ScaleY > 0))
        return;
    const TMapping m{0, 0, width(), height(), MinX, MinY, ScaleX, ScaleY};
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine,
                                   Qt::NoPen};
    // Values outside the table fall back to a solid line, which keeps the index within bounds.
    const Qt::PenStyle style = PEN_STYLE >= 0 && PEN_STYLE < 6 ? styles[PEN_STYLE] : Qt::SolidLine;
    P.setBrush(Qt::NoBrush);
    for (int k = 0; k < MaxGraphLines; ++k) {
        const int n = DeltaPoints[std::size_t(k)];
        // A count of 0 ends the list, so lines after it are not drawn even if they have points; a
        // negative count hides one line and goes on.
        if (n == 0)
            break;
        if (n < 0)
            continue;
        P.setPen(QPen(toQColor(ColorLine[std::size_t(k)]), PenWidth, style));
        drawLine(P, k, m, false);
    }
}

void TGrid::ShowLine(QPainter &P)
{
    P.setBrush(Qt::NoBrush);
    // Uses the scales from the last ClearGrid, so that must have run for the current size and
    // ranges.
    const TMapping m{0, 0, width(), height(), MinX, MinY, ScaleX, ScaleY};
    for (int k = 0; k < MaxGraphLines; ++k) {
        const int n = DeltaPoints[std::size_t(k)];
        if (n == 0)
            break;
        if (n < 0)
            continue;
        const int start = LineStart(k);
        // A segment needs two points, and both must really be in DataXY before they are read
        // below.
        if (n < 2 || start + n > int(DataXY.size()))
            continue;
        const QColor c = toQColor(ColorLine[std::size_t(k)]);
        try {
            const TDoublePoint &a = DataXY[std::size_t(start + n - 2)], &b = DataXY[std::size_t(start + n - 1)];
            const QPoint pa(m.x(a.X), m.y(a.Y)), pb(m.x(b.X), m.y(b.Y));
            if (PointType != ptNone) {
                P.setPen(QPen(c, 1));
                // The marker sits on the earlier of the two points. QRect includes both corners,
                // so -3 to +2 is six pixels each way.
                const QRect r(QPoint(pa.x() - 3, pa.y() - 3), QPoint(pa.x() + 2, pa.y() + 2));
                PointType == ptEllipse ? P.drawEllipse(r) : P.drawRect(r);
            }
            P.setPen(QPen(c, PenWidth));
            QPoint cur = pa;
            if (!Aprox_) {
                P.drawLine(cur, QPoint(pb.x(), pa.y()));
                cur = QPoint(pb.x(), pa.y());
            }
            P.drawLine(cur, pb);
            if (EndLine[std::size_t(k)])
                P.drawLine(pb, QPoint(width(), pb.y()));
        } catch (const TPixelRangeError &) {
        }
    }
}

void TGrid::PrintGraph(QPainter &P, int PrintLeft, int PrintTop, int PrintWidth, int PrintHeight,
                       const QString &Name)
{
    bool colour = false;
    std::array<int, MaxGraphLines> widths{};
    {
        TIniFile ini(LocalTempTmpName);
        colour = ini.ReadBool(Name, QStringLiteral("Print_Color"), false);
        for (int k = 0; k < MaxGraphLines; ++k)
            widths[std::size_t(k)] = ini.ReadInteger(Name, QStringLiteral("Pen_Width%1").arg(k + 1), 2);
        try {
            // The values just read are written back, so that defaults used for missing keys appear
            // in the file and can be edited there.
            ini.WriteBool(Name, QStringLiteral("Print_Color"), colour);
            for (int k = 0; k < MaxGraphLines; ++k)
                ini.WriteInteger(Name, QStringLiteral("Pen_Width%1").arg(k + 1), widths[std::size_t(k)]);
        } catch (const std::exception &) {
            // A read-only folder still prints with what was read.
        }
    }
    P.save();
    P.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    P.setBrush(Qt::white);
    P.drawRect(PrintLeft, PrintTop, PrintWidth - 1, PrintHeight - 1);
    const bool ranges = MaxX > MinX && MaxY > MinY && std::isfinite(MaxX - MinX) && std::isfinite(MaxY - MinY);
    if (ranges) {
        // The print has its own scales, so ScaleX and ScaleY for the screen stay untouched.
        const TMapping m{PrintLeft, PrintTop, PrintWidth, PrintHeight,
                         MinX,      MinY,     (PrintWidth - 1) / (MaxX - MinX), (PrintHeight - 1) / (MaxY - MinY)};
        P.setPen(QPen(Qt::black, 1, Qt::DotLine));
        try {
            drawGridLines(P, m);
        } catch (const TPixelRangeError &) {
        }
        P.setBrush(Qt::NoBrush);
        for (int k = 0; k < MaxGraphLines; ++k) {
            const int n = DeltaPoints[std::size_t(k)];
            if (n == 0)
                break;
            if (n < 0)
                continue;
            // Negative widths from the file become 0, which Qt draws as a line one pixel wide.
            P.setPen(QPen(printLineColor(ColorLine[std::size_t(k)], colour), std::max(0, widths[std::size_t(k)]),
                          Qt::SolidLine));
            // Without colour the lines all print black, so their names are added to tell them
            // apart.
            drawLine(P, k, m, !colour);
        }
    }
    P.restore();
}

// Gathers up to two points, first ends inside the ranges, then crossings with the borders, and
// returns them in the original direction. With ranges of -1 to 1, the segment (0,0) to (2,1) keeps
// (0,0) and crosses x = 1 at y = 0 + 1 * 1 / 2, giving (0,0) to (1,0.5). When it returns false the
// arguments are unchanged.
bool TGrid::ClipSegment(double &X1, double &Y1, double &X2, double &Y2) const
{
    if ((X1 < MinX && X2 < MinX) || (X1 > MaxX && X2 > MaxX) || (Y1 < MinY && Y2 < MinY) ||
        (Y1 > MaxY && Y2 > MaxY))
        return false;
    // Strictly inside: an end exactly on a border is not taken here but found again as a crossing.
    const auto inside = [this](double x, double y) { return x > MinX && x < MaxX && y > MinY && y < MaxY; };
    if (inside(X1, Y1) && inside(X2, Y2))
        return true; // the common case: nothing to cut
    const auto between = [](double v, double a, double b) { return (a <= v && v <= b) || (b <= v && v <= a); };
    TDoublePoint pts[2];
    int count = 0;
    if (inside(X2, Y2))
        pts[count++] = {X2, Y2};
    if (inside(X1, Y1))
        pts[count++] = {X1, Y1};
    const double dX = X2 - X1, dY = Y2 - Y1;
    // The test for dX avoids a division by zero; a vertical segment can meet just the Y borders,
    // handled by the next loop.
    if (count < 2 && dX != 0)
        for (double x : {MinX, MaxX}) {
            if (count >= 2 || !between(x, X1, X2))
                continue;
            const double y = Y1 + (x - X1) * dY / dX;
            if (y >= MinY && y <= MaxY && between(y, Y1, Y2))
                pts[count++] = {x, y};
        }
    if (count < 2 && dY != 0)
        for (double y : {MinY, MaxY}) {
            if (count >= 2 || !between(y, Y1, Y2))
                continue;
            const double x = X1 + (y - Y1) * dX / dY;
            if (x >= MinX && x <= MaxX && between(x, X1, X2))
                pts[count++] = {x, y};
        }
    if (count == 0)
        return false;
    if (count == 1)
        pts[1] = pts[0]; // touches the ranges in one point: a dot
    const auto dist = [X1, Y1](const TDoublePoint &p) { return (p.X - X1) * (p.X - X1) + (p.Y - Y1) * (p.Y - Y1); };
    // The points may have been found in reverse order. The one nearer the original start goes
    // first, since drawLine joins pieces end to start; squared distances are enough to compare.
    if (dist(pts[0]) > dist(pts[1]))
        std::swap(pts[0], pts[1]);
    X1 = pts[0].X, Y1 = pts[0].Y, X2 = pts[1].X, Y2 = pts[1].Y;
    return true;
}

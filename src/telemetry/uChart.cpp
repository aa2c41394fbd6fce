/*
 * Copies a signal table into plain series and paints them in one window. The constructor reads the
 * table once, so painting never goes back to it and later changes show only in a newly opened
 * chart. ToggleSignTableChart keeps one such window behind a static pointer and alternates between
 * opening and closing it.
 */
#include "telemetry/uChart.h"

#include "telemetry/SignTable.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

TfrChart::TfrChart(const TSignTable *Table, QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frChart"));
    setWindowTitle(QStringLiteral("Статистика по выборке"));
    resize(995, 414);
    if (!Table)
        return;
    const uint32_t n = Table->Size();
    Series1.reserve(int(n));
    Series2.reserve(int(n));
    double sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const TSignRec r = Table->GetVal(i);
        Series1 << r.Count;
        Series2 << (r.TMA.isEmpty() ? 0 : 10);
        sum += r.Count;
    }
    Series3 = n ? sum / n : 0;
}

void TfrChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRect plot = rect().adjusted(40, 10, -10, -24);
    p.setPen(Qt::black);
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    const int n = int(Series1.size());
    // With no slots there is no maximum to take and no last index, so only the frame is drawn.
    if (n == 0)
        return;
    // The scale is at least 11, so the occupied level 10 stays inside the plot; a largest count of
    // 20 gives 22.
    const double top = std::max(10.0, *std::max_element(Series1.begin(), Series1.end())) * 1.1;
    // A single slot would divide by zero, so it sits at the left edge; of five slots across a
    // width of 401, slot 2 falls 200 pixels in.
    auto x = [&](int i) { return plot.left() + (n > 1 ? double(i) * (plot.width() - 1) / (n - 1) : 0.0); };
    auto y = [&](double v) { return plot.bottom() - v / top * (plot.height() - 1); };
    // Axis labels: the bottom, the top value and the last slot.
    p.drawText(QRect(0, plot.top() - 6, 36, 14), Qt::AlignRight, QString::number(top, 'f', 0));
    p.drawText(QRect(0, plot.bottom() - 8, 36, 14), Qt::AlignRight, QStringLiteral("0"));
    p.drawText(QRect(plot.right() - 80, plot.bottom() + 4, 80, 16), Qt::AlignRight, QString::number(n - 1));
    QPainterPath area;
    area.moveTo(x(0), y(0));
    for (int i = 0; i < n; ++i)
        area.lineTo(x(i), y(Series2.at(i)));
    area.lineTo(x(n - 1), y(0));
    area.closeSubpath();
    p.fillPath(area, QColor(0, 160, 0));
    p.setPen(QPen(Qt::red, 1));
    QPolygonF line;
    for (int i = 0; i < n; ++i)
        line << QPointF(x(i), y(Series1.at(i)));
    p.drawPolyline(line);
    p.setPen(QPen(QColor(230, 200, 0), 2));
    p.drawLine(QPointF(x(0), y(Series3)), QPointF(x(n - 1), y(Series3)));
}

TfrChart *ToggleSignTableChart(const TSignTable *Table)
{
    // Becomes null when the window deletes itself on closing, so the next call opens a new chart.
    static QPointer<TfrChart> chart;
    if (chart) {
        delete chart.data();
        return nullptr;
    }
    chart = new TfrChart(Table);
    chart->setAttribute(Qt::WA_DeleteOnClose);
    chart->show();
    return chart;
}

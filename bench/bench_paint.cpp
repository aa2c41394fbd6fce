// Painting cost of the canvas layer: the same primitives through TCanvas and
// straight on a QPainter into a 1920x1080 picture, and a scheme box of 10,000
// controls painted once. The figure to keep small is the ratio
// TCanvas / QPainter (aim: below 1.5).

#include "editor/MyScrollBox.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

namespace
{

// Draws one generated list of elements by two routes, the project's TCanvas and a plain QPainter,
// and compares the cost. makeItems supplies the list; paintCanvas, paintQPainter and
// BenchControl::Paint each draw the same picture from it, so a change to one has to be made in all
// three or the ratios lose their meaning. Two benchmarks time one route each, and the other two
// run both routes in every iteration and divide the summed times.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// One element's worth of drawing: a framed body, two leads, a contact
// circle and, for every fourth, a caption; colours change per element.
struct Item {
    int x, y;
    TColor pen, brush;
    bool caption;
};

std::vector<Item> makeItems(int n)
{
    std::vector<Item> items;
    items.reserve(std::size_t(n));
    const TColor colours[] = {clRed, clGreen, clBlue, clMaroon, clNavy, clBlack, clTeal, clPurple};
    for (int i = 0; i < n; ++i) {
        // The elements run in rows 37 pixels apart and wrap at 1880, which keeps 40 pixels free at
        // the right. Element 51 gives 1887, so x = 7 in the second row, and y = 23 + 2 * 3 = 29.
        const int x = (i * 37) % (kWidth - 40);
        // The modulo of 1050 leaves room for the 22-pixel height of an element. Row 46 would start
        // at 1058, so element 2338 returns to y = 8, and a long list paints over its own earlier
        // elements.
        const int y = ((i * 37) / (kWidth - 40) * 23 + (i % 7) * 3) % (kHeight - 30);
        // The pen changes with every element and the brush after every eight, so a colour pair
        // comes back after 64 elements. Element 10 has a blue pen and a green brush.
        items.push_back({x, y, colours[i % 8], colours[(i / 8) % 8], i % 4 == 0});
    }
    return items;
}

void paintCanvas(TCanvas &c, const std::vector<Item> &items)
{
    const QString caption = QStringLiteral("Q12");
    for (const Item &it : items) {
        c.Pen()->SetColor(it.pen);
        c.Brush()->SetColor(it.brush);
        c.Rectangle(it.x, it.y + 4, it.x + 20, it.y + 18);
        c.MoveTo(it.x + 10, it.y);
        c.LineTo(it.x + 10, it.y + 4);
        c.MoveTo(it.x + 10, it.y + 18);
        c.LineTo(it.x + 10, it.y + 22);
        c.Ellipse(it.x + 6, it.y + 7, it.x + 14, it.y + 15);
        if (it.caption) {
            // In the VCL model TextOut fills the background of the text with the brush; a clear
            // brush leaves bare glyphs, as QPainter::drawText does by default.
            c.Brush()->SetStyle(bsClear);
            c.TextOut(it.x + 22, it.y + 4, caption);
        }
    }
}

QColor rgb(TColor c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void paintQPainter(QPainter &p, const std::vector<Item> &items, const QFont &font)
{
    const QString caption = QStringLiteral("Q12");
    p.setFont(font);
    // TextOut takes the top of the text but drawText takes its baseline, so the ascent is added to
    // y. It is measured once, outside the loop.
    const int ascent = QFontMetrics(font).ascent();
    for (const Item &it : items) {
        QPen pen(rgb(it.pen));
        // A cosmetic pen keeps its width in device pixels whatever the painter's transform.
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(rgb(it.brush));
        // Rectangle leaves out its right and bottom edges, while drawRect with a one-pixel pen
        // reaches one pixel past the given size. A width of 19 and a height of 13 therefore cover
        // the same 20 by 14 pixels; the ellipse below uses 7 for 8 in the same way.
        p.drawRect(QRect(it.x, it.y + 4, 19, 13));
        p.drawLine(it.x + 10, it.y, it.x + 10, it.y + 4);
        p.drawLine(it.x + 10, it.y + 18, it.x + 10, it.y + 22);
        p.drawEllipse(QRect(it.x + 6, it.y + 7, 7, 7));
        if (it.caption)
            p.drawText(QPoint(it.x + 22, it.y + 4 + ascent), caption);
    }
}

// Goes through TFont so that the QPainter side gets the same font as the canvases. The name, size
// and style must match those set on the TCanvas in the benchmarks.
QFont benchFont()
{
    TFont f;
    f.SetName(QStringLiteral("Courier New"));
    f.SetSize(8);
    f.SetStyle({fsBold});
    return f.qfont();
}

void BM_PaintTCanvas(benchmark::State &state)
{
    const auto items = makeItems(int(state.range(0)));
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        // The canvas and its font are made anew in each iteration, so their setup counts in the
        // TCanvas time.
        TCanvas c;
        c.Font()->SetName(QStringLiteral("Courier New"));
        c.Font()->SetSize(8);
        c.Font()->SetStyle({fsBold});
        c.SetHandle(&p);
        paintCanvas(c, items);
        // The canvas lets go of the painter while the painter still exists.
        c.SetHandle(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PaintTCanvas)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PaintQPainter(benchmark::State &state)
{
    const auto items = makeItems(int(state.range(0)));
    const QFont font = benchFont();
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        paintQPainter(p, items, font);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PaintQPainter)->Arg(10000)->Unit(benchmark::kMillisecond);

// Both in one run, reported as the ratio counter.
void BM_PaintRatio(benchmark::State &state)
{
    const auto items = makeItems(int(state.range(0)));
    const QFont font = benchFont();
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    qint64 canvasNs = 0, painterNs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        img.fill(Qt::white);
        // The clock starts after the fill, so neither side's time includes clearing the image.
        t.start();
        {
            // The inner block destroys the painter before the clock is read, so its closing is
            // counted, and the image is free for the next painter.
            QPainter p(&img);
            paintQPainter(p, items, font);
        }
        painterNs += t.nsecsElapsed();
        img.fill(Qt::white);
        t.restart();
        {
            QPainter p(&img);
            TCanvas c;
            c.Font()->SetName(QStringLiteral("Courier New"));
            c.Font()->SetSize(8);
            c.Font()->SetStyle({fsBold});
            c.SetHandle(&p);
            paintCanvas(c, items);
            c.SetHandle(nullptr);
        }
        canvasNs += t.nsecsElapsed();
    }
    // Ratio of the sums over all iterations: 30 ms through the canvas against 20 ms through the
    // painter gives 1.5. The benchmark's own time covers both sides and the fills.
    state.counters["ratio"] = painterNs > 0 ? double(canvasNs) / double(painterNs) : 0.0;
}
BENCHMARK(BM_PaintRatio)->Arg(10000)->Unit(benchmark::kMillisecond);

// A control drawing the same element picture through its own canvas.
class BenchControl : public TControl
{
public:
    BenchControl(TComponent *owner, const Item &it) : TControl(owner), FItem(it)
    {
        // The height of 23 takes in rows 0 to 22, down to the end of the lower lead. Paint then
        // draws from the control's own origin, without the item's x and y.
        SetBounds(it.x, it.y, 40, 23);
    }
    void Paint() override
    {
        TCanvas *c = Canvas();
        c->Pen()->SetColor(FItem.pen);
        c->Brush()->SetColor(FItem.brush);
        // An earlier paint with a caption may have left the brush clear, which would leave the
        // body unfilled.
        c->Brush()->SetStyle(bsSolid);
        c->Rectangle(0, 4, 20, 18);
        c->MoveTo(10, 0);
        c->LineTo(10, 4);
        c->MoveTo(10, 18);
        c->LineTo(10, 22);
        c->Ellipse(6, 7, 14, 15);
        if (FItem.caption) {
            c->Brush()->SetStyle(bsClear);
            c->TextOut(22, 4, QStringLiteral("Q12"));
        }
    }

private:
    Item FItem;
};

// The scheme box painting 10,000 controls once (z-order, clipping, one
// canvas per control) against the same primitives straight on a QPainter.
void BM_BoxPaint(benchmark::State &state)
{
    const auto items = makeItems(int(state.range(0)));
    TMyScrollBox box(nullptr);
    box.SetColor(clWhite);
    for (const Item &it : items) {
        auto *c = new BenchControl(&box, it); // the box owns it
        c->SetParent(&box);
    }
    const QFont font = benchFont();
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    qint64 boxNs = 0, painterNs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            QPainter p(&img);
            box.PaintControls(p, QRect(0, 0, kWidth, kHeight));
        }
        boxNs += t.nsecsElapsed();
        img.fill(Qt::white);
        t.restart();
        {
            QPainter p(&img);
            paintQPainter(p, items, font);
        }
        painterNs += t.nsecsElapsed();
    }
    state.counters["ratio"] = painterNs > 0 ? double(boxNs) / double(painterNs) : 0.0;
    // Each element counts once per iteration, although both the box and the painter draw it.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BoxPaint)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

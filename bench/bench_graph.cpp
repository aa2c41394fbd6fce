// The trend graph and the report table: a graph of 10 lines of 100,000
// points repainted, and a table of 10,000 rows by 10 columns printed to PDF.
// Goals: under 50 ms and 5 s.

#include "output/Mygraph.h"
#include "output/PrintOneTable.h"
#include "output/Printers.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QPainter>
#include <QPrinter>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>

namespace
{

// Draws ten curves of generated points into an off-screen image, first through the whole TMyGraph
// widget and then through a TGrid alone, so the two times show what the widget adds around the
// plot. Both fill the same DataXY and DeltaPoints members with the same formula, which has to stay
// equal in both for the times to compare. The last benchmark fills a QTableWidget once and prints
// it through TfPrintOneTable.
void BM_GraphRepaint(benchmark::State &state)
{
    TMyGraph graph;
    graph.resize(1200, 700);
    graph.SetMinX(0);
    graph.SetMaxX(100000);
    graph.SetMinY(-20);
    graph.SetMaxY(120);
    graph.SetNumX(10);
    graph.SetNumY(5);
    TGrid *g = graph.XYGrid;
    g->DataXY.clear();
    for (int k = 0; k < 10; ++k) {
        // The curves lie one after another in the single DataXY list, with a DeltaPoints entry
        // holding the point count of each, so the points have to be pushed curve by curve.
        g->DeltaPoints[std::size_t(k)] = 100000;
        for (int i = 0; i < 100000; ++i)
            g->DataXY.push_back({double(i), k * 10 + 8 * std::sin(i / 500.0 + k) + (i % 7) * 0.3});
    }
    QImage img(graph.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        graph.render(&img);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_GraphRepaint)->Unit(benchmark::kMillisecond);

// The plot area alone: clipping and the lines.
void BM_PlotAreaLines(benchmark::State &state)
{
    TGrid g;
    g.resize(1100, 600);
    g.MinX = 0, g.MaxX = 100000, g.MinY = -20, g.MaxY = 120;
    g.DataXY.clear();
    for (int k = 0; k < 10; ++k) {
        g.DeltaPoints[std::size_t(k)] = 100000;
        // Curve k swings by 8 around the level 10k with a ripple of 0 to 1.8 on top, so the values
        // stay between -8 and 99.8, inside the Y range of -20 to 120.
        for (int i = 0; i < 100000; ++i)
            g.DataXY.push_back({double(i), k * 10 + 8 * std::sin(i / 500.0 + k) + (i % 7) * 0.3});
    }
    QImage img(g.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&img);
        g.ClearGrid(p);
        g.ShowGraph(p);
    }
}
BENCHMARK(BM_PlotAreaLines)->Unit(benchmark::kMillisecond);

void BM_ReportTableToPdf(benchmark::State &state)
{
    // Row 0 holds the headings, so 10,000 data rows need 10,001 in the grid; the cell at row 3,
    // column 2 reads "3.2".
    QTableWidget grid(10001, 10);
    for (int c = 0; c < 10; ++c)
        grid.setItem(0, c, new QTableWidgetItem(QStringLiteral("Колонка %1").arg(c)));
    for (int r = 1; r <= 10000; ++r)
        for (int c = 0; c < 10; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    TfPrintOneTable table;
    table.TablePr = &grid;
    QTemporaryDir dir;
    for (auto _ : state) {
        // The printer is set up before the painter opens on it, since QPrinter refuses a new
        // output format once printing has begun.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("t.pdf")));
        SetReportPrinterPage(printer, table.Page);
        QPainter p(&printer);
        benchmark::DoNotOptimize(table.Render(&p, &printer, 0, [&printer] { return printer.newPage(); }));
        // Ending the painter here closes the document within the timed pass.
        p.end();
    }
}
BENCHMARK(BM_ReportTableToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

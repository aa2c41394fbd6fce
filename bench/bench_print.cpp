// Printing's hot paths: the picture of a 10,000-element scheme, the same
// scheme printed on 4 x 4 sheets to PDF, and counting the grid printer's
// pages for 10,000 rows. Goals: the picture within 2x of a full repaint of
// the scheme at its size, the page count under 50 ms.

#include "editor/MyScrollBox.h"
#include "foundation/VexDialogs.h"
#include "output/JvGridPrinter.h"
#include "output/Printers.h"
#include "output/SchemePrint.h"
#include "platform/vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTableWidget>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

namespace
{

// A framed body with a contact and, for every fourth, a caption.
class Element : public TControl
{
public:
    Element(TComponent *owner, int x, int y, TColor colour, bool caption)
        : TControl(owner), FColour(colour), FCaption(caption)
    {
        SetBounds(x, y, 24, 24);
    }
    void Paint() override
    {
        TCanvas *c = Canvas();
        c->Pen()->SetColor(clBlack);
        c->Brush()->SetColor(FColour);
        c->Rectangle(0, 4, 20, 18);
        c->Ellipse(6, 7, 14, 15);
        if (FCaption)
            c->TextOut(2, 2, QStringLiteral("Q12"));
    }

private:
    TColor FColour;
    bool FCaption;
};

// 10,000 elements spread over Width x Height.
std::unique_ptr<TMyScrollBox> scheme(int Width, int Height)
{
    auto box = std::make_unique<TMyScrollBox>(nullptr);
    box->SetColor(clWhite);
    const TColor colours[] = {clRed, clGreen, clBlue, clMaroon, clNavy, clTeal, clPurple, clOlive};
    const int perRow = Width / 30;
    for (int i = 0; i < 10000; ++i) {
        const int x = (i % perRow) * 30, y = (i / perRow) * Height / (10000 / perRow + 1);
        (new Element(box.get(), x, y, colours[i % 8], i % 4 == 0))->SetParent(box.get());
    }
    (new Element(box.get(), Width - 24, Height - 24, clBlack, false))->SetParent(box.get());
    QApplication::processEvents();
    return box;
}

// The program's printer writing PDF on A4 at 100 dpi without margins.
QPrinter &sheetPrinter()
{
    QPrinter &printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(100);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return printer;
}

void BM_ThemeToBmp(benchmark::State &state)
{
    bench::registerAll();
    auto box = scheme(1920, 1080);
    for (auto _ : state)
        benchmark::DoNotOptimize(box->ThemeToBmp(QStringLiteral("ПС"), true));
}
BENCHMARK(BM_ThemeToBmp)->Unit(benchmark::kMillisecond);

// The picture of a scheme of 3,305 x 4,546 pixels against a full repaint of
// the same scheme at the same size, from one run: the repaint paints every
// control into a kept image of the picture's size, as the box keeps its own.
// "first" is the picture of a canvas that had none yet, "again" the next one;
// the ratios are to the repaint (aim: below 2), in the thread's processor time.
// The thread's processor time, kernel time for page faults included: the
// machine's other load stays out of the ratios.
qint64 cpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void BM_ThemeToBmpRatio(benchmark::State &state)
{
    bench::registerAll();
    auto box = scheme(3309, 4550);
    const QSize size = box->ThemeToBmp(QString(), false)->image().size();
    QImage back(size, QImage::Format_RGB32);
    back.fill(Qt::white); // the box's image is there before it repaints
    qint64 repaintNs = 0, firstNs = 0, againNs = 0;
    for (auto _ : state) {
        qint64 t = cpuNs();
        {
            QPainter p(&back);
            box->PaintControls(p, QRect(QPoint(0, 0), size));
        }
        repaintNs += cpuNs() - t;
        state.PauseTiming();
        // Shown once, as a scheme is before it is printed.
        auto fresh = scheme(3309, 4550);
        {
            QPainter p(&back);
            fresh->PaintControls(p, QRect(QPoint(0, 0), size));
        }
        state.ResumeTiming();
        t = cpuNs();
        benchmark::DoNotOptimize(fresh->ThemeToBmp(QStringLiteral("ПС"), true));
        firstNs += cpuNs() - t;
        t = cpuNs();
        benchmark::DoNotOptimize(fresh->ThemeToBmp(QStringLiteral("ПС"), true));
        againNs += cpuNs() - t;
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    const double n = double(std::max<qint64>(1, state.iterations())) * 1e6;
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    state.counters["repaint_ms"] = double(repaintNs) / n;
    state.counters["first_ms"] = double(firstNs) / n;
    state.counters["again_ms"] = double(againNs) / n;
    state.counters["first_ratio"] = repaintNs > 0 ? double(firstNs) / double(repaintNs) : 0.0;
    state.counters["again_ratio"] = repaintNs > 0 ? double(againNs) / double(repaintNs) : 0.0;
}
BENCHMARK(BM_ThemeToBmpRatio)->Unit(benchmark::kMillisecond);

void BM_PrintSheetsToPdf(benchmark::State &state)
{
    bench::registerAll();
    QTemporaryDir dir;
    QPrinter &printer = sheetPrinter();
    printer.setOutputFileName(dir.filePath(QStringLiteral("sheets.pdf")));
    // Four A4 sheets each way at a quarter millimetre per pixel.
    auto box = scheme(3300, 4700);
    TScriptedAnswerer answers;
    answers.SetDefaultAnswer({mrOk, {}, {}, {}});
    TSchemePrintOptions options;
    options.Frame = options.Guides = true;
    TSchemePrintJob job(box.get(), printer, options);
    job.FirstPage = 1;
    job.LastPage = 16;
    for (auto _ : state)
        job.PrintThemePages(QStringLiteral("ПС"));
    // The question names the sheet counts the job printed.
    if (!answers.Asked().empty())
        state.SetLabel(answers.LastAsked().Text.simplified().toStdString());
}
BENCHMARK(BM_PrintSheetsToPdf)->Unit(benchmark::kMillisecond);

void BM_GridPageCount(benchmark::State &state)
{
    QTableWidget grid(10000, 8);
    for (int r = 0; r < 10000; ++r)
        for (int c = 0; c < 8; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    sheetPrinter();
    TjvGridPrinter printer;
    printer.Grid = &grid;
    TjvGridPreviewF form(&printer);
    int pages = 0;
    for (auto _ : state)
        pages = form.PageCount();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_GridPageCount)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

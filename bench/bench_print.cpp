// Printing's hot paths: the picture of a 10,000-element scheme, the same
// scheme printed on 4 x 4 sheets to PDF, and counting the grid printer's
// pages for 10,000 rows. Goals: under 300 ms, 3 s and 1 s.

#include "editor/MyScrollBox.h"
#include "foundation/VexDialogs.h"
#include "output/JvGridPrinter.h"
#include "output/Printers.h"
#include "output/SchemePrint.h"
#include "platform/vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QPrinter>
#include <QTableWidget>
#include <QTemporaryDir>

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

void BM_ThemeToBmp(benchmark::State &state)
{
    bench::registerAll();
    auto box = scheme(1920, 1080);
    for (auto _ : state)
        benchmark::DoNotOptimize(box->ThemeToBmp(QStringLiteral("ПС"), true));
}
BENCHMARK(BM_ThemeToBmp)->Unit(benchmark::kMillisecond);

void BM_PrintSheetsToPdf(benchmark::State &state)
{
    bench::registerAll();
    QTemporaryDir dir;
    QPrinter &printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("sheets.pdf")));
    printer.setResolution(100);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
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

// Painting cost of the scheme canvas on a generated scheme of 10,000 lines
// and switches: one full repaint of the view and one scroll step (the view
// moves by one scroll increment and only the uncovered strip is painted), at
// 100 % and 50 % zoom, with the grid shown. The figure to keep small is the
// ratio scroll step / full repaint, printed at the end.

#include "editor/MScrBx.h"
#include "elements/kinds/Off_knf.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "foundation/vexClasses.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

using bench::registerAll;

namespace
{

constexpr int ElementCount = 10000;
constexpr int StepPixels = 8;

// 100 x 100 cells of 40 x 30 pixels: a line in every cell, a switch in every
// other, so a 1280 x 1024 view holds about 1,100 elements.
std::unique_ptr<TMSB> makeScheme(int scale)
{
    registerAll();
    auto box = std::make_unique<TMSB>(nullptr);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->resize(1280, 1024);
    box->show();
    QApplication::processEvents();
    box->SetColor(clWhite);
    box->SetShowGrid(true);
    for (int i = 0; i < ElementCount; ++i) {
        const int x = (i % 100) * 40, y = (i / 100) * 30;
        if (i % 2 == 0) {
            auto *l = new TLine(box.get());
            l->SetParent(box.get());
            l->SetBounds(x, y + 10, 36, 9);
        } else {
            auto *k = new TOff_Knife(box.get());
            k->SetParent(box.get());
            k->SetBounds(x, y, k->Width(), k->Height());
        }
    }
    box->SetScale(scale);
    QApplication::processEvents();
    box->HorzScrollBar()->SetPosition(400);
    box->VertScrollBar()->SetPosition(300);
    box->ClientImage();
    return box;
}

double fullNs[2], stepNs[2];

void BM_FullRepaint(benchmark::State &state)
{
    auto box = makeScheme(int(state.range(0)));
    QElapsedTimer t;
    qint64 total = 0, n = 0;
    for (auto _ : state) {
        t.start();
        box->Invalidate();
        benchmark::DoNotOptimize(box->ClientImage().constBits());
        total += t.nsecsElapsed();
        ++n;
    }
    fullNs[state.range(0) == 100 ? 0 : 1] = double(total) / double(std::max<qint64>(n, 1));
}

void BM_ScrollStep(benchmark::State &state)
{
    auto box = makeScheme(int(state.range(0)));
    QElapsedTimer t;
    qint64 total = 0, n = 0;
    int dir = StepPixels;
    for (auto _ : state) {
        t.start();
        box->VertScrollBar()->SetPosition(box->VertScrollBar()->Position() + dir);
        benchmark::DoNotOptimize(box->ClientImage().constBits());
        total += t.nsecsElapsed();
        ++n;
        dir = -dir; // stay over the same part of the scheme
    }
    stepNs[state.range(0) == 100 ? 0 : 1] = double(total) / double(std::max<qint64>(n, 1));
}

BENCHMARK(BM_FullRepaint)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStep)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv, [] {
        for (int i = 0; i < 2; ++i)
            if (fullNs[i] > 0)
                std::printf("zoom %d %%: full repaint %.2f ms, scroll step %.3f ms, ratio %.3f\n",
                            i == 0 ? 100 : 50, fullNs[i] / 1e6, stepNs[i] / 1e6, stepNs[i] / fullNs[i]);
    });
}

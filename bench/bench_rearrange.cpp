// Rearranging generated schemes: "Выровнять по сетке" and an extension on a
// scheme of 10,000 elements, plain and linked in pairs (goal: each under
// 50 ms), and hops where
// polylines cross (goal: 2,000 crossing polylines under 200 ms), at 500,
// 1,000 and 2,000 polylines to show how it grows.

#include "editor/MScrBx.h"
#include "editor/Rearrange.h"
#include "elements/kinds/Off_knf.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoliLine.h"
#include "topology/Topology.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <map>
#include <memory>

using bench::registerAll;

namespace
{

// Bays of a bus, vertical feeders and breakers, scattered off the grid.
std::unique_ptr<TMSB> makeScheme(int elements)
{
    registerAll();
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(1280, 1024);
    int n = 0;
    for (int bay = 0; n + 9 <= elements; ++bay) {
        const int x0 = (bay % 20) * 220 + bay % 7, y0 = (bay / 20) * 160 + bay % 5;
        auto *bus = new TLine(box.get());
        bus->SetShape(ltHorizontalB);
        bus->SetParent(box.get());
        bus->SetBounds(x0, y0, 200, 3);
        bus->SetPictBounds(0, 0, 200, 3);
        ++n;
        for (int f = 0; f < 4; ++f) {
            const int x = x0 + 20 + f * 45 + f % 3;
            auto *line = new TLine(box.get());
            line->SetShape(ltVerticalA);
            line->SetParent(box.get());
            line->SetBounds(x, y0 + 2, 1, 120);
            line->SetPictBounds(0, 0, 1, 120);
            auto *k = new TOff_Knife(box.get());
            k->SetParent(box.get());
            k->SetBounds(x - 8, y0 + 50 + f, 16, 24);
            k->SetPictBounds(0, 0, 16, 24);
            n += 2;
        }
    }
    return box;
}

void BM_AlignToGrid(benchmark::State &state)
{
    auto box = makeScheme(int(state.range(0)));
    for (auto _ : state)
        AlignElementsToGrid(box.get(), 8, 8, false);
    state.counters["elements"] = double(box->ControlCount());
}
BENCHMARK(BM_AlignToGrid)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Extension(benchmark::State &state)
{
    auto box = makeScheme(int(state.range(0)));
    bool out = true;
    for (auto _ : state) {
        // Out and back, so every run starts from the same drawing.
        ExtendScheme(box.get(), false, 1500, out ? 50 : -50);
        out = !out;
    }
    state.counters["elements"] = double(box->ControlCount());
}
BENCHMARK(BM_Extension)->Arg(10000)->Unit(benchmark::kMillisecond);

// The extension command on 10,000 elements linked in pairs (goal: under
// 50 ms): the drawing moves and every pair's jumps are set again.
void BM_ExtensionLinkedPairs(benchmark::State &state)
{
    registerAll();
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(1280, 1024);
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto *k = new TOff_Knife(box.get());
        k->SetParent(box.get());
        k->SetBounds((i % 100) * 30, (i / 100) * 30, 16, 24);
        k->SetPictBounds(0, 0, 16, 24);
        k->SetCommonURI(i / 2 + 1);
        k->SetKadrX(1);
    }
    bool out = true;
    for (auto _ : state) {
        const int by = out ? 50 : -50;
        ExtendScheme(box.get(), false, 1500, by);
        ShiftJumpTargets(box.get(), 1500, by, 0, 0);
        out = !out;
    }
    state.counters["elements"] = double(box->ControlCount());
}
BENCHMARK(BM_ExtensionLinkedPairs)->Arg(10000)->Unit(benchmark::kMillisecond);

// A lattice of numbered polylines: half horizontal, half vertical, each
// horizontal crossing a few vertical ones.
std::unique_ptr<TMSB> makeLattice(int polylines)
{
    registerAll();
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(1280, 1024);
    const int half = polylines / 2;
    int uri = 0;
    for (int i = 0; i < half; ++i) {
        const int block = i / 10, k = i % 10;
        const int x0 = (block % 20) * 400, y0 = (block / 20) * 400;
        auto add = [&](TPoint a, TPoint b) {
            auto *p = new TMyPoliLine(box.get());
            p->SetParent(box.get());
            p->Add(TPoint(a.X - p->Left(), a.Y - p->Top()));
            p->Add(TPoint(b.X - p->Left(), b.Y - p->Top()));
            p->SetURI(++uri);
        };
        add(TPoint(x0, y0 + 20 + k * 30), TPoint(x0 + 320, y0 + 20 + k * 30));
        add(TPoint(x0 + 20 + k * 30, y0), TPoint(x0 + 20 + k * 30, y0 + 320));
    }
    box->BuildTopo();
    return box;
}

void BM_CrossingHops(benchmark::State &state)
{
    auto box = makeLattice(int(state.range(0)));
    for (auto _ : state)
        AddCrossArcs(box.get()); // removes the hops of the run before first
    state.counters["polylines"] = double(box->ControlCount());
}
BENCHMARK(BM_CrossingHops)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

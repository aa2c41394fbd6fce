// Find by name over a large scheme (the hit is the last element) and the
// border linking of two schemes of 1,250, 2,500 and 5,000 elements.

#include "editor/FindComp.h"
#include "editor/MScrBx.h"
#include "editor/MnemoLinks.h"
#include "editor/MouseEdit.h"
#include "elements/kinds/Off_knf.h"
#include "elements/model/Line.h"
#include "topology/Topology.h"

#include <benchmark/benchmark.h>

#include "BayGrid.h"
#include "BenchSupport.h"

#include <memory>

using bench::registerAll;

namespace
{

// Bays of 9 elements: a bus and four feeders with a breaker each; breaker k
// has the address 11 + k (six digits), the same in both schemes.
std::unique_ptr<TMSB> makeScheme(int elements, const QString &name)
{
    registerAll();
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(1280, 1024);
    box->SetName(name);
    box->SetNameBase(name);
    int breaker = 0;
    bench::fillBayGrid(box.get(), elements, [&](TOff_Knife *k) {
        k->SetTMA(QStringLiteral("11%1").arg(++breaker, 6, 10, QLatin1Char('0')));
    });
    box->BuildTopo();
    return box;
}

// The marks placed without numbers are numbered after the rest, as the
// window's numbering does for them, and the topology is built again.
void numberAndBuild(TMyScrollBox *Canvas)
{
    for (int i = 0; i < Canvas->ControlCount(); ++i)
        if (auto *e = dynamic_cast<TMyComponent *>(Canvas->Controls(i)); e && e->URI() == 0)
            e->SetURI(Canvas->ResourceCount() + 1);
    Canvas->BuildTopo();
}

void BM_FindByNameLastHit(benchmark::State &state)
{
    auto box = makeScheme(int(state.range(0)), QStringLiteral("ID1"));
    auto *last = dynamic_cast<TMyComponent *>(box->Components(box->ComponentCount() - 1));
    last->SetText(QStringLiteral("Последний фидер"));
    TFindCriteria c;
    c.By = fbName;
    c.Name = QStringLiteral("последний");
    for (auto _ : state)
        benchmark::DoNotOptimize(FindAllComp(box.get(), c, 0, fdForward));
    state.counters["elements"] = double(box->ComponentCount());
}
BENCHMARK(BM_FindByNameLastHit)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LinkBorders(benchmark::State &state)
{
    int linked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto a = makeScheme(int(state.range(0)), QStringLiteral("ID1"));
        auto b = makeScheme(int(state.range(0)), QStringLiteral("ID2"));
        QStringList L;
        for (int i = 0; i < a->ResourceCount(); ++i)
            if (TMyComponent *e = a->GetResource(i); e && !e->TMA().isEmpty())
                L << e->ExtTMA();
        auto editA = std::make_unique<TMouseEdit>(a.get()), editB = std::make_unique<TMouseEdit>(b.get());
        TBorderLinkHooks hooks;
        // Marks are placed on the lines as the editor places them.
        hooks.PlaceMark = [&](TMyScrollBox *Canvas, TMyComponent *Line, TPoint P) {
            return (Canvas == a.get() ? *editA : *editB).SB_Click_Line(Line, P.X, P.Y, false);
        };
        hooks.NumberAndBuild = numberAndBuild;
        state.ResumeTiming();
        linked = LinkBorders(a.get(), b.get(), L, hooks);
        state.PauseTiming();
        PaletteChoice.ReturnToPointer();
        editA.reset();
        editB.reset();
        a.reset();
        b.reset();
        state.ResumeTiming();
    }
    // Every feeder of B links to its breaker's feeder in A: timings of no links show nothing.
    if (linked == 0)
        state.SkipWithError("no links formed");
    state.counters["linked"] = double(linked);
}
BENCHMARK(BM_LinkBorders)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

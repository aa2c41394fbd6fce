// Elements sharing a TMA and the comparison of two schemes on 10,000
// elements: both are single passes with hash maps and should stay well under
// 100 ms (the old nested loops took seconds on such schemes).

#include "editor/MScrBx.h"
#include "elements/model/MyComp.h"
#include "topology/BindingChecks.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <memory>

using bench::registerAll;

namespace
{

// Elements in a grid, every tenth TMA shared by two elements.
std::unique_ptr<TMSB> makeScheme(int elements, int shift)
{
    registerAll();
    auto box = std::make_unique<TMSB>(nullptr);
    for (int i = 0; i < elements; ++i) {
        auto *e = new TMyCompLiveNew(box.get());
        e->SetParent(box.get());
        e->SetBounds((i % 100) * 30 + (i == elements / 2 ? shift : 0), (i / 100) * 30, 20, 20);
        const int tma = i % 10 == 9 ? i - 1 : i;
        e->SetTMA(QString::number(10000000 + tma));
        e->SetMyHint(QStringLiteral("ПС %1\r\nЯч. %2").arg(i / 100).arg(i % 100));
    }
    return box;
}

QList<TMyControl *> elementsOf(TMSB *Box)
{
    QList<TMyControl *> out;
    for (int i = 0; i < Box->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(Box->Components(i)))
            out << e;
    return out;
}

void BM_FindDupleTMA(benchmark::State &state)
{
    auto box = makeScheme(int(state.range(0)), 0);
    const QList<TMyControl *> elements = elementsOf(box.get());
    for (auto _ : state) {
        QStringList lines;
        FindDupleTMA(elements, false, 0, 0, lines);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_FindDupleTMA)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CompareSchemes(benchmark::State &state)
{
    auto a = makeScheme(int(state.range(0)), 0);
    auto b = makeScheme(int(state.range(0)), 5);
    const QList<TMyControl *> ea = elementsOf(a.get()), eb = elementsOf(b.get());
    for (auto _ : state) {
        QList<bool> differs, unmatched;
        CompareSchemes(ea, eb, differs, unmatched);
        benchmark::DoNotOptimize(differs);
    }
}
BENCHMARK(BM_CompareSchemes)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

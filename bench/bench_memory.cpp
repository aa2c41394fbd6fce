// Memory per element: a generated grid scheme (bays of a bus, four feeder
// lines and four breakers) of 10,000 and 20,000 elements read from its stream
// into a new canvas, as an open does, then its topology built and the
// editor's mouse handlers installed. Reports the heap bytes held per element
// by the opened scheme, by its topology and by the editor's handlers
// (allocator statistics: the bytes in use after, less those before).

#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "elements/kinds/Off_knf.h"
#include "elements/model/Line.h"
#include "elements/model/MyControl_Stream.h"
#include "topology/Topology.h"

#include <benchmark/benchmark.h>

#include "BayGrid.h"
#include "BenchSupport.h"

#include <malloc.h>

#include <memory>

using bench::registerAll;
using bench::TBenchBox;

namespace
{

// The bay grid, the remainder as lone feeder lines so the count is exact.
void fillScheme(TBenchBox *box, int elements)
{
    int uri = bench::fillBayGrid(box, elements, [](TOff_Knife *k) { k->SetOwnValue(1); });
    auto numbered = [&](TMyComponent *e) {
        e->SetParent(box);
        e->SetURI(++uri);
    };
    while (uri < elements) {
        auto *line = new TLine(box);
        line->SetShape(ltVerticalA);
        line->SetBounds(5000 + uri * 3, 0, 1, 40);
        line->SetPictBounds(0, 0, 1, 40);
        numbered(line);
    }
}

QByteArray schemeStream(int elements)
{
    TBenchBox box(nullptr);
    box.resize(1280, 1024);
    fillScheme(&box, elements);
    TMyMemoryStream s;
    s.MyWriteComponentRes(QStringLiteral("TMSB"), &box);
    return s.Bytes();
}

std::size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

void BM_MemoryPerElement(benchmark::State &state)
{
    registerAll();
    const int elements = int(state.range(0));
    const QByteArray data = schemeStream(elements);
    double open = 0, topology = 0, editor = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto box = std::make_unique<TBenchBox>(nullptr);
        box->resize(1280, 1024);
        {
            TMyMemoryStream s;
            s.SetBytes(data);
            s.MyReadComponentRes(box.get());
        }
        if (box->ComponentCount() < elements)
            state.SkipWithError("elements lost on reading");
        const std::size_t opened = heapInUse();
        box->BuildTopo();
        const std::size_t built = heapInUse();
        auto edit = std::make_unique<TMouseEdit>(box.get());
        edit->InstallAll();
        const std::size_t editing = heapInUse();
        open = double(opened - before) / elements;
        topology = double(built - opened) / elements;
        editor = (double(editing) - double(built)) / elements;
        state.PauseTiming();
        edit.reset();
        box.reset();
        state.ResumeTiming();
    }
    state.counters["open_B/element"] = open;
    state.counters["topology_B/element"] = topology;
    state.counters["editor_B/element"] = editor;
}
BENCHMARK(BM_MemoryPerElement)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

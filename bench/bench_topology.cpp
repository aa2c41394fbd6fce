// The topology of generated schemes of buses, feeder lines and breakers:
// building (at 2,500, 5,000 and 10,000 elements, to show it grows about
// linearly, and a bus with 5,000 feeders), writing and reading the block,
// the check, and the validity the command refresher asks after an edit
// (at 10,000 and 200,000 elements, to show it does not grow with the scheme).

#include "editor/MScrBx.h"
#include "elements/kinds/Off_knf.h"
#include "elements/model/Line.h"
#include "topology/Topology.h"

#include <benchmark/benchmark.h>

#include "BayGrid.h"
#include "BenchSupport.h"

#include <QTemporaryDir>

#include <map>
#include <memory>

using bench::registerAll;

namespace
{

std::unique_ptr<TMSB> makeScheme(int elements)
{
    registerAll();
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(1280, 1024);
    bench::fillBayGrid(box.get(), elements, [](TOff_Knife *k) { k->SetOwnValue(1); });
    return box;
}

TMSB *scheme(int elements)
{
    static std::map<int, std::unique_ptr<TMSB>> made;
    auto &b = made[elements];
    if (!b)
        b = makeScheme(elements);
    return b.get();
}

void BM_TopologyBuild(benchmark::State &state)
{
    TMSB *box = scheme(int(state.range(0)));
    for (auto _ : state)
        box->BuildTopo();
    state.counters["elements"] = double(box->ResourceCount());
}
BENCHMARK(BM_TopologyBuild)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One bus with Feeders vertical lines down from it, 10 pixels apart: every
// feeder joins the bus, so the bus holds thousands of line joins.
std::unique_ptr<TMSB> makeBusWithFeeders(int feeders)
{
    registerAll();
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(1280, 1024);
    int uri = 0;
    auto numbered = [&](TMyComponent *e) {
        e->SetParent(box.get());
        e->SetURI(++uri);
    };
    auto *bus = new TLine(box.get());
    bus->SetShape(ltHorizontalB);
    bus->SetBounds(0, 0, feeders * 10 + 20, 3);
    bus->SetPictBounds(0, 0, feeders * 10 + 20, 3);
    numbered(bus);
    for (int f = 0; f < feeders; ++f) {
        auto *line = new TLine(box.get());
        line->SetShape(ltVerticalA);
        line->SetBounds(10 + f * 10, 2, 1, 80);
        line->SetPictBounds(0, 0, 1, 80);
        numbered(line);
    }
    return box;
}

void BM_TopologyBuildBusWithFeeders(benchmark::State &state)
{
    static std::unique_ptr<TMSB> box = makeBusWithFeeders(int(state.range(0)));
    for (auto _ : state)
        box->BuildTopo();
    const TTopoSection *bus = box->Topology()->SectionOf(box->GetResource(0), 0);
    state.counters["bus joins"] = bus ? bus->JoinCount : 0;
}
BENCHMARK(BM_TopologyBuildBusWithFeeders)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_TopologySave(benchmark::State &state)
{
    TMSB *box = scheme(10000);
    box->BuildTopo();
    QByteArray block;
    for (auto _ : state) {
        block.clear();
        box->SaveTopology(block);
    }
    state.counters["bytes"] = double(block.size());
}
BENCHMARK(BM_TopologySave)->Unit(benchmark::kMillisecond);

void BM_TopologyLoad(benchmark::State &state)
{
    TMSB *box = scheme(10000);
    box->BuildTopo();
    QByteArray block;
    box->SaveTopology(block);
    for (auto _ : state)
        if (!box->LoadTopology(block))
            state.SkipWithError("the block did not read back");
}
BENCHMARK(BM_TopologyLoad)->Unit(benchmark::kMillisecond);

void BM_TopologyCheck(benchmark::State &state)
{
    TMSB *box = scheme(10000);
    box->BuildTopo();
    QTemporaryDir dir;
    int errors = 0, remarks = 0;
    for (auto _ : state)
        box->Topology()->CheckTopo(dir.filePath(QStringLiteral("topology.log")), errors, remarks);
    state.counters["errors"] = errors;
    state.counters["remarks"] = remarks;
}
BENCHMARK(BM_TopologyCheck)->Unit(benchmark::kMillisecond);

// An edit sets one numbered element (where it already is, so the topology
// stays valid), then the refresher asks whether the topology is valid.
void BM_TopologyValidAfterEdit(benchmark::State &state)
{
    TMSB *box = scheme(int(state.range(0)));
    box->BuildTopo();
    TMyComponent *e = box->GetResource(box->ResourceCount() / 2);
    for (auto _ : state) {
        e->SetBounds(e->Left(), e->Top(), e->Width(), e->Height());
        if (!box->IsTopology(true))
            state.SkipWithError("the topology went stale");
    }
    state.counters["elements"] = double(box->ResourceCount());
}
BENCHMARK(BM_TopologyValidAfterEdit)->Arg(10000)->Arg(200000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

// The bus-link report of every bus and the bus names from nearby texts on
// generated schemes of 2,500, 5,000 and 10,000 elements, one in ten a bus
// (to show they grow about linearly), and a 10,000-record reply of the
// topology server parsed and coloured.

#include "editor/MScrBx.h"
#include "elements/kinds/Off_knf.h"
#include "elements/kinds/vexText.h"
#include "elements/model/Line.h"
#include "topology/TPLClient.h"
#include "topology/TopoNames.h"
#include "topology/Topology.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <memory>

using bench::registerAll;

namespace
{

// Bays of 10 numbered elements stacked in columns of 25: a bus and three
// feeders down to the next bay's bus, each a line, a breaker and a line;
// beside every bus its name and its section label.
struct TWaysScheme {
    // Owns the scheme. Moving the struct leaves the TMSB at its address, so the pointers in Texts
    // stay good.
    std::unique_ptr<TMSB> Box;
    // Pointers to the texts placed in Box, not owned here; they serve as input for the name
    // generator.
    std::vector<TMyControl *> Texts;
};

// Only numbered elements count towards the wanted number. A bay adds ten, so 2,500 gives 250 bays
// in 10 columns, with 500 texts on top. A remainder below ten is dropped: 2,505 also gives 2,500.
TWaysScheme makeScheme(int elements)
{
    registerAll();
    TWaysScheme s;
    s.Box = std::make_unique<TMSB>(nullptr);
    TMSB *box = s.Box.get();
    box->resize(1280, 1024);
    int uri = 0;
    auto numbered = [&](TMyComponent *e) {
        e->SetParent(box);
        e->SetURI(++uri);
    };
    auto vline = [&](int x, int y, int len) {
        auto *l = new TLine(box);
        l->SetShape(ltVerticalA);
        l->SetBounds(x, y, 1, len);
        l->SetPictBounds(0, 0, 1, len);
        numbered(l);
    };
    // Texts get no URI, so they do not move the loop's count.
    auto text = [&](const QString &caption, int x, int y, int size) {
        auto *t = new TvexText(box);
        t->SetParent(box);
        t->Font()->SetSize(size);
        t->SetCaption(caption);
        t->SetBounds(x, y, 40, 14);
        s.Texts.push_back(t);
    };
    for (int bay = 0; uri + 10 <= elements; ++bay) {
        // Bay 26 is the second of column 1, at (260, 160). The bus and its label reach x0 + 244,
        // which keeps the columns apart.
        const int x0 = (bay / 25) * 260, y0 = (bay % 25) * 160;
        auto *bus = new TLine(box);
        bus->SetShape(ltHorizontalB);
        bus->SetBounds(x0, y0, 200, 3);
        bus->SetPictBounds(0, 0, 200, 3);
        bus->SetVoltage(10000);
        numbered(bus);
        text(QStringLiteral("ПС %1").arg(bay), x0, y0 - 40, 12);
        // Sections alternate: bay 2 gets 1 and bay 3 gets 2.
        text(QStringLiteral("%1С").arg(bay % 2 + 1), x0 + 204, y0 - 4, 8);
        for (int f = 0; f < 3; ++f) {
            const int x = x0 + 30 + f * 60;
            // The parts of a feeder overlap by two pixels so that they join: the line covers y0 +
            // 2 to y0 + 52, the breaker y0 + 50 to y0 + 74, and the lower line y0 + 72 to y0 +
            // 160, where the next bay's bus begins.
            vline(x, y0 + 2, 50);
            auto *k = new TOff_Knife(box);
            k->SetBounds(x - 8, y0 + 50, 16, 24);
            k->SetPictBounds(0, 0, 16, 24);
            k->SetOwnValue(1);
            numbered(k);
            vline(x, y0 + 72, 88);
        }
    }
    // Built once here, after all elements stand; the benchmarks take the finished topology from
    // the box.
    box->BuildTopo();
    return s;
}

// Keeps one scheme per size for the whole run, shared by the benchmarks, so what one of them
// changes the next one sees. References into a std::map stay valid when other sizes are added.
TWaysScheme &scheme(int elements)
{
    static std::map<int, TWaysScheme> made;
    auto &s = made[elements];
    // The lookup has just added an empty entry for a new size; its null Box tells that it must
    // still be built.
    if (!s.Box)
        s = makeScheme(elements);
    return s;
}

void BM_AllTraceBus(benchmark::State &state)
{
    TWaysScheme &s = scheme(int(state.range(0)));
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // Anything written under a relative path during the loop lands in the temporary folder. The
    // old directory is restored before that folder is deleted.
    QDir::setCurrent(dir.path());
    SetBusTraceNodes(true);
    for (auto _ : state)
        s.Box->Topology()->AllTraceBus();
    QDir::setCurrent(previous);
    state.counters["elements"] = double(s.Box->ResourceCount());
}
BENCHMARK(BM_AllTraceBus)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GenBusHints(benchmark::State &state)
{
    TWaysScheme &s = scheme(int(state.range(0)));
    TNameGenerator gen(*s.Box->Topology());
    gen.Texts = s.Texts;
    std::vector<TMyComponent *> changed;
    for (auto _ : state) {
        // Hints of the pass before are wiped outside the timing, so each pass starts with unnamed
        // buses.
        state.PauseTiming();
        for (int i = 0; i < s.Box->ResourceCount(); ++i)
            if (TMyComponent *e = s.Box->GetResource(i); e && IsBusKind(e))
                e->SetMyHint(QString());
        // Emptied on each pass, so the counter shows the buses of the last pass and not a sum.
        changed.clear();
        state.ResumeTiming();
        gen.GenBusHints(10, changed);
    }
    state.counters["named"] = double(changed.size());
}
BENCHMARK(BM_GenBusHints)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ServerReplyColouring(benchmark::State &state)
{
    TWaysScheme &s = scheme(10000);
    s.Box->SetNameBase(QStringLiteral("MN7"));
    QString reply = QStringLiteral("#rtpl;4;0;;10000\r\n");
    // The scheme's own record lists the odd numbers from 1 to 9999, half of its elements. Its name
    // must equal the name base set above; the 9,999 records that follow carry other names and
    // bring the reply to 10,000.
    QString record = QStringLiteral("MN7;0;0;1;10000");
    for (int i = 1; i <= 10000; i += 2)
        record += QStringLiteral(";%1").arg(i);
    reply += record + QStringLiteral("\r\n");
    for (int i = 1; i < 10000; ++i)
        reply += QStringLiteral("OTHER%1;0;0;1;1;1\r\n").arg(i);
    for (auto _ : state) {
        // A new reply each time, so parsing and colouring are both timed.
        TTPLReply r;
        r.Parse(reply);
        benchmark::DoNotOptimize(ColourFromServerReply(r, tplUnpoweredSections, s.Box->NameBase(), *s.Box,
                                                       *s.Box->Topology()));
    }
    // The scheme is shared, so the colours are taken off again.
    s.Box->Topology()->CanceledTopoColors();
}
BENCHMARK(BM_ServerReplyColouring)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

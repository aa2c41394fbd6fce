// The daily paths at city scale: the generated bay grid (BayGrid.h) of
// 10,000, 100,000 and 200,000 elements, breakers bound to addresses, through
// local save and open of the binary file, server save on SQLite and
// PostgreSQL, a full repaint of a 1280 x 1024 view at 100 %, the topology
// build and check, and paste and undo of the whole scheme. Every benchmark
// reports "us/element"; the table printed at the end divides each path's
// cost per element at the largest size by that at the smallest, and the goal
// is at most 1.2. The open is also run in a fresh process per size and file
// form (binary, text), as a user opens a city's scheme once: processor and
// kernel time and peak resident memory per element, listed run by run at the
// end. Run one size with --benchmark_filter=/10000$ and the like; pin the
// program to one processor (taskset -c N): the fresh processes inherit it.

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/Srv.h"
#include "editor/SrvCommands.h"
#include "elements/kinds/Off_knf.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "platform/db/OracleSession.h"
#include "topology/Topology.h"
#include "window/Editmnm.h"
#include "window/UNewFile.h"

#include <benchmark/benchmark.h>

#include "BayGrid.h"
#include "BenchDb.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using bench::registerAll;
using bench::TFreshRun;
using bench::TProcessUsage;

namespace
{

const int Sizes[] = {10000, 100000, 200000};

// Whole bays up to Elements; returns the count placed.
int fillScheme(TMyScrollBox *Box, int Elements)
{
    int n = 0;
    return bench::fillBayGrid(Box, Elements, [&n](TOff_Knife *k) {
        k->SetOwnValue(1);
        k->SetTMA(QStringLiteral("%1").arg(10000000 + ++n, 8, 10, QLatin1Char('0')));
    });
}

// An editor window with a new scheme of one size, saved to its local folder.
struct TScaleWindow {
    int Elements, Placed = 0;
    QTemporaryDir dir;
    TScriptedAnswerer answers;
    std::unique_ptr<TEditMnemo> w;

    explicit TScaleWindow(int Count) : Elements(Count)
    {
        registerAll();
        LocalDir = QFileInfo(dir.path()).canonicalFilePath();
        QDir::setCurrent(LocalDir);
        w = std::make_unique<TEditMnemo>();
        bench::newScheme(*w, answers, QStringLiteral("Scale"), QStringLiteral("Город"));
        w->SetCopyOne(false); // bulk mode: no questions on close
        Placed = fillScheme(w->VScrollBox(), Count);
        w->miFSaveNewClick();
    }
    ~TScaleWindow()
    {
        answers.SetDefaultAnswer(TDialogAnswer{mrNo, {}, {}, {}});
        if (w && w->VPanelExist())
            w->CloseMnemo(false);
        w.reset();
    }
    TMSB *box() { return w->VScrollBox(); }
};

// One window at a time: the sizes run one after another.
std::unique_ptr<TScaleWindow> current;

TScaleWindow &window(int Count)
{
    if (!current || current->Elements != Count) {
        current.reset();
        current = std::make_unique<TScaleWindow>(Count);
    }
    return *current;
}

// Microseconds per element by path and size, for the tables at the end: by
// the clock, and on this thread's processor time (what a loaded machine
// leaves least disturbed; work in other processes, such as a database
// server's, is not in it).
std::map<std::string, std::map<int, double>> perElement, perElementCpu, perElementFirst, perElementWarm;

double threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Page faults and kernel time of this thread: a path whose processor time
// per element grows while its work per element does not pays in memory.
struct TThreadUsage {
    double Faults = 0, SysNs = 0;
    static TThreadUsage now()
    {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return {double(u.ru_minflt + u.ru_majflt),
                double(u.ru_stime.tv_sec) * 1e9 + double(u.ru_stime.tv_usec) * 1e3};
    }
};

// Times Step per iteration (Prepare and Restore untimed around it). The
// first iteration at a size also pays for the memory the process has not
// touched yet (page faults): it is reported apart ("first"), and the
// iterations after it ("warm") compare sizes on equal terms.
void measure(benchmark::State &state, const std::string &path, int elements,
             const std::function<bool()> &Step, const std::function<void()> &Prepare = {},
             const std::function<void()> &Restore = {})
{
    double total = 0, cpu = 0, faults = 0, sys = 0, firstCpu = 0, warmCpu = 0;
    int done = 0;
    for (auto _ : state) {
        if (Prepare) {
            state.PauseTiming();
            Prepare();
            state.ResumeTiming();
        }
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuNs();
        const TThreadUsage use0 = TThreadUsage::now();
        if (!Step()) {
            state.SkipWithError("the path failed");
            break;
        }
        total += double(t.nsecsElapsed());
        const double stepCpu = threadCpuNs() - cpu0;
        const TThreadUsage use1 = TThreadUsage::now();
        cpu += stepCpu;
        (done++ == 0 ? firstCpu : warmCpu) += stepCpu;
        faults += use1.Faults - use0.Faults;
        sys += use1.SysNs - use0.SysNs;
        if (Restore) {
            state.PauseTiming();
            Restore();
            state.ResumeTiming();
        }
    }
    const double per = 1e3 * double(std::max(done, 1)) * double(elements);
    state.counters["us/element"] = total / per;
    state.counters["cpu us/element"] = cpu / per;
    state.counters["sys us/element"] = sys / per;
    state.counters["faults/element"] = 1e3 * faults / per;
    perElement[path][elements] = total / per;
    perElementCpu[path][elements] = cpu / per;
    if (done > 0)
        perElementFirst[path][elements] = firstCpu / (1e3 * double(elements));
    if (done > 1)
        perElementWarm[path][elements] = warmCpu / (1e3 * double(done - 1) * double(elements));
}

TMnmMenuItem *schemeItem(TScaleWindow &sw)
{
    return qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(sw.w->miFOpenLoc, QStringLiteral("Scale")));
}

void saveLocal(benchmark::State &state, int n)
{
    TScaleWindow &sw = window(n);
    measure(state, "SaveLocal", n, [&] { return sw.w->miFSaveNewClick(); });
}

void openLocal(benchmark::State &state, int n)
{
    TScaleWindow &sw = window(n);
    measure(
        state, "OpenLocal", n,
        [&] {
            schemeItem(sw)->trigger();
            QApplication::processEvents();
            return sw.w->VPanelExist() && sw.w->VScrollBox()->ComponentCount() >= sw.Placed;
        },
        [&] {
            if (sw.w->VPanelExist())
                sw.w->CloseMnemo(true);
            QApplication::processEvents();
        });
}

// The scheme opened from the local menu in a fresh process, as a user opens
// a city's scheme once: the file read into memory not touched before, the
// text form converted, the elements made and laid out. The child measures
// the open alone; its processor and kernel time and its peak resident memory
// come back per element. The text form is saved over the binary file for its
// runs and the binary one saved back after them.
std::map<std::string, std::map<int, std::vector<TFreshRun>>> freshRuns;

int freshOpenChild(const QStringList &Args)
{
    if (Args.size() < 3)
        return 2;
    registerAll();
    LocalDir = Args[1];
    QDir::setCurrent(LocalDir);
    const int expected = Args[2].toInt();
    TScriptedAnswerer answers;
    answers.SetDefaultAnswer(TDialogAnswer{mrNo, {}, {}, {}});
    auto w = std::make_unique<TEditMnemo>();
    w->SetCopyOne(false);
    auto *item = qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w->miFOpenLoc, QStringLiteral("Scale")));
    if (!item)
        return 3;
    const TProcessUsage before = TProcessUsage::now();
    item->trigger();
    QApplication::processEvents();
    const TProcessUsage after = TProcessUsage::now();
    reportFresh(before, after, w->VPanelExist() && w->VScrollBox()->ComponentCount() >= expected);
    // Closing a city's scheme is not what is measured here.
    std::_Exit(0);
}

void freshOpen(benchmark::State &state, int n, bool text)
{
    TScaleWindow &sw = window(n);
    if (text) {
        sw.w->miTextFormat->setChecked(true);
        sw.w->miFSaveNewClick();
    }
    const std::string path = text ? "FreshOpenText" : "FreshOpenBinary";
    std::vector<TFreshRun> &runs = freshRuns[path][n];
    runs.clear();
    for (auto _ : state) {
        const TFreshRun r =
            bench::runFresh({QStringLiteral("--fresh-open"), LocalDir, QString::number(sw.Placed)});
        if (!r.Ok) {
            state.SkipWithError("the fresh open failed");
            break;
        }
        state.SetIterationTime(r.UserS + r.SysS);
        runs.push_back(r);
    }
    if (text) {
        sw.w->miTextFormat->setChecked(false);
        sw.w->miFSaveNewClick();
    }
    if (runs.empty())
        return;
    double cpu = 0, sys = 0, peak = 0;
    for (const TFreshRun &r : runs) {
        cpu += r.UserS + r.SysS;
        sys += r.SysS;
        peak = std::max(peak, r.PeakKB);
    }
    const double per = double(runs.size()) * double(n);
    state.counters["cpu us/element"] = 1e6 * cpu / per;
    state.counters["sys us/element"] = 1e6 * sys / per;
    state.counters["peak KB/element"] = peak / double(n);
    perElementCpu[path][n] = 1e6 * cpu / per;
}

void serverSave(benchmark::State &state, int n, TDbEngine engine, const std::string &path)
{
    if (!benchEngineAvailable(state, engine))
        return;
    TScaleWindow &sw = window(n);
    BenchDb db(engine);
    TOracleSession session;
    session.LogonDatabase = db.logon;
    session.CreateMissing = true;
    session.LogOn();
    ApplyMissingSchemaScripts(session);
    SrvCopyOne = false;
    const int id = SaveMnemoToSrv(&session, sw.box(), true, -1, false);
    session.Commit();
    if (id < 0) {
        state.SkipWithError("save failed");
        return;
    }
    measure(state, path, n, [&] {
        const bool ok = SaveMnemoToSrv(&session, sw.box(), false, id, false) == id;
        session.Commit();
        return ok;
    });
    session.LogOff();
}

void fullRepaint(benchmark::State &state, int n)
{
    registerAll();
    auto box = std::make_unique<TMSB>(nullptr);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->resize(1280, 1024);
    box->show();
    QApplication::processEvents();
    box->SetColor(clWhite);
    fillScheme(box.get(), n);
    QApplication::processEvents();
    box->ClientImage();
    measure(state, "FullRepaint", n, [&] {
        box->Invalidate();
        benchmark::DoNotOptimize(box->ClientImage().constBits());
        return true;
    });
}

void topologyBuild(benchmark::State &state, int n)
{
    TScaleWindow &sw = window(n);
    measure(state, "TopologyBuild", n, [&] {
        sw.box()->BuildTopo();
        return sw.box()->Topology()->ItemOf(sw.box()->GetResource(0)) != nullptr;
    });
}

void topologyCheck(benchmark::State &state, int n)
{
    TScaleWindow &sw = window(n);
    sw.box()->BuildTopo();
    QTemporaryDir dir;
    int errors = 0, remarks = 0;
    measure(state, "TopologyCheck", n, [&] {
        sw.box()->Topology()->CheckTopo(dir.filePath(QStringLiteral("topology.log")), errors, remarks);
        return true;
    });
}

// The whole scheme copied once, then pasted beside itself.
void copyAll(TScaleWindow &sw)
{
    static const TScaleWindow *copied = nullptr;
    if (copied == &sw)
        return;
    sw.w->mSelectAllClick();
    sw.w->mCutClick(sw.w->mCopy);
    copied = &sw;
}

void paste(benchmark::State &state, int n)
{
    TScaleWindow &sw = window(n);
    copyAll(sw);
    measure(
        state, "Paste", n, [&] { return (sw.w->mPasteClick(), sw.box()->ComponentCount() >= 2 * sw.Placed); }, {},
        [&] { sw.w->tbUndoClick(); });
}

void undoOfPaste(benchmark::State &state, int n)
{
    TScaleWindow &sw = window(n);
    copyAll(sw);
    measure(
        state, "UndoOfPaste", n, [&] { return (sw.w->tbUndoClick(), sw.box()->ComponentCount() < 2 * sw.Placed); },
        [&] { sw.w->mPasteClick(); });
}

void registerSize(int n)
{
    // Every size runs as many times: the first run of a path pays for memory
    // the process has not touched, and the mix must not differ by size.
    auto add = [&](const char *name, std::function<void(benchmark::State &)> fn, int iterations) {
        benchmark::RegisterBenchmark((std::string(name) + "/" + std::to_string(n)).c_str(), fn)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    };
    add("BM_ScaleSaveLocal", [n](benchmark::State &s) { saveLocal(s, n); }, 4);
    add("BM_ScaleOpenLocal", [n](benchmark::State &s) { openLocal(s, n); }, 4);
    for (const bool text : {false, true})
        benchmark::RegisterBenchmark(
            (std::string(text ? "BM_ScaleFreshOpenText/" : "BM_ScaleFreshOpenBinary/") + std::to_string(n)).c_str(),
            [n, text](benchmark::State &s) { freshOpen(s, n, text); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    add("BM_ScaleServerSaveSQLite", [n](benchmark::State &s) { serverSave(s, n, TDbEngine::SQLite, "ServerSaveSQLite"); }, 3);
    add("BM_ScaleServerSavePostgreSQL",
        [n](benchmark::State &s) { serverSave(s, n, TDbEngine::PostgreSQL, "ServerSavePostgreSQL"); }, 3);
    add("BM_ScaleTopologyBuild", [n](benchmark::State &s) { topologyBuild(s, n); }, 4);
    add("BM_ScaleTopologyCheck", [n](benchmark::State &s) { topologyCheck(s, n); }, 4);
    add("BM_ScalePaste", [n](benchmark::State &s) { paste(s, n); }, 2);
    add("BM_ScaleUndoOfPaste", [n](benchmark::State &s) { undoOfPaste(s, n); }, 2);
    add("BM_ScaleFullRepaint", [n](benchmark::State &s) { fullRepaint(s, n); }, 20);
}

void printTable(const char *Title, const std::map<std::string, std::map<int, double>> &Table)
{
    std::printf("\n%-22s", Title);
    for (int n : Sizes)
        std::printf("%12d", n);
    std::printf("%12s\n", "ratio");
    for (const auto &[path, bySize] : Table) {
        std::printf("%-22s", path.c_str());
        for (int n : Sizes) {
            auto it = bySize.find(n);
            if (it == bySize.end())
                std::printf("%12s", "-");
            else
                std::printf("%12.3f", it->second);
        }
        const auto first = bySize.begin(), last = std::prev(bySize.end());
        if (first != last && first->second > 0)
            std::printf("%12.2f", last->second / first->second);
        std::printf("\n");
    }
}

// Every fresh run: processor time (kernel time in it) and the peak
// resident memory of the whole process per element, then the peak's growth
// over the open; the range over the runs.
void printFreshRuns()
{
    for (const auto &[path, bySize] : freshRuns)
        for (const auto &[n, runs] : bySize) {
            if (runs.empty())
                continue;
            auto range = [&](const std::function<double(const TFreshRun &)> &f) {
                double lo = f(runs.front()), hi = lo;
                for (const TFreshRun &r : runs)
                    lo = std::min(lo, f(r)), hi = std::max(hi, f(r));
                char b[64];
                std::snprintf(b, sizeof b, "%.3f-%.3f", lo, hi);
                return std::string(b);
            };
            std::printf("%-16s %7d  cpu s %s  sys s %s  cpu us/element %s  peak MB %s  peak KB/element %s  "
                        "open's growth KB/element %s\n",
                        path.c_str(), n, range([](const TFreshRun &r) { return r.UserS + r.SysS; }).c_str(),
                        range([](const TFreshRun &r) { return r.SysS; }).c_str(),
                        range([n](const TFreshRun &r) { return 1e6 * (r.UserS + r.SysS) / n; }).c_str(),
                        range([](const TFreshRun &r) { return r.PeakKB / 1024; }).c_str(),
                        range([n](const TFreshRun &r) { return r.PeakKB / n; }).c_str(),
                        range([n](const TFreshRun &r) { return (r.PeakKB - r.BaseKB) / n; }).c_str());
        }
}

} // namespace

int main(int argc, char **argv)
{
    for (int n : Sizes)
        registerSize(n);
    return bench::runMain(
        argc, argv,
        [] {
            current.reset(); // the last window goes before the application
            printTable("us/element", perElement);
            printTable("cpu us/element", perElementCpu);
            printTable("first cpu us/element", perElementFirst);
            printTable("warm cpu us/element", perElementWarm);
            std::printf("\n");
            printFreshRuns();
        },
        freshOpenChild);
}

#pragma once

// What the benchmarks share: the program's own start-up registrations and a
// scheme box that streams every element it owns.

#include "editor/MScrBx.h"
#include "window/UnitInit.h"
#include "elements/model/MyControl.h"
#include "elements/model/MyControl_Stream.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>

namespace bench
{

// The unit initialisations of the program, once per process.
inline void registerAll()
{
    static const bool done = (initializeUnits(), true);
    (void)done;
}

// The scheme box with the stream children of a scheme: the elements it owns,
// in creation order (the benchmarks build schemes in code).
class TBenchBox : public TMSB
{
public:
    using TMSB::TMSB;
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override
    {
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto *c = dynamic_cast<TMyControl *>(Components(i)); c && c->Owner() == Root)
                Proc(c);
    }
};

// Reads a scheme stream of Elements elements into a bare box per iteration:
// Fill prepares the stream, local to LocalPath (false: no stream to read);
// freeing the elements is not reading and stays out of the timing. Reports
// elements per second.
inline void readSchemeIterations(benchmark::State &state, int Elements, const QString &LocalPath,
                                 const std::function<bool(TMyMemoryStream &)> &Fill)
{
    for (auto _ : state) {
        auto box = std::make_unique<TBenchBox>(nullptr);
        TMyMemoryStream s(LocalPath);
        if (!Fill(s)) {
            state.SkipWithError("not a scheme stream");
            break;
        }
        s.MyReadComponentRes(box.get());
        if (box->ComponentCount() < Elements)
            state.SkipWithError("elements lost on reading");
        state.PauseTiming();
        box.reset();
        state.ResumeTiming();
    }
    state.counters["elements/s"] =
        benchmark::Counter(double(Elements) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The main of every benchmark program: offscreen unless a platform is set,
// afterRun (reports, clean-up) once the benchmarks have run.
inline int runMain(int argc, char **argv, const std::function<void()> &afterRun = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Forms keep their bounds in the current folder: never the caller's tree.
    QTemporaryDir workFolder;
    QDir::setCurrent(workFolder.path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (afterRun)
        afterRun();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

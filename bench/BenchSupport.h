#pragma once

// What the benchmarks share: the program's own start-up registrations and a
// scheme box that streams every element it owns.

#include "editor/MScrBx.h"
#include "elements/model/MyControl.h"
#include "elements/model/MyControl_Stream.h"
#include "foundation/VexDialogs.h"
#include "platform/core/MemoryPolicy.h"
#include "window/Editmnm.h"
#include "window/UNewFile.h"
#include "window/UnitInit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace bench
{

// A new scheme in Window through its "new scheme" command, the dialog
// answered with the file name File and the short name Name.
inline void newScheme(TEditMnemo &Window, TScriptedAnswerer &Answers, const QString &File,
                      const QString &Name)
{
    Answers.QueueDialog([File, Name](QDialog *d) {
        auto *f = dynamic_cast<TFNewFile *>(d);
        if (!f)
            return mrCancel;
        f->MaskEdit1->setText(File);
        f->Edit1->setText(Name);
        f->OKBtn->click();
        return mrOk;
    });
    Window.mFileNew->trigger();
}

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

// Processor and kernel time of this process so far, and its peak resident
// memory: what a fresh process pays is read from these. The peak is the
// process's own (VmHWM): the rusage one of a child started by the parent
// may carry the parent's peak over.
struct TProcessUsage {
    double UserS = 0, SysS = 0, PeakKB = 0;
    static TProcessUsage now()
    {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        TProcessUsage r{double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) * 1e-6,
                        double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) * 1e-6, 0};
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    r.PeakKB = line.mid(6).trimmed().split(' ').value(0).toDouble();
        return r;
    }
};

// What a child reports of the step it measured: processor and kernel time
// of the step, the peak resident memory before it and at its end.
struct TFreshRun {
    bool Ok = false;
    double UserS = 0, SysS = 0, BaseKB = 0, PeakKB = 0;
};

// The child's side: one line on standard output, read by runFresh.
inline void reportFresh(const TProcessUsage &Before, const TProcessUsage &After, bool Ok)
{
    std::printf("fresh %d %.6f %.6f %.0f %.0f\n", Ok ? 1 : 0, After.UserS - Before.UserS,
                After.SysS - Before.SysS, Before.PeakKB, After.PeakKB);
    std::fflush(stdout);
}

// Runs this benchmark program again as a fresh process with Args (its
// first a flag main looks for) and reads the line the child reports. The
// child inherits the processor the parent is pinned to.
inline TFreshRun runFresh(const QStringList &Args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), Args);
    TFreshRun r;
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return r;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 6 && f[0] == "fresh") {
            r.Ok = f[1] == "1";
            r.UserS = f[2].toDouble();
            r.SysS = f[3].toDouble();
            r.BaseKB = f[4].toDouble();
            r.PeakKB = f[5].toDouble();
        }
    }
    return r;
}

// The main of every benchmark program: offscreen unless a platform is set,
// afterRun (reports, clean-up) once the benchmarks have run. A program run
// again by runFresh ("--fresh..." first) does only what freshChild does.
inline int runMain(int argc, char **argv, const std::function<void()> &afterRun = {},
                   const std::function<int(const QStringList &Args)> &freshChild = {})
{
    tuneMemory(argv); // as the program's main does, a fresh run as well
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (freshChild && argc > 1 && QByteArrayView(argv[1]).startsWith("--fresh"))
        return freshChild(QCoreApplication::arguments().mid(1));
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

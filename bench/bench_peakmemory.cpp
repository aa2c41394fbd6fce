// Peak resident memory of the daily round: a local scheme file of the
// generated bay grid (BayGrid.h, breakers bound to addresses) opened from the
// local menu, its topology built and the scheme saved again, in an editor
// window of a fresh process per size (16,000 and 32,000 elements), for the
// binary file and the text form. The child process reports its peak resident
// set (VmHWM); the counter "peak_KB/element" is the difference of the two
// peaks over the 16,000 elements between them, so what every process holds at
// start-up falls out. The goal is at most 1.5 KB per element.

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "elements/kinds/Off_knf.h"
#include "foundation/VexDialogs.h"
#include "window/Editmnm.h"
#include "window/UNewFile.h"

#include <benchmark/benchmark.h>

#include "BayGrid.h"
#include "BenchSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

const QString SchemeName = QStringLiteral("Peak");

// A window on Folder as its local folder, its scheme questions answered.
struct TPeakWindow {
    TScriptedAnswerer answers;
    std::unique_ptr<TEditMnemo> w;

    explicit TPeakWindow(const QString &Folder)
    {
        bench::registerAll();
        LocalDir = QFileInfo(Folder).canonicalFilePath();
        QDir::setCurrent(LocalDir);
        answers.SetDefaultAnswer(TDialogAnswer{mrNo, {}, {}, {}});
        w = std::make_unique<TEditMnemo>();
        w->SetCopyOne(false); // bulk mode: no questions on close
    }
    ~TPeakWindow()
    {
        if (w && w->VPanelExist())
            w->CloseMnemo(false);
        w.reset();
    }
};

// Writes the scheme of up to Elements elements (whole bays) to Folder in the
// chosen form; returns the count written.
int writeScheme(const QString &Folder, int Elements, bool Text)
{
    TPeakWindow pw(Folder);
    bench::newScheme(*pw.w, pw.answers, SchemeName, QStringLiteral("Пиковая"));
    int n = 0;
    const int written = bench::fillBayGrid(pw.w->VScrollBox(), Elements, [&n](TOff_Knife *k) {
        k->SetOwnValue(1);
        k->SetTMA(QStringLiteral("%1").arg(10000000 + ++n, 8, 10, QLatin1Char('0')));
    });
    pw.w->miTextFormat->setChecked(Text);
    return pw.w->miFSaveNewClick() ? written : -1;
}

long peakKB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The child: open, build, save; prints its peak in KB after each.
int childRound(const QString &Folder, int Elements)
{
    TPeakWindow pw(Folder);
    auto *item = qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(pw.w->miFOpenLoc, SchemeName));
    if (!item) {
        std::fprintf(stderr, "no catalogue entry for the scheme in %s\n", qPrintable(Folder));
        return 1;
    }
    item->trigger();
    QApplication::processEvents();
    if (!pw.w->VPanelExist() || pw.w->VScrollBox()->ComponentCount() < Elements) {
        std::fprintf(stderr, "the scheme did not open whole\n");
        return 1;
    }
    const long opened = peakKB();
    pw.w->VScrollBox()->BuildTopo();
    const long built = peakKB();
    pw.answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    if (!pw.w->miFSaveNewClick()) {
        std::fprintf(stderr, "the scheme was not saved\n");
        return 1;
    }
    const qint64 file = QFileInfo(QDir(Folder).filePath(SchemeName + QStringLiteral(".mnm"))).size();
    std::printf("%ld %ld %ld %lld\n", opened, built, peakKB(), file);
    return 0;
}

// The child's peaks after open, build and save and the file's size, or none.
std::vector<long> childPeaks(const QString &Folder, int Elements)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--peak-child"), Folder, QString::number(Elements)});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "child: %s, exit %d\n", qPrintable(p.errorString()), p.exitCode());
        return {};
    }
    std::vector<long> peaks;
    for (const QByteArray &v : p.readAllStandardOutput().simplified().split(' '))
        peaks.push_back(v.toLong());
    return peaks.size() == 4 ? peaks : std::vector<long>{};
}

void BM_PeakMemory(benchmark::State &state)
{
    const bool text = state.range(0) != 0;
    const int sizes[2] = {16000, 32000};
    int counts[2] = {0, 0};
    std::vector<long> peaks[2];
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            state.PauseTiming();
            QTemporaryDir folder;
            counts[k] = writeScheme(folder.path(), sizes[k], text);
            state.ResumeTiming();
            if (counts[k] > 0)
                peaks[k] = childPeaks(folder.path(), counts[k]);
        }
    }
    if (peaks[0].empty() || peaks[1].empty()) {
        state.SkipWithError("the round failed in the child");
        return;
    }
    auto perElement = [&](int stage) {
        return double(peaks[1][std::size_t(stage)] - peaks[0][std::size_t(stage)]) /
               double(counts[1] - counts[0]);
    };
    state.counters["peak16k_MB"] = double(peaks[0][2]) / 1024;
    state.counters["peak32k_MB"] = double(peaks[1][2]) / 1024;
    state.counters["open_KB/element"] = perElement(0);
    state.counters["build_KB/element"] = perElement(1);
    state.counters["peak_KB/element"] = perElement(2);
    state.counters["file_B/element"] = double(peaks[1][3]) / counts[1];
    state.SetLabel(text ? "text form" : "binary file");
}
BENCHMARK(BM_PeakMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak-child") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return childRound(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    return bench::runMain(argc, argv);
}

// Local scheme files: a generated scheme of 10,000 elements (lines, buses and
// polylines) saved by the editor window's save command to <LOCAL>/<name>.mnm,
// and opened again from the local menu (read + lay out + install), beside
// the bare read of the same stream and the close of the open scheme.

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "window/Editmnm.h"
#include "window/UNewFile.h"
#include "window/UnitInit.h"
#include "elements/model/Line.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/VexDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

namespace
{

constexpr int ElementCount = 10000;

struct TBenchWindow {
    QTemporaryDir dir;
    TScriptedAnswerer answers;
    std::unique_ptr<TEditMnemo> w;

    TBenchWindow()
    {
        LocalDir = QFileInfo(dir.path()).canonicalFilePath();
        // The window keeps its layer names and dialog state in the current folder.
        QDir::setCurrent(LocalDir);
        w = std::make_unique<TEditMnemo>();
        bench::newScheme(*w, answers, QStringLiteral("Bench"), QStringLiteral("Схема 10000"));
        TMSB *box = w->VScrollBox();
        for (int i = 0; i < ElementCount; ++i) {
            const int x = (i % 100) * 40, y = (i / 100) * 40;
            if (i % 10 == 9) {
                auto *p = new TMyPoliLine(box);
                p->SetParent(box);
                p->Add(TPoint{x, y});
                p->Add(TPoint{x + 30, y});
                p->Add(TPoint{x + 30, y + 30});
                p->SetRect();
            } else {
                auto *l = new TLine(box);
                l->SetParent(box);
                if (i % 2)
                    l->SetShape(ltVerticalA);
                l->SetBounds(x, y, i % 2 ? 9 : 30, i % 2 ? 30 : 9);
            }
        }
        w->SetCopyOne(false); // bulk mode: no questions on close
        w->miFSaveNewClick();
    }
};

TBenchWindow &window()
{
    bench::registerAll();
    static TBenchWindow bw;
    return bw;
}

void BM_SaveLocal(benchmark::State &state)
{
    TBenchWindow &bw = window();
    for (auto _ : state)
        bw.w->miFSaveNewClick();
    state.counters["bytes"] = double(QFileInfo(QDir(LocalDir).filePath(QStringLiteral("Bench.mnm"))).size());
}
BENCHMARK(BM_SaveLocal)->Unit(benchmark::kMillisecond);

TMnmMenuItem *benchItem(TBenchWindow &bw)
{
    return qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(bw.w->miFOpenLoc, QStringLiteral("Bench")));
}

void openBench(benchmark::State &state, TBenchWindow &bw)
{
    benchItem(bw)->trigger();
    QApplication::processEvents();
    if (!bw.w->VPanelExist() || bw.w->VScrollBox()->ComponentCount() < ElementCount)
        state.SkipWithError("scheme not opened whole");
}

void closeBench(benchmark::State &state, TBenchWindow &bw)
{
    if (!bw.w->CloseMnemo(true) || bw.w->VPanelExist())
        state.SkipWithError("scheme not closed");
    QApplication::processEvents();
}

// The open from the local menu into a window without a scheme. Closing the
// scheme open before frees its elements, which BM_ReadScheme and
// BM_ReadLocalScheme leave out as well; BM_CloseLocal times it, so the user's
// wait for an open over an open scheme is the sum of the two.
void BM_OpenLocal(benchmark::State &state)
{
    TBenchWindow &bw = window();
    for (auto _ : state) {
        state.PauseTiming();
        closeBench(state, bw);
        state.ResumeTiming();
        openBench(state, bw);
    }
}
BENCHMARK(BM_OpenLocal)->Unit(benchmark::kMillisecond);

// Closing the open 10,000-element scheme (freeing it with its editing state).
void BM_CloseLocal(benchmark::State &state)
{
    TBenchWindow &bw = window();
    for (auto _ : state) {
        state.PauseTiming();
        if (!bw.w->VPanelExist())
            openBench(state, bw);
        state.ResumeTiming();
        closeBench(state, bw);
    }
}
BENCHMARK(BM_CloseLocal)->Unit(benchmark::kMillisecond);

// The very stream the open reads (the saved file after the open's own
// unpacking) read into a bare scheme box as BM_ReadScheme does, freeing left
// out: the open's cost beyond reading is BM_OpenLocal less this.
void BM_ReadLocalScheme(benchmark::State &state)
{
    window();
    QFile f(QDir(LocalDir).filePath(QStringLiteral("Bench.mnm")));
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no saved scheme");
        return;
    }
    const QByteArray bytes = f.readAll();
    bench::readSchemeIterations(state, ElementCount, LocalDir + QLatin1Char('/'),
                                [&bytes](TMyMemoryStream &s) { return UnpackLocalScheme(bytes, s); });
}
BENCHMARK(BM_ReadLocalScheme)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv, [] { window().w.reset(); });
}

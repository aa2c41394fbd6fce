// Local scheme files: a generated scheme of 10,000 elements (lines, buses and
// polylines) saved by the editor window's save command to <LOCAL>/<name>.mnm,
// and opened again from the local menu (read + lay out + install).

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "window/Editmnm.h"
#include "window/UNewFile.h"
#include "window/UnitInit.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/VexDialogs.h"

#include <QApplication>
#include <QDir>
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
        TDialogAnswer a;
        a.OnDialog = [](QDialog *d) {
            auto *f = dynamic_cast<TFNewFile *>(d);
            f->MaskEdit1->setText(QStringLiteral("Bench"));
            f->Edit1->setText(QStringLiteral("Схема 10000"));
            f->OKBtn->click();
            return mrOk;
        };
        answers.Queue(a);
        w->mFileNew->trigger();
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

void BM_OpenLocal(benchmark::State &state)
{
    TBenchWindow &bw = window();
    for (auto _ : state) {
        TMnmMenuItem *item =
            qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(bw.w->miFOpenLoc, QStringLiteral("Bench")));
        item->trigger();
        QApplication::processEvents();
        if (!bw.w->VPanelExist() || bw.w->VScrollBox()->ComponentCount() < ElementCount)
            state.SkipWithError("scheme not opened whole");
    }
}
BENCHMARK(BM_OpenLocal)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv, [] { window().w.reset(); });
}

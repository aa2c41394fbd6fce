// Large pastes in an editor window: paste, redo of a paste and undo of a
// delete of 2,500, 5,000 and 10,000 breakers and lines on a scheme that
// holds as many again. The goal is below 200 ms for 10,000 elements, and
// times that grow with the count, not with its square.

#include "editor/EditHist.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/kinds/Live.h"
#include "elements/model/Line.h"
#include "foundation/VexDialogs.h"
#include "window/Editmnm.h"
#include "window/UNewFile.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using bench::registerAll;

namespace
{

// One window with a new scheme of Count elements, in a folder of its own.
struct Window {
    QTemporaryDir dir;
    QString saved = QDir::currentPath();
    TScriptedAnswerer answers;
    std::unique_ptr<TEditMnemo> w;
    std::vector<TMyControl *> elements;

    explicit Window(int Count)
    {
        registerAll();
        LocalDir = dir.path();
        QDir::setCurrent(dir.path());
        w = std::make_unique<TEditMnemo>();
        bench::newScheme(*w, answers, QStringLiteral("BENCH"), QStringLiteral("Схема"));
        w->SetCopyOne(false);
        TMSB *box = w->VScrollBox();
        for (int i = 0; i < Count; ++i) {
            const int x = (i % 100) * 48 + 12, y = (i / 100) * 40;
            TMyControl *e = i % 2 == 0 ? static_cast<TMyControl *>(new TLive(box)) : new TLine(box);
            e->SetParent(box);
            e->SetBounds(x, y, e->Width(), e->Height());
            e->SaveInitValues(TPoint(0, 0));
            elements.push_back(e);
        }
    }
    ~Window()
    {
        answers.SetDefaultAnswer(TDialogAnswer{mrNo, {}, {}, {}});
        if (w && w->VPanelExist())
            w->CloseMnemo(false);
        w.reset();
        QDir::setCurrent(saved);
    }
    void selectAll() { w->mSelectAllClick(); }
};

void counts(benchmark::internal::Benchmark *b)
{
    b->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

void BM_Paste(benchmark::State &state)
{
    Window s(int(state.range(0)));
    s.selectAll();
    s.w->mCutClick(s.w->mCopy);
    for (auto _ : state) {
        s.w->mPasteClick();
        state.PauseTiming();
        s.w->tbUndoClick();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Paste)->Apply(counts);

void BM_RedoOfPaste(benchmark::State &state)
{
    Window s(int(state.range(0)));
    s.selectAll();
    s.w->mCutClick(s.w->mCopy);
    s.w->mPasteClick();
    for (auto _ : state) {
        state.PauseTiming();
        s.w->tbUndoClick();
        state.ResumeTiming();
        s.w->tbRedoClick();
    }
}
BENCHMARK(BM_RedoOfPaste)->Apply(counts);

void BM_UndoOfDelete(benchmark::State &state)
{
    Window s(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        s.selectAll();
        s.answers.Queue(mrOk);
        s.w->mCutClick(s.w->miDel);
        state.ResumeTiming();
        s.w->tbUndoClick();
    }
}
BENCHMARK(BM_UndoOfDelete)->Apply(counts);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

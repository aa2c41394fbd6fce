// Mouse editing on a generated scheme of 10,000 breakers and lines: the time
// of one mouse move while a rubber band is drawn, and while a group of 1,000
// selected elements is dragged (with the grid shown, so every move snaps),
// each including the repaint of what the move changed. The goal is below
// 8 ms per move, so dragging stays smooth at 120 Hz.

#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "elements/kinds/Live.h"
#include "elements/model/Line.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QApplication>
#include <QMouseEvent>

#include <memory>

using bench::registerAll;

namespace
{

constexpr int ElementCount = 10000;

struct Scheme {
    std::unique_ptr<TMSB> box;
    std::unique_ptr<TMouseEdit> ed;
    std::vector<TMyControl *> elements;

    Scheme()
    {
        registerAll();
        box = std::make_unique<TMSB>(nullptr);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->resize(1280, 1024);
        box->show();
        QApplication::processEvents();
        box->SetColor(clWhite);
        box->SetShowGrid(true);
        ed = std::make_unique<TMouseEdit>(box.get());
        ed->InstallAll();
        // 100 x 100 cells of 48 x 40 pixels: a breaker or a line in each,
        // a free strip at the left of every cell.
        for (int i = 0; i < ElementCount; ++i) {
            const int x = (i % 100) * 48 + 12, y = (i / 100) * 40;
            TMyControl *e;
            if (i % 2 == 0)
                e = new TLive(box.get());
            else
                e = new TLine(box.get());
            e->SetParent(box.get());
            e->SetBounds(x, y, e->Width(), e->Height());
            ed->InstallHandlers(e);
            elements.push_back(e);
        }
        box->ClientImage();
    }

    void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPointF pos(x, y);
        QMouseEvent ev(type, pos, box->viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &ev);
    }
    // One move of a drag, then the repaint of the view it asked for.
    void moveTo(int x, int y)
    {
        mouse(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
        box->viewport()->repaint();
    }
};

void BM_RubberBandMove(benchmark::State &state)
{
    Scheme s;
    s.mouse(QEvent::MouseButtonPress, 4, 4, Qt::LeftButton, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        ++i;
        s.moveTo(600 + (i % 200), 500 + (i % 150));
    }
    s.mouse(QEvent::MouseButtonRelease, 800, 650, Qt::LeftButton, Qt::NoButton);
    state.counters["selected"] = double(s.box->ListOfSelect->Count());
}
BENCHMARK(BM_RubberBandMove)->Unit(benchmark::kMillisecond);

void BM_GroupMoveOf1000(benchmark::State &state)
{
    Scheme s;
    // Every tenth element selected.
    for (std::size_t i = 0; i < s.elements.size(); i += 10) {
        s.elements[i]->SetSelect(true);
        s.box->ListOfSelect->AddSel(s.elements[i]);
    }
    TMyControl *grab = s.elements[0];
    const int gx = grab->Left() + grab->Width() / 2, gy = grab->Top() + grab->Height() / 2;
    s.mouse(QEvent::MouseButtonPress, gx, gy, Qt::LeftButton, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        ++i;
        s.moveTo(gx + (i % 300), gy + (i % 200));
    }
    s.mouse(QEvent::MouseButtonRelease, gx + 5, gy + 5, Qt::LeftButton, Qt::NoButton);
    state.counters["selected"] = double(s.box->ListOfSelect->Count());
}
BENCHMARK(BM_GroupMoveOf1000)->Unit(benchmark::kMillisecond);

// The release that moves the 1,000 elements (one record, one repaint).
void BM_GroupMoveRelease(benchmark::State &state)
{
    Scheme s;
    for (std::size_t i = 0; i < s.elements.size(); i += 10) {
        s.elements[i]->SetSelect(true);
        s.box->ListOfSelect->AddSel(s.elements[i]);
    }
    int i = 0;
    for (auto _ : state) {
        TMyControl *grab = s.elements[0];
        const int gx = grab->Left() + grab->Width() / 2, gy = grab->Top() + grab->Height() / 2;
        const int d = (++i % 2) ? 16 : -16;
        s.mouse(QEvent::MouseButtonPress, gx, gy, Qt::LeftButton, Qt::LeftButton);
        s.moveTo(gx + d, gy);
        s.mouse(QEvent::MouseButtonRelease, gx + d, gy, Qt::LeftButton, Qt::NoButton);
        benchmark::DoNotOptimize(s.box->ClientImage().constBits());
    }
}
BENCHMARK(BM_GroupMoveRelease)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

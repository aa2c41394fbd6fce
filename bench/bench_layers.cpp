// A layer switch of the layer manager over four open windows of 10,000
// elements each (ten layers): the elements of one layer hide and show again
// in every window. The goal is under 30 ms per switch.

#include "editor/MScrBx.h"
#include "elements/kinds/Off_knf.h"
#include "properties/LayersForm.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QApplication>

#include <memory>
#include <vector>

using bench::registerAll;

namespace
{

constexpr int Windows = 4;
constexpr int ElementCount = 10000;
constexpr int Layers = 10;

std::unique_ptr<TMSB> makeScheme()
{
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(1280, 1024);
    box->show();
    for (int i = 0; i < ElementCount; ++i) {
        auto *k = new TOff_Knife(box.get());
        k->SetParent(box.get());
        k->SetBounds((i % 100) * 40, (i / 100) * 30, k->Width(), k->Height());
        k->SetMyLevel(1 + i % Layers);
    }
    QApplication::processEvents();
    return box;
}

void BM_LayerSwitchFourWindows(benchmark::State &state)
{
    registerAll();
    std::vector<std::unique_ptr<TMSB>> boxes;
    TLayersList list;
    for (int i = 1; i <= Layers; ++i)
        list.AddFlags(QStringLiteral("Слой %1").arg(i), 3);
    for (int i = 0; i < Windows; ++i)
        boxes.push_back(makeScheme());
    std::unique_ptr<TfrLayers> f(CreateLayersForm(nullptr, boxes[0].get(), list));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    for (auto &b : boxes)
        f->FMnemos.push_back({b.get(), {}, {}});
    for (auto _ : state) {
        f->LayersGrid1->SelectCell(2, 5); // "В" of layer 5: off, on, off...
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LayerSwitchFourWindows)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

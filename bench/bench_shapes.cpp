// The picture editor of user element kinds: a repaint of every layer
// (23 layers of 100 shapes; aim: below 16 ms; layers other than the current
// one come from the canvas's images once painted) and a part text read into
// shapes and written again (aim: below 5 ms).

#include "properties/ShapeCanvas.h"
#include "properties/ShapeScript.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace
{

// Wide: widths of the script's lines (Line1 = 10 in a 1000-pixel design)
// as most pictures use them; else one-pixel pens.
TShapePicture makePicture(bool Wide = true)
{
    TShapePicture p;
    for (int iL = 0; iL < LayerCount; ++iL)
        for (int i = 0; i < 100; ++i) {
            TLigne l;
            l.TypeFigure = TTypeFigure(i % 8);
            const int x = (i * 37 + iL * 11) % 900, y = (i * 53 + iL * 7) % 900;
            l.PtA = {x, y};
            l.PtB = {x + 60, y + 40};
            l.PtC = {x + 60, y + 20};
            l.PtD = {x + 30, y};
            l.LineColor = -(i % 5) - 1;
            l.LineWidth = !Wide ? 1 : i % 3 ? -1 : 2;
            l.LineStyle = std::uint8_t(i % 5);
            l.LineBrushStyle = std::uint8_t(i % 8);
            if (l.TypeFigure == Polygon_ || l.TypeFigure == Polyline_)
                l.Coordinates = {{x, y}, {x + 50, y + 10}, {x + 30, y + 60}, {x, y + 40}};
            p.Layer(iL).Shapes.push_back(l);
        }
    return p;
}

void BM_RepaintAllLayers(benchmark::State &state)
{
    TShapePicture p = makePicture(state.range(0) != 0);
    TShapeCanvas canvas(&p);
    canvas.ValueCount = MaxValueLayers;
    for (auto _ : state) {
        QImage img = canvas.Render();
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_RepaintAllLayers)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// What a drag repaints: a shape of the current layer (a value layer in the
// middle) moves before every repaint.
void BM_RepaintWhileDragging(benchmark::State &state)
{
    TShapePicture p = makePicture(state.range(0) != 0);
    TShapeCanvas canvas(&p);
    canvas.ValueCount = MaxValueLayers;
    canvas.CurLayer = 12;
    int step = 0;
    for (auto _ : state) {
        TLigne &l = p.Layer(12).Shapes[5];
        const int d = ++step % 2 ? 3 : -3;
        l.PtA.X += d;
        l.PtB.X += d;
        QImage img = canvas.Render();
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_RepaintWhileDragging)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The first paint after a change of a layer that is not the current one.
void BM_RepaintAfterOtherLayerChanged(benchmark::State &state)
{
    TShapePicture p = makePicture(true);
    TShapeCanvas canvas(&p);
    canvas.ValueCount = MaxValueLayers;
    canvas.CurLayer = 12;
    int step = 0;
    for (auto _ : state) {
        TLigne &l = p.Layer(3).Shapes[5];
        const int d = ++step % 2 ? 3 : -3;
        l.PtA.X += d;
        QImage img = canvas.Render();
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_RepaintAfterOtherLayerChanged)->Unit(benchmark::kMillisecond);

void BM_TextToShapesToText(benchmark::State &state)
{
    TShapePicture p = makePicture();
    const QString text = p.PartText(2);
    for (auto _ : state) {
        TShapePicture q;
        q.PaintStr(2, text);
        QString again = q.PartText(2);
        benchmark::DoNotOptimize(again.data());
    }
}
BENCHMARK(BM_TextToShapesToText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

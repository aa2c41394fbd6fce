// Scheme stream throughput: a generated scheme of 10,000 elements written to
// and read back from a binary scheme stream (header + object stream), and
// converted to the text form. Reports elements per second.

#include "editor/MScrBx.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl.h"
#include "elements/model/MyControl_Stream.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

using bench::registerAll;
using bench::TBenchBox;

namespace
{

constexpr int ElementCount = 10000;

// The element classes built so far that a scheme holds, in turn.
const char *const elementClasses[] = {"TMyComponent", "TMyCompLive", "TMyControlComp"};

// Builds the elements every benchmark here works on. The classes are looked up by name, so each
// caller runs registerAll first.
std::unique_ptr<TBenchBox> makeScheme()
{
    auto box = std::make_unique<TBenchBox>(nullptr);
    for (int i = 0; i < ElementCount; ++i) {
        // The three classes take turns: element 0 is a TMyComponent, 1 a TMyCompLive, 2 a
        // TMyControlComp, 3 a TMyComponent again.
        TClass cls = FindClass(QLatin1String(elementClasses[i % std::size(elementClasses)]));
        auto *el = static_cast<TMyControl *>(cls->CreateComponent(box.get()));
        el->SetParent(box.get());
        // A grid of 100 elements to a row, 20 pixels apart. Widths run from 16 to 20, so
        // neighbours never overlap: element 101 lies at (20, 20) and is 17 wide.
        el->SetBounds((i % 100) * 20, (i / 100) * 20, 16 + i % 5, 16);
        el->SetMyLevel(1 + i % 6);
        el->SetKadrX(i);
        // An element that is not a TMyComponent gets no text. The class also turns with i % 3, so
        // the Q texts fall on the first class of the list.
        if (auto *comp = dynamic_cast<TMyComponent *>(el))
            comp->SetText(i % 3 ? QStringLiteral("Выкл %1").arg(i) : QStringLiteral("Q%1").arg(i));
        // The codes run from 10000000 to 10009999: unique, and already eight digits long, so the
        // zero padding adds nothing.
        el->SetTMA(QStringLiteral("%1").arg(10000000 + i, 8, 10, QLatin1Char('0')));
    }
    return box;
}

QByteArray writeScheme(TBenchBox *box)
{
    // A new stream on each call, so the growth of its buffer is part of the write time.
    TMyMemoryStream s;
    s.MyWriteComponentRes(QStringLiteral("TMSB"), box);
    return s.Bytes();
}

void BM_WriteScheme(benchmark::State &state)
{
    registerAll();
    auto box = makeScheme();
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray out = writeScheme(box.get());
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    // The rate divides the elements of all passes by the measured time: 50 passes in 2 seconds
    // give 250,000 per second.
    state.counters["elements/s"] =
        benchmark::Counter(double(ElementCount) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WriteScheme)->Unit(benchmark::kMillisecond);

void BM_ReadScheme(benchmark::State &state)
{
    registerAll();
    // The scheme is destroyed at the end of this statement; only its bytes are needed for reading.
    const QByteArray data = writeScheme(makeScheme().get());
    bench::readSchemeIterations(state, ElementCount, {}, [&data](TMyMemoryStream &s) {
        s.SetBytes(data);
        return true;
    });
}
BENCHMARK(BM_ReadScheme)->Unit(benchmark::kMillisecond);

void BM_BinaryToText(benchmark::State &state)
{
    registerAll();
    auto box = makeScheme();
    TMemoryStream binary;
    // Written once before the loop, so only the conversion to text is timed.
    binary.WriteComponent(box.get());
    for (auto _ : state) {
        QByteArray text = ObjectBinaryToText(binary.Bytes());
        benchmark::DoNotOptimize(text);
    }
    state.counters["elements/s"] =
        benchmark::Counter(double(ElementCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BinaryToText)->Unit(benchmark::kMillisecond);

void BM_TextToBinary(benchmark::State &state)
{
    registerAll();
    auto box = makeScheme();
    TMemoryStream binary;
    binary.WriteComponent(box.get());
    // The text comes from the converter itself, which gives the way back a form it is meant to
    // read.
    const QByteArray text = ObjectBinaryToText(binary.Bytes());
    for (auto _ : state) {
        QByteArray back = ObjectTextToBinary(text);
        benchmark::DoNotOptimize(back);
    }
    state.counters["elements/s"] =
        benchmark::Counter(double(ElementCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextToBinary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

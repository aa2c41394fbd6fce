// The drawing export's hot path: a 5,000-element scheme (generators with
// texts, unmapped motors, plain polylines) converted and written as .vsdx.
// Goal: under 1 s.

#include "BenchSupport.h"

#include "elements/kinds/Gen1.h"
#include "elements/kinds/Motor.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/VexDialogs.h"
#include "output/VisioConvert.h"
#include "platform/core/IniFile.h"

#include <QDir>
#include <QTemporaryDir>

namespace
{

const char kSquare[] = "<Shape ID='5' Type='Shape'><Cell N='Width' V='1'/><Cell N='Height' V='1'/>"
                       "<Section N='Geometry' IX='0'><Row T='RelMoveTo' IX='1'><Cell N='X' V='0'/><Cell N='Y' V='0'/>"
                       "</Row><Row T='RelLineTo' IX='2'><Cell N='X' V='1'/><Cell N='Y' V='1'/></Row></Section></Shape>";

void BM_ConvertAndWrite5000(benchmark::State &state)
{
    bench::registerAll();
    TScriptedAnswerer answers;
    QTemporaryDir dir;
    const QString visioDir = VisioDirOf(dir.path());
    QDir().mkpath(visioDir);
    const QString stencil = QDir(visioDir).filePath(QStringLiteral("s.vssx"));
    WriteStencil(stencil, {{QStringLiteral("Генератор"), QString::fromLatin1(kSquare)}});
    bench::TBenchBox box(nullptr);
    box.resize(800, 600);
    for (int i = 0; i < 5000; ++i) {
        const int x = (i % 100) * 40, y = (i / 100) * 40;
        if (i % 5 == 4) {
            auto *p = new TMyPoliLine(&box);
            p->SetBounds(x, y, 5, 5);
            p->Add(TPoint(0, 0));
            p->Add(TPoint(30, 0));
            p->Add(TPoint(30, 30));
            p->SetParent(&box);
        } else {
            TMyComponent *e = i % 5 == 3 ? static_cast<TMyComponent *>(new TMotor(&box)) : new TGen1(&box);
            e->SetBounds(x, y, e->Width(), e->Height());
            e->SetText(QStringLiteral("Г-%1").arg(i));
            e->SetTxtVisible(true);
            e->SetParent(&box);
        }
    }
    box.VertScrollBar()->SetRange(2000);
    box.HorzScrollBar()->SetRange(4000);
    writeAnsiLines(VisioMappingFile(visioDir),
                   {QStringLiteral("[FILE_VSS]"), QStringLiteral("ZUL_VSS=") + stencil, QStringLiteral("[ZUL_VISIO]"),
                    QStringLiteral("%1=Генератор").arg(TGen1(nullptr).MyKind())});
    const QString out = QDir(visioDir).filePath(QStringLiteral("b.vsdx"));
    for (auto _ : state) {
        TVisioConversion conv;
        conv.VisioDir = visioDir;
        conv.Convert(&box);
        if (!conv.Drawing.Save(out))
            state.SkipWithError("not written");
        benchmark::DoNotOptimize(conv.Drawing.ShapeCount());
    }
}
BENCHMARK(BM_ConvertAndWrite5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

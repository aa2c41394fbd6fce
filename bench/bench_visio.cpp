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

// A group of two halves whose outlines follow the size, as the drawing
// program's own masters are: every instance is written with its sized cells.
const char kPair[] =
    "<Shape ID='5' Type='Group'><Cell N='Width' V='1'/><Cell N='Height' V='1'/><Shapes>"
    "<Shape ID='6' Type='Shape'><Cell N='PinX' V='0.25' F='Sheet.5!Width*0.25'/><Cell N='Width' V='0.5' F='Sheet.5!Width*0.5'/>"
    "<Cell N='Height' V='1' F='Sheet.5!Height'/><Section N='Geometry' IX='0'>"
    "<Row T='MoveTo' IX='1'><Cell N='X' V='0' F='Width*0'/><Cell N='Y' V='0' F='Height*0'/></Row>"
    "<Row T='LineTo' IX='2'><Cell N='X' V='0.5' F='Width*1'/><Cell N='Y' V='1' F='Height*1'/></Row></Section></Shape>"
    "<Shape ID='7' Type='Shape'><Cell N='PinX' V='0.75' F='Sheet.5!Width*0.75'/><Cell N='Width' V='0.5' F='Sheet.5!Width*0.5'/>"
    "<Cell N='Height' V='1' F='Sheet.5!Height'/><Section N='Geometry' IX='0'>"
    "<Row T='MoveTo' IX='1'><Cell N='X' V='0' F='Width*0'/><Cell N='Y' V='1' F='Height*1'/></Row>"
    "<Row T='LineTo' IX='2'><Cell N='X' V='0.5' F='Width*1'/><Cell N='Y' V='0' F='Height*0'/></Row></Section></Shape>"
    "</Shapes></Shape>";

// Everything the conversion needs from disk is written before the loop, as each pass is given only
// the folder and the box.
void BM_ConvertAndWrite5000(benchmark::State &state)
{
    bench::registerAll();
    TScriptedAnswerer answers;
    QTemporaryDir dir;
    const QString visioDir = VisioDirOf(dir.path());
    QDir().mkpath(visioDir);
    const QString stencil = QDir(visioDir).filePath(QStringLiteral("s.vssx"));
    // The stencil holds a single master, made from kPair; the mapping file below refers to it by
    // this name.
    WriteStencil(stencil, {{QStringLiteral("Генератор"), QString::fromLatin1(kPair)}});
    bench::TBenchBox box(nullptr);
    box.resize(800, 600);
    // A grid of 100 columns and 50 rows, 40 pixels apart. Of every five elements the first three
    // are generators, the fourth a motor and the fifth a polyline: 3,000, 1,000 and 1,000 in all.
    for (int i = 0; i < 5000; ++i) {
        const int x = (i % 100) * 40, y = (i / 100) * 40;
        if (i % 5 == 4) {
            auto *p = new TMyPoliLine(&box);
            p->SetBounds(x, y, 5, 5);
            // The line goes 30 right and 30 down, which stays inside its 40-pixel cell.
            p->Add(TPoint(0, 0));
            p->Add(TPoint(30, 0));
            p->Add(TPoint(30, 30));
            p->SetParent(&box);
        } else {
            // The cast gives both branches of the choice one type; without it two unrelated
            // pointer types would not compile.
            TMyComponent *e = i % 5 == 3 ? static_cast<TMyComponent *>(new TMotor(&box)) : new TGen1(&box);
            // Moves the element and keeps the size its constructor gave it.
            e->SetBounds(x, y, e->Width(), e->Height());
            e->SetText(QStringLiteral("Г-%1").arg(i));
            e->SetTxtVisible(true);
            e->SetParent(&box);
        }
    }
    // The ranges match the grid: 50 rows of 40 make 2000, 100 columns of 40 make 4000.
    box.VertScrollBar()->SetRange(2000);
    box.HorzScrollBar()->SetRange(4000);
    // The key is the kind number taken from a temporary generator, so the file follows the class
    // if the number changes. Motors have no entry here, which makes them the unmapped case.
    writeAnsiLines(VisioMappingFile(visioDir),
                   {QStringLiteral("[FILE_VSS]"), QStringLiteral("ZUL_VSS=") + stencil, QStringLiteral("[ZUL_VISIO]"),
                    QStringLiteral("%1=Генератор").arg(TGen1(nullptr).MyKind())});
    const QString out = QDir(visioDir).filePath(QStringLiteral("b.vsdx"));
    for (auto _ : state) {
        // A new conversion for each pass, so no shapes carry over from the one before.
        TVisioConversion conv;
        conv.VisioDir = visioDir;
        conv.Convert(&box);
        // Writing the file is part of the time; all passes use the same path.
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

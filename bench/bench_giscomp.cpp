// Map-bound elements of a city's heat network: 20,000 control objects
// (pipes, chambers and their valves) get elements made and linked, and the
// pointer moves over the map among them.

#include "BenchSupport.h"
#include "editor/EditorPaths.h"
#include "elements/model/ProgramLists.h"
#include "gis/GISComp.h"
#include "gis/GISCompInfo.h"
#include "gis/GISInstall.h"
#include "gis/GISObjInfo.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

// Writes a small set of map files once per process, opens a canvas on them and times two things:
// TVexMap::MakeElements and mouse moves over the finished elements. Every benchmark gets its
// canvas from openCanvas, which calls prepareFiles first, so the object kinds and element bindings
// are loaded before the map that uses them. The three constants set both the generated objects and
// the expected number of elements.
constexpr int Pipes = 10000, Chambers = 5000, Valves = 5000;

QTemporaryDir &folder()
{
    static QTemporaryDir d;
    return d;
}

void writeFile(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    f.open(QIODevice::WriteOnly);
    f.write(Bytes);
}

// Pipes of 4 vertices, chambers and one valve per chamber numbered below it,
// over 0.2 x 0.3 degrees.
void prepareFiles()
{
    // Several benchmarks come through here in one process, and the files and the loaded kinds
    // serve them all.
    static bool done = false;
    if (done)
        return;
    done = true;
    bench::registerAll();
    // The relative names below and MapDir in openCanvas depend on this being the current
    // directory.
    QDir::setCurrent(folder().path());
    writeFile(QStringLiteral("GISMap.goi"), ".POLYLINE\r\n0x0A (255,0,0; W=3; N=NUMBER) Pipe\r\n"
                                            ".POINT\r\n0x2F00 (0,0,255; W=8; N=NUM) Chamber\r\n"
                                            "0x2F01 (0,0,255; W=6; N=NUM; OWN=OWNER) Valve\r\n");
    LoadGISObjKinds(QStringLiteral("GISMap.goi"));
    // The keys carry the type codes of the kinds file in decimal: 0x0A is C-10, 0x2F00 is N-12032
    // and 0x2F01 is N-12033. A type changed in one place has to be changed in the kinds, here and
    // in the generated records.
    writeFile(QStringLiteral("GISComp.ini"),
              "[COMP_INFO]\r\nC-10=TGISPipe;1,2;04,7\r\nN-12032=TGISCamera;1,2;05,3\r\n"
              "N-12033=TGISValve;1,2,3;06,5\r\n");
    LoadCompInfo(QStringLiteral("GISComp.ini"));
    QDir().mkpath(QStringLiteral("MAP"));
    // A fixed seed gives the same map in every run, so timings can be compared.
    QRandomGenerator rnd(7);
    QByteArray out;
    auto coord = [&](double lat, double lon) {
        char b[40];
        std::snprintf(b, sizeof b, "(%.6f,%.6f)", lat, lon);
        out += b;
    };
    for (int i = 0; i < Pipes; ++i) {
        const double lat = 55.6 + rnd.generateDouble() * 0.2, lon = 37.4 + rnd.generateDouble() * 0.3;
        out += "[POLYLINE]\r\nType=0x0A\r\nNumber=" + QByteArray::number(100000 + i) + "\r\nData0=";
        for (int k = 0; k < 4; ++k) {
            if (k)
                out += ',';
            coord(lat + 0.0003 * k, lon + 0.0004 * k);
        }
        out += "\r\n[END]\r\n";
    }
    for (int i = 0; i < Chambers; ++i) {
        const double lat = 55.6 + rnd.generateDouble() * 0.2, lon = 37.4 + rnd.generateDouble() * 0.3;
        out += "[POI]\r\nType=0x2F00\r\nNum=" + QByteArray::number(200000 + i) + "\r\nData0=";
        coord(lat, lon);
        // The number ranges stay apart: pipes from 100000, valves from 150000, chambers from
        // 200000. Valve 150003 names chamber 200003 as its owner and lies 0.00005 degrees off it.
        out += "\r\n[END]\r\n[POI]\r\nType=0x2F01\r\nNum=" + QByteArray::number(150000 + i) +
               "\r\nOwner=" + QByteArray::number(200000 + i) + "\r\nData0=";
        coord(lat + 0.00005, lon + 0.00005);
        out += "\r\n[END]\r\n";
    }
    // The loop above writes one valve per chamber and never reads Valves, so unequal constants
    // would make the expected element count wrong.
    static_assert(Valves == Chambers);
    writeFile(QStringLiteral("MAP/heat.mp"), out);
}

// A canvas over the map, opened without elements.
std::unique_ptr<TMSB> openCanvas()
{
    prepareFiles();
    MapDir = QDir::current().filePath(QStringLiteral("MAP"));
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(1920, 1080);
    box->show();
    box->SetGISMapScale(10000);
    box->SetUseGISMap(true);
    // Switched off only while the map opens; otherwise the elements could be made here, outside
    // the measurement.
    CanvasGISMap(box.get())->SetAutoCreateComp(false);
    box->SetGISMapFileName(QStringLiteral("heat"));
    box->GISMapOpen(false);
    CanvasGISMap(box.get())->SetAutoCreateComp(true);
    return box;
}

void freeElements(TMSB &Box)
{
    // Runs from the end because freeing a component shortens the list and would shift the indexes
    // still to be visited.
    for (int i = Box.ComponentCount() - 1; i >= 0; --i)
        if (IsGISBound(Box.Components(i)))
            Box.Components(i)->Free();
}

void BM_ElementsMadeAndLinked(benchmark::State &state)
{
    auto box = openCanvas();
    TVexMap *map = CanvasGISMap(box.get());
    for (auto _ : state) {
        map->MakeElements();
        state.PauseTiming();
        if (map->MyComponentCount() != Pipes + Chambers + Valves)
            state.SkipWithError("not every control object got its element");
        // The next pass must again start without bound elements; freeing them is not timed.
        freeElements(*box);
        state.ResumeTiming();
    }
    state.counters["elements"] = Pipes + Chambers + Valves;
}
BENCHMARK(BM_ElementsMadeAndLinked)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MouseMoveOverElements(benchmark::State &state)
{
    auto box = openCanvas();
    TVexMap *map = CanvasGISMap(box.get());
    map->MakeElements();
    QRandomGenerator rnd(3);
    for (auto _ : state) {
        // The bounds keep the pointer inside the 1920 x 1080 canvas. sendEvent returns after the
        // handler has run, so the handling is timed.
        const QPointF at(rnd.bounded(1900), rnd.bounded(1060));
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &move);
    }
}
BENCHMARK(BM_MouseMoveOverElements)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}

// The city map: loading a large Polish-format file (about 25 MB, 500,000
// vertices), reprojecting it at a new scale, drawing a 1920 x 1080 frame
// and writing the binary map stream.

#include "BenchSupport.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"
#include "gis/GISMap.h"
#include "gis/GISObjInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{

// Generates one large map file per process and times TGISMap at each stage of its use.
// generatedMap writes the kinds and the map into this shared temporary folder, and loadedMap turns
// them into a loaded TGISMap for the benchmarks that need one. The fresh-process measurement takes
// another way: BM_LoadMpFileFresh starts a child through runFresh, and freshLoadChild loads the
// same files there and reports its processor time. BM_LoadFaultyLines writes small maps of its
// own.
QTemporaryDir &folder()
{
    static QTemporaryDir d;
    return d;
}

// Blocks (polygons of 8 vertices), streets and pipes (polylines of 12) and
// chambers (points) over 0.4 x 0.6 degrees of a city.
QString generatedMap()
{
    // The path also serves as the mark that the work is done: later calls return here and neither
    // write the file nor load the kinds again.
    static QString path;
    if (!path.isEmpty())
        return path;
    bench::registerAll();
    QFile kinds(QDir(folder().path()).filePath(QStringLiteral("GISMap.goi")));
    kinds.open(QIODevice::WriteOnly);
    kinds.write(".POLYGON\r\n0x05 (200,200,200; L=1; LBL) Block\r\n0x07 (0,160,0) Park\r\n"
                ".POLYLINE\r\n0x0A (255,0,0; W=3; LBL; N=NUMBER) Main pipe\r\n0x02 (90,90,90; W=2) Street\r\n"
                ".POINT\r\n0x2F00 (-1,-1,-1; F=CIRCLE; W=8; LBL) Chamber\r\n");
    // Closing writes out the buffered text before LoadGISObjKinds reads the file by name.
    kinds.close();
    LoadGISObjKinds(kinds.fileName());
    QDir().mkpath(QDir(folder().path()).filePath(QStringLiteral("MAP")));
    path = QDir(folder().path()).filePath(QStringLiteral("MAP/city.mp"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QRandomGenerator rnd(41);
    QByteArray out;
    // Room for 28 MB up front, so the text does not get copied repeatedly as it grows.
    out.reserve(28 << 20);
    long vertices = 0;
    int n = 0;
    auto coord = [&](double lat, double lon) {
        char b[40];
        std::snprintf(b, sizeof b, "(%.6f,%.6f)", lat, lon);
        out += b;
    };
    // Ten objects in a row hold 5 x 8 + 4 x 12 + 1 = 89 vertices. The limit is tested only between
    // objects, so the total may pass it slightly: 5,617 full rounds give 499,913, and nine more
    // objects end at 500,001.
    while (vertices < 500000) {
        const double lat = 55.5 + rnd.generateDouble() * 0.4, lon = 37.3 + rnd.generateDouble() * 0.6;
        // Kinds 0 to 4 are polygons, 5 and 6 main pipes, 7 and 8 streets, 9 a chamber.
        const int kind = n % 10;
        out += "; object " + QByteArray::number(n) +
               " of the generated city, surveyed 2026\r\n"
               "; source: survey sheet 41, district office, checked by the map group; coordinates in WGS 84 "
               "degrees, heights omitted\r\n";
        if (kind < 5) {
            out += "[POLYGON]\r\nType=0x05\r\nLabel=House " + QByteArray::number(n) +
                   "\r\nStreetDesc=Builders street\r\nHouseNumber=" + QByteArray::number(n % 200) +
                   "\r\nData0=";
            for (int i = 0; i < 8; ++i) {
                if (i)
                    out += ',';
                // Integer division sets the vertices in two rows of four: vertex 5 lies at
                // +0.0004, +0.0005 and vertex 7 at +0.0004, +0.0013.
                coord(lat + 0.0004 * (i / 4), lon + 0.0006 * ((i % 4) / 2) + 0.0001 * i);
            }
            vertices += 8;
        } else if (kind < 9) {
            out += "[POLYLINE]\r\nType=" + QByteArray(kind < 7 ? "0x0A" : "0x02") + "\r\nLabel=Main " +
                   QByteArray::number(n) + "\r\nNumber=" + QByteArray::number(n) + "\r\nData0=";
            for (int i = 0; i < 12; ++i) {
                if (i)
                    out += ',';
                coord(lat + 0.0002 * i, lon + 0.0003 * i);
            }
            vertices += 12;
        } else {
            out += "[POI]\r\nType=0x2F00\r\nLabel=TK-" + QByteArray::number(n) + "\r\nData0=";
            coord(lat, lon);
            vertices += 1;
        }
        out += "\r\n[END]\r\n\r\n";
        ++n;
    }
    f.write(out);
    return path;
}

std::unique_ptr<TGISMap> loadedMap()
{
    const QString p = generatedMap();
    auto m = std::make_unique<TGISMap>(nullptr);
    // The map takes the folder and the bare name separately, and needs both before the load; city
    // stands for city.mp.
    m->SetFilePath(QFileInfo(p).path());
    m->SetFileName(QStringLiteral("city"));
    m->LoadMapFromFile();
    return m;
}

void BM_LoadMpFile(benchmark::State &state)
{
    // Called before the loop so that generating the file is not timed; inside it loadedMap only
    // gets the path back. Freeing each map is part of the measured time.
    const QString p = generatedMap();
    for (auto _ : state) {
        auto m = loadedMap();
        benchmark::DoNotOptimize(m->ObjectCount());
    }
    state.counters["MB"] = double(QFileInfo(p).size()) / (1 << 20);
    state.SetBytesProcessed(QFileInfo(p).size() * state.iterations());
}
BENCHMARK(BM_LoadMpFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first load in a fresh process, as a user opens the map once: the
// file read and parsed into memory the process has not touched yet. The
// child measures the load alone; MB/s on its processor time (kernel time in
// it) beside the warm loop above.
int freshLoadChild(const QStringList &Args)
{
    if (Args.size() < 2)
        return 2;
    bench::registerAll();
    const QDir dir(Args[1]);
    // The kinds loaded by the parent do not exist in this process, so they are read again, ahead
    // of the first usage reading.
    LoadGISObjKinds(dir.filePath(QStringLiteral("GISMap.goi")));
    TGISMap m(nullptr);
    m.SetFilePath(dir.filePath(QStringLiteral("MAP")));
    m.SetFileName(QStringLiteral("city"));
    const bench::TProcessUsage before = bench::TProcessUsage::now();
    m.LoadMapFromFile();
    const bench::TProcessUsage after = bench::TProcessUsage::now();
    bench::reportFresh(before, after, m.ObjectCount() > 0);
    // std::_Exit runs no destructors and need not flush open streams, so the report has to be out
    // before this line.
    std::_Exit(0); // freeing the map is not what is measured here
}

void BM_LoadMpFileFresh(benchmark::State &state)
{
    // The parent has to write the files first, since the child only reads them from the folder it
    // is given.
    const QString p = generatedMap();
    const double mb = double(QFileInfo(p).size()) / (1 << 20);
    double cpu = 0, sys = 0, lo = 1e300, hi = 0;
    int runs = 0;
    for (auto _ : state) {
        const bench::TFreshRun r = bench::runFresh({QStringLiteral("--fresh-map"), folder().path()});
        if (!r.Ok) {
            state.SkipWithError("the fresh load failed");
            break;
        }
        // With manual time the child's own figure counts, which leaves out starting the process
        // and loading the kinds.
        state.SetIterationTime(r.UserS + r.SysS);
        cpu += r.UserS + r.SysS;
        sys += r.SysS;
        lo = std::min(lo, mb / (r.UserS + r.SysS));
        hi = std::max(hi, mb / (r.UserS + r.SysS));
        ++runs;
    }
    // Without one finished run the divisions below would have a zero divisor.
    if (runs == 0)
        return;
    state.counters["MB"] = mb;
    // All megabytes over all processor time, not the mean of the rates: 25 MB loaded in 1 s and
    // then in 4 s gives 10 MB/s, where the mean would be about 15.6.
    state.counters["cpu MB/s"] = mb * runs / cpu;
    state.counters["cpu MB/s lowest"] = lo;
    state.counters["cpu MB/s highest"] = hi;
    state.counters["sys share"] = sys / cpu;
}
BENCHMARK(BM_LoadMpFileFresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A map whose every record has a line the reader passes over: the faults
// are reported with their line numbers, in time linear in the file.
void BM_LoadFaultyLines(benchmark::State &state)
{
    bench::registerAll();
    const int n = int(state.range(0));
    const QString dir = QDir(folder().path()).filePath(QStringLiteral("FAULTS"));
    QDir().mkpath(dir);
    QByteArray out;
    // A record takes 57 bytes and the digits of its number, so 64 is enough up to seven digits.
    out.reserve(std::size_t(n) * 64);
    // The x makes CityIdx no number, the one bad line in each record; the check after the loop
    // therefore expects exactly n faults.
    for (int i = 0; i < n; ++i)
        out += "[POI]\r\nType=0x2F00\r\nCityIdx=x" + QByteArray::number(i) + "\r\nData0=(55.1,37.1)\r\n[END]\r\n";
    QFile f(QDir(dir).filePath(QStringLiteral("faults%1.mp").arg(n)));
    f.open(QIODevice::WriteOnly);
    f.write(out);
    // f stays in scope through the loop, so it has to be closed here for the loads to see the
    // whole text.
    f.close();
    TScriptedAnswerer answers;
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    std::size_t faults = 0;
    for (auto _ : state) {
        TGISMap m(nullptr);
        m.SetFilePath(dir);
        m.SetFileName(QFileInfo(f.fileName()).completeBaseName());
        m.LoadMapFromFile();
        faults = m.LoadFaults().size();
    }
    if (faults != std::size_t(n))
        state.SkipWithError("faults not all reported");
    state.counters["faults"] = double(faults);
}
// Time linear in the file shows as about 4 and 10 times the first figure.
BENCHMARK(BM_LoadFaultyLines)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Reproject(benchmark::State &state)
{
    auto m = loadedMap();
    // Keeps drawing out of the measurement, which is meant for the reprojection alone.
    m->SetRedrawOnScale(false);
    int scale = 100000;
    for (auto _ : state) {
        // Flips before the call, so every pass asks for a scale other than the last one set here,
        // beginning with 50000.
        scale = scale == 100000 ? 50000 : 100000;
        m->SetScale(scale);
    }
}
BENCHMARK(BM_Reproject)->Unit(benchmark::kMillisecond);

void BM_Frame1920x1080(benchmark::State &state)
{
    auto m = loadedMap();
    // Frame size, scale and labels are settled before the loop, so only Redraw is timed.
    m->ResizeFrame(1920, 1080);
    m->SetScale(50000);
    m->SetShowPolygonLabels(solAll);
    for (auto _ : state)
        m->Redraw();
}
BENCHMARK(BM_Frame1920x1080)->Unit(benchmark::kMillisecond);

void BM_StreamWrite(benchmark::State &state)
{
    auto m = loadedMap();
    TGISMapStream s;
    for (auto _ : state) {
        m->SaveMapToStream(&s);
        benchmark::DoNotOptimize(s.Size());
    }
    state.counters["MB"] = double(s.Size()) / (1 << 20);
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The empty argument is the place for a closing report, which this program does not have.
    // freshLoadChild must be passed for the runs started with --fresh-map to reach it.
    return bench::runMain(argc, argv, {}, freshLoadChild);
}

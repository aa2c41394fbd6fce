// A Polish-format map file (.mp): loaded into a map with its log, drawn,
// written to the binary stream and written back; then opened under a scheme,
// where its control objects get bound elements linked to their owners.

#include "FuzzSupport.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "foundation/vexClasses.h"
#include "gis/GISComp.h"
#include "gis/GISCompInfo.h"
#include "gis/GISInstall.h"
#include "gis/GISMap.h"
#include "gis/GISObjInfo.h"

#include <QDir>
#include <QFile>

namespace
{

// These kinds are the table both halves of a run work with. First a TGISMap alone loads the input,
// is drawn, searched and saved; then a TMSB canvas opens the map of the same name, after that
// save. The table has to be in place before any map is read, so the seeds and the entry point both
// begin with loadKinds. Its codes are the ones the seed map uses, such as 0x05, 0x0A and 0x2F00.
const char *const Kinds = ".POLYGON\r\n0x05 (200,200,200; L=1; LBL) Block\r\n"
                          ".POLYLINE\r\n0x0A (255,0,0; W=3; LBL; N=NUMBER; OWN=OWNER) Pipe\r\n"
                          "0x0B (0,0,255; F=BOW_TIE; W=9) Valve line\r\n"
                          ".POINT\r\n0x2F00 (-1,-1,-1; F=CIRCLE; W=12; N=NUM) Chamber\r\n"
                          ".SPEC_TYPES\r\nTYPEKEYWORD=KIND\r\ncamera=0x2F10\r\n";

QString mapFolder()
{
    // The folder is made on demand, and mkpath also succeeds when it is already there, so callers
    // may ask for it at any time.
    const QString d = QDir(fuzz::workDir()).filePath(QStringLiteral("MAP"));
    QDir().mkpath(d);
    return d;
}

void loadKinds()
{
    // The table never changes between inputs, so one load serves the whole process.
    static bool done = false;
    if (!done)
        LoadGISObjKinds(fuzz::writeFile(QStringLiteral("fuzz.goi"), Kinds));
    done = true;
}

} // namespace

std::vector<QByteArray> FuzzSeeds()
{
    loadKinds();
    // The seed covers the less usual forms too: a polygon with two contours, a pipe whose Owner=9
    // matches the chamber's Num=9, and a point that has no Type but Kind=camera, the key word that
    // .SPEC_TYPES ties to 0x2F10.
    const QByteArray text =
        "; seed\r\n[IMG ID]\r\nName=Seed\r\n[END-IMG ID]\r\n"
        "[COUNTRIES]\r\nCountry1=Russia~[0x1d]RU\r\n[END-COUNTRIES]\r\n"
        "[REGIONS]\r\nRegion1=Region\r\nCountryIdx1=1\r\n[END-REGIONS]\r\n"
        "[CITIES]\r\nCity1=City\r\nRegionIdx1=1\r\n[END-CITIES]\r\n"
        "[DISTRICT]\r\nNUM=2\r\nNAME=North\r\nCOLOR=255\r\n[END-DISTRICT]\r\n.DISTRICT_002\r\n"
        "[POLYGON]\r\nType=0x05\r\nLabel=A\r\nData0=(55.0,37.0),(55.0,37.1),(55.1,37.1)\r\n"
        "Data1=(55.2,37.2),(55.2,37.3),(55.3,37.3)\r\n[END]\r\n"
        "[RNG40]\r\nType=0x0A\r\nNumber=7\r\nOwner=9\r\nData0=(55.05,37.0),(55.05,37.2)\r\n[END]\r\n"
        "[POLYLINE]\r\nType=0x0B\r\nData0=(55.06,37.0),(55.06,37.2)\r\n[END]\r\n"
        "[POI]\r\nKind=camera\r\nData0=(55.07,37.05)\r\n[END]\r\n"
        "[POI]\r\nType=0x2F00\r\nNum=9\r\nData0=(55.08,37.05)\r\n[END]\r\n";
    const QString path = QDir(mapFolder()).filePath(QStringLiteral("seed.mp"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    // Closing flushes the text to disk; the map opens the file by itself and would otherwise miss
    // it.
    f.close();
    TGISMap m(nullptr);
    m.SetFilePath(mapFolder());
    m.SetFileName(QStringLiteral("seed"));
    m.LoadMapFromFile();
    m.SaveObjects(0);
    QFile back(path);
    back.open(QIODevice::ReadOnly);
    // The second seed is the same map as SaveObjects writes it, so fuzzing also starts from the
    // program's own layout.
    return {text, back.readAll()};
}

QStringList FuzzDictionary()
{
    QStringList d;
    for (const char *w :
         {"[POLYGON]",   "[POLYLINE]", "[POI]",       "[RNG40]",    "[RNG80]",        "[RNG10]",    "[END]",
          "[COUNTRIES]", "[REGIONS]",  "[CITIES]",    "[DISTRICT]", "[END-DISTRICT]", ".DISTRICT_", "Type=0x",
          "Data0=",      "Data1=",     "Label=",      "CityIdx=",   "DistrictNum=",   "RoadID=",    "Number=",
          "Owner=",      "Num=",       "Kind=camera", "COUNTRYIDX", "REGIONIDX",      "NUM=",       "NAME=",
          "COLOR=",      "),(",        "\r\n",        "2147483647", "-2147483648",    "1e308"})
        d << fuzz::quoted(w);
    return d;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    loadKinds();
    const QString path = QDir(mapFolder()).filePath(QStringLiteral("fuzz.mp"));
    {
        // The inner block closes the file before the map reads it.
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char *>(Data), qint64(Size));
    }
    TGISMap m(nullptr);
    // Folder, log switch and name are set before the load, which takes no arguments. The name goes
    // without its extension: "fuzz" stands for fuzz.mp.
    m.SetFilePath(mapFolder());
    m.SetMakeLog(true);
    m.SetFileName(QStringLiteral("fuzz"));
    m.LoadMapFromFile();
    m.SetScale(20000);
    m.Redraw();
    m.FindPolygon(10, 10);
    m.FindPolyline(10, 10);
    TGISMapStream s;
    m.SaveMapToStream(&s);
    m.SaveObjects(0);

    // A static initialised by a lambda runs the load once per process, on the first input.
    static const bool rows = [] {
        // The keys carry kind codes in decimal: 10 is the pipe's 0x0A and 12032 is the chamber's
        // 0x2F00.
        LoadCompInfo(fuzz::writeFile(QStringLiteral("GISComp.ini"),
                                     "[COMP_INFO]\r\nC-10=TGISPipe;1,2;04,7\r\nN-12032=TGISCamera;1,2;05,3\r\n"));
        return true;
    }();
    (void)rows;
    // The box receives only a bare file name, so the global folder has to be set before the map is
    // opened.
    MapDir = mapFolder();
    TMSB box(nullptr);
    box.resize(400, 300);
    box.SetGISMapScale(20000);
    box.SetGISMapShow(TGISObjDrawKinds{dkPolygon, dkPolyline, dkPoint});
    box.SetUseGISMap(true);
    box.SetGISMapFileName(QStringLiteral("fuzz"));
    box.GISMapOpen(false);
    // The canvas may have no map after the call, so the pointer is tested before use.
    if (TVexMap *v = CanvasGISMap(&box)) {
        for (int i = 0; i < box.ComponentCount(); ++i)
            if (IGISBound *b = GISBoundOf(box.Components(i)))
                (void)b->Bond().MyLabel();
        v->ElementAtPoint({10, 10});
        // Changing the scale after the search makes the opened map handle a new scale with its
        // elements already in place.
        v->SetScale(10000);
    }
    return 0;
}

// The binary map stream kept in MAPGIS: read into a map, drawn and written again.

#include "FuzzSupport.h"
#include "foundation/vexClasses.h"
#include "gis/GISMap.h"

#include <QDir>
#include <QFile>

// Reads an input as the binary form of a map and, if it is accepted, draws the map and writes it
// to a second stream. Seeds are made by loading a small text map and saving it with
// SaveMapToStream, so they follow the writer's layout without spelling it out here.
std::vector<QByteArray> FuzzSeeds()
{
    const QString dir = QDir(fuzz::workDir()).filePath(QStringLiteral("MAP"));
    QDir().mkpath(dir);
    QFile f(QDir(dir).filePath(QStringLiteral("seed.mp")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The country is number 2 and the region refers to it by that number, so index and position
    // differ. Types appear both in decimal and in hexadecimal.
    f.write("[COUNTRIES]\r\nCountry2=Russia~[0x1d]RU\r\n[END-COUNTRIES]\r\n"
            "[REGIONS]\r\nRegion1=Region\r\nCountryIdx1=2\r\n[END-REGIONS]\r\n"
            "[CITIES]\r\nCity1=City\r\nRegionIdx1=1\r\n[END-CITIES]\r\n"
            "[DISTRICT]\r\nNUM=1\r\nNAME=North\r\nCOLOR=255\r\n[END-DISTRICT]\r\n"
            "[POLYGON]\r\nType=5\r\nLabel=A\r\nHouseNumber=1\r\nData0=(55.0,37.0),(55.0,37.1),(55.1,37.1)"
            "\r\n[END]\r\n"
            "[POLYLINE]\r\nType=10\r\nRoadID=3\r\nData0=(55.05,37.0),(55.05,37.2)\r\n[END]\r\n"
            "[POI]\r\nType=0x2F00\r\nData0=(55.07,37.05)\r\n[END]\r\n");
    // The text must be on disk before the map loads it.
    f.close();
    TGISMap m(nullptr);
    m.SetFilePath(dir);
    m.SetFileName(QStringLiteral("seed"));
    m.LoadMapFromFile();
    TGISMapStream s;
    m.SaveMapToStream(&s);
    return {s.Bytes()};
}

QStringList FuzzDictionary()
{
    // The format is binary, so extreme numbers serve better than key words.
    return fuzz::extremeIntegers();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    TGISMapStream s;
    s.SetBytes(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TGISMap m(nullptr);
    // A refused stream ends the run, and a half-read map is never drawn.
    if (!m.LoadMapFromStream(&s))
        return 0;
    m.SetScale(50000);
    m.Redraw();
    TGISMapStream out;
    m.SaveMapToStream(&out);
    return 0;
}

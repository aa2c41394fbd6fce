// The "Points" text of a polyline (any of its three layouts), taken by a
// polyline on the canvas, painted and written back.

#include "SchemeFuzz.h"

std::vector<QByteArray> FuzzSeeds()
{
    const TAPoint pts{TPoint(0, 0), TPoint(120, 0), TPoint(120, 999999), TPoint(5, 7)};
    const TAPointTag tags{ptOrdinar, ptCrossArc, ptOrdinar, ptOrdinar};
    std::vector<QByteArray> out;
    out.push_back(TMyPoliLine::PointsToString(pts, &tags).toLatin1());
    out.push_back(TMyPoliLine::PointsToString({TPoint(3, 4)}, nullptr).toLatin1());
    // The two older layouts: four-digit and six-digit coordinates, no tags.
    out.push_back("0003\r00100020\r00300040\r99999999\r");
    out.push_back("0002\r000100000200\r999999999999\r");
    return out;
}

QStringList FuzzDictionary()
{
    return {fuzz::quoted("\r"), fuzz::quoted("9999"), fuzz::quoted("999999"), fuzz::quoted("000000"),
            fuzz::quoted("-99999"), fuzz::quoted(","), fuzz::quoted("1"), fuzz::quoted("0")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TAPoint pts;
    TAPointTag tags;
    TMyPoliLine::ParsePointsString(text, pts, tags);
    auto box = fuzz::newCanvas();
    auto *line = new TMyPoliLine(box.get());
    line->SetParent(box.get());
    line->StringToPoints(text);
    try {
        line->PointsToStringSelf();
    } catch (const std::exception &) {
    }
    fuzz::paintScheme(box.get());
    return 0;
}

/*
 * Answers four requests about a map: the hint text at a pixel, the clearing of labels that tell
 * nothing, the check that chosen files lie in the map folder, and the menu tag of a level mask.
 * The functions share no changing state; the map comes in as an argument and is read or changed
 * through its own methods. Clearing labels also tags the owning files and redraws an opened map.
 */
#include "gis/GISMapCommands.h"

#include "gis/GISMap.h"

#include <QDir>
#include <QFileInfo>

namespace
{

const QString CRLF = QStringLiteral("\r\n");

void describe(const TGISMap &Map, const TGIS_OBJECT *o, QString &Text, QString &Position)
{
    PGIS_ObjKindInfo k = GetKindInfo(o->DrawKind, o->Kind);
    const QString kind = k ? k->Name : QString();
    Position += QLatin1Char(' ') + kind;
    // An object without a label gets the placeholder, so the text always has a second line.
    Text = kind + CRLF + (o->MyLabel.isEmpty() ? QStringLiteral("<б/н>") : u'"' + o->MyLabel + u'"');
    if (o->DistrictNum > 0)
        Text = Map.GetDistrictName(o->DistrictNum) + CRLF + Text;
}

} // namespace

QString GISMapHintAt(const TGISMap &Map, int X, int Y)
{
    const TGeoPoint g = PixelToGeo({X, Y}, Map.Scale(), Map.MinLon(), Map.MaxLat());
    QString position = QStringLiteral("|<%1 : %2>").arg(g.Lat, 9, 'f', 6).arg(g.Lon, 9, 'f', 6);
    QString text;
    // The show flag is tested before the search, so a hidden layer is not searched and cannot keep
    // the next layer from being tried.
    if (const TGIS_POINT *p = Map.ShowPoints() ? Map.FindGISPoint(X, Y) : nullptr) {
        describe(Map, p, text, position);
        if (!p->StreetDesc.isEmpty()) {
            text += CRLF + p->StreetDesc;
            if (!p->HouseNumber.isEmpty())
                text += QStringLiteral(", ") + p->HouseNumber;
        }
    } else if (const TGIS_POLYLINE *l = Map.ShowPolylines() ? Map.FindPolyline(X, Y) : nullptr) {
        describe(Map, l, text, position);
    } else if (const TGIS_POLYGON *a = Map.ShowPolygons() ? Map.FindPolygon(X, Y) : nullptr) {
        describe(Map, a, text, position);
        if (!a->StreetDesc.isEmpty()) {
            text += CRLF + a->StreetDesc;
            if (!a->HouseNumber.isEmpty())
                text += QStringLiteral(", ") + a->HouseNumber;
            else if (!a->MyLabel.isEmpty())
                text += QStringLiteral(", ") + a->MyLabel;
        }
    }
    return text + position;
}

const QStringList &UninformativeLabels()
{
    static const QStringList l{QStringLiteral("МАГИСТРАЛЬ"), QStringLiteral("ВНУТРИКВАРТ."),
                               QStringLiteral("РАСПРЕДЕЛИТ.")};
    return l;
}

int RemoveUninformativeLabels(TGISMap &Map)
{
    int n = 0;
    for (int i = 0; i < Map.PolylineCount(); ++i) {
        TGIS_POLYLINE *p = Map.GetPolyline(i);
        if (!UninformativeLabels().contains(p->MyLabel, Qt::CaseSensitive))
            continue;
        p->MyLabel.clear();
        Map.SetFileTag(p->FileIdx, 1);
        ++n;
    }
    // One redraw after the loop serves however many labels were cleared.
    if (n > 0 && Map.Opened())
        Map.Redraw();
    return n;
}

bool MapFileNamesInFolder(const QStringList &Files, const QString &MapFolder, QStringList &Names, QString &Message)
{
    Names.clear();
    const QString folder = QDir::cleanPath(QFileInfo(MapFolder).absoluteFilePath());
    for (const QString &f : Files) {
        const QFileInfo fi(f);
        // Only the folder itself passes: a file in a subfolder has another path and fails the
        // whole list.
        if (QDir::cleanPath(fi.absolutePath()) != folder) {
            Message = QStringLiteral("Файлы карты должны лежать в папке карт:\r\n") + QDir::toNativeSeparators(folder);
            Names.clear();
            return false;
        }
        Names << fi.fileName();
    }
    return true;
}

int MapLevelItemTag(int LevelMask)
{
    switch (LevelMask) {
    case 1:
    case 2:
    case 4:
    // 24 is bits 8 and 16 together, an item of its own; other combinations, such as 3, fall to
    // 255.
    case 24:
    case 8:
    case 16:
        return LevelMask;
    default:
        return 255;
    }
}

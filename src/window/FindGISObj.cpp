/*
 * Finds objects on the GIS map by address or label and scrolls the canvas to them, or goes
 * straight to a coordinate. FindAllGISObj scans from a given index in either direction and stops
 * at the first match, centres it and can report why it is not visible. The index reached is kept
 * as a property of the canvas, so a caller can read it back and continue from there.
 * GISObjectMatches applies the same test to a single object.
 */
#include "window/FindGISObj.h"

#include "editor/MyScrollBox.h"
#include "foundation/vexUtils.h"
#include "gis/GISMap.h"

#include <QCursor>

namespace
{
const char *const kLastGISFind = "mnemoLastGISFind";

// Null means the object is neither a polygon nor a point. matches rejects such objects in every
// mode, so a polyline is not found by its label either.
const QString *houseOf(const TGIS_OBJECT *O)
{
    if (auto *p = dynamic_cast<const TGIS_POLYGON *>(O))
        return &p->HouseNumber;
    if (auto *p = dynamic_cast<const TGIS_POINT *>(O))
        return &p->HouseNumber;
    return nullptr;
}

bool matches(const TGIS_OBJECT *O, const TGISFindCriteria &F, const QString &Pattern)
{
    const QString *house = O ? houseOf(O) : nullptr;
    if (!house || F.By == gfbCoord)
        return false;
    if (F.By == gfbAddress)
        return GISAddressMatches(F.Address, O->StreetDesc, *house);
    return MatchPrepared(O->MyLabel, Pattern, F.WholeString, F.CaseSensitive, F.IgnoreChars);
}

// The pattern is prepared once per search and reused for each object; modes other than search by
// name get an empty one and do not read it.
QString preparedName(const TGISFindCriteria &F)
{
    return F.By != gfbName ? QString() : PrepareMatchText(F.Name, F.CaseSensitive, F.IgnoreChars);
}

// The group an object belongs to, when the map hides it; else empty.
QString hiddenGroup(const TGISMap &Map, const TGIS_OBJECT *O)
{
    switch (O->DrawKind) {
    case dkPolygon:
        return Map.ShowPolygons() ? QString() : QStringLiteral("Полигоны");
    case dkPolyline:
        return Map.ShowPolylines() ? QString() : QStringLiteral("Полилинии");
    case dkPoint:
        return Map.ShowPoints() ? QString() : QStringLiteral("Точки");
    default:
        return QString();
    }
}

// Puts the map point in the middle of the canvas, the pointer on it.
void centreOn(TMyScrollBox *Box, TGISMap *Map, TPoint P)
{
    // Redrawing is held while both scroll bars move, so the map is drawn once at the final
    // position. The previous setting is put back, not simply switched on.
    const bool redraw = Map->RedrawOnScroll();
    Map->SetRedrawOnScroll(false);
    Box->HorzScrollBar()->SetPosition(P.X - Box->Width() / 2);
    Box->VertScrollBar()->SetPosition(P.Y - Box->Height() / 2);
    Map->SetRedrawOnScroll(redraw);
    Map->Redraw();
    if (Box->viewport()->isVisible())
        QCursor::setPos(Box->viewport()->mapToGlobal(QPoint(Map->Left() + P.X, Map->Top() + P.Y)));
}

bool onHiddenLevels(const TGISMap &Map, const TGIS_OBJECT *O)
{
    // An object is hidden only if none of its levels is shown: one on levels 1 and 2 is visible
    // while 2 is on. An object with no levels counts as hidden.
    return (O->Levels * Map.Levels()).empty();
}
} // namespace

bool GISObjectMatches(const TGIS_OBJECT *Object, const TGISFindCriteria &Criteria)
{
    return matches(Object, Criteria, preparedName(Criteria));
}

QString GISObjectHiddenReason(const TGISMap &Map, const TGIS_OBJECT *Object)
{
    // Both reasons can apply and then stand on separate lines; an empty result means neither the
    // group nor the levels hide the object.
    QStringList parts;
    if (const QString group = hiddenGroup(Map, Object); !group.isEmpty())
        parts << QStringLiteral("Объект принадлежит невидимой группе '") + group + u'\'';
    if (onHiddenLevels(Map, Object)) {
        QStringList levels;
        for (int l = ml0; l <= ml3; ++l)
            if (Object->Levels.contains(TMapLevel(l)))
                levels << QString::number(l);
        parts << QStringLiteral("Объект находится на невидимом слое (слоях) ") + levels.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral("\r\n"));
}

int LastGISFindIndex(const TMyScrollBox *Box)
{
    const QVariant v = Box ? Box->property(kLastGISFind) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void SetLastGISFindIndex(TMyScrollBox *Box, int Index)
{
    if (Box)
        Box->setProperty(kLastGISFind, Index);
}

int FindAllGISObj(TMyScrollBox *Box, TGISMap *Map, const TGISFindCriteria &Criteria, int IFind,
                  TFindDirection Direction, QString *Message, QString *Hidden)
{
    if (!Box || !Map)
        return -1;
    const int count = Map->ObjectCount();
    const QString pattern = preparedName(Criteria);
    // The limits allow one step outside the list at each end, so a start at count going forward,
    // or at -1 going backward, ends at once with no match.
    int i = std::clamp(IFind, -1, count);
    const int end = Direction == fdForward ? count : -1;
    // Tells whether the scan covers the whole map, which picks the final message. With 10 objects,
    // that is a forward scan from 0 or a backward one from 9.
    const bool fromStart = Direction == fdForward ? i == 0 : i == count - 1;
    const int step = Direction == fdForward ? 1 : -1;
    for (; i != end; i += step) {
        const TGIS_OBJECT *o = Map->GetObject(i);
        if (!matches(o, Criteria, pattern))
            continue;
        // A copy of the object on the shown levels is the one to find.
        if (hiddenGroup(*Map, o).isEmpty() && onHiddenLevels(*Map, o) && Map->FindSimilarObject(o, Map->Levels()))
            continue;
        const TRect r = GetGISObjectBounds(o);
        centreOn(Box, Map, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        SetLastGISFindIndex(Box, i);
        if (Hidden)
            *Hidden = GISObjectHiddenReason(*Map, o);
        return i;
    }
    // Stores the end that was reached, count or -1, so repeating the search from there in the same
    // direction finds nothing more.
    SetLastGISFindIndex(Box, end);
    if (Message)
        *Message = fromStart ? QStringLiteral("Поиск завершен безрезультатно!") : QStringLiteral("Поиск завершен.");
    return -1;
}

void GISGoToCoord(TMyScrollBox *Box, TGISMap *Map, const TGISFindCriteria &Criteria)
{
    if (!Box || !Map)
        return;
    TGeoPoint g;
    g.Lat = Criteria.Latitude;
    g.Lon = Criteria.Longitude;
    // The pixel position depends on the map's current scale and its MinLon and MaxLat. The stored
    // search index is not touched.
    centreOn(Box, Map, GeoToPixel(g, Map->Scale(), Map->MinLon(), Map->MaxLat()));
}

/*
 * Keeps a loaded vector map and projects it to pixels. Opening loads the named files into lists of
 * polygons, polylines and points; ProjectObjects then computes their pixels from the scale and the
 * north-west corner of the bounds, and runs again whenever scale or coordinates change. Numbered
 * objects also enter a control table that links owners with children in whatever order they
 * arrive. The three lists own the objects, while the control table and the active-object fields
 * hold plain pointers into them, so FreeObjects clears them together. Colours and object counts
 * come from the kinds table outside the map.
 */
#include "gis/GISMap.h"

#include "elements/model/ProgramLists.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/core/IniFile.h"
#include "platform/vcl/Streaming.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

using namespace gistext;

VCL_IMPLEMENT_CLASS(TGISMap)

TMapCorrect GISMapCorrect;

// ---------------------------------------------------------------- object helpers

void MakeOwnDrawSet(TGIS_OBJECT *lpObject)
{
    // Copies the shared draw set so that changing this object leaves other users of the set alone.
    // The gosMyDrawSet mark makes a second call do nothing, which keeps edits made to the copy
    // since the first. An object without a set gets a default one.
    if (!lpObject || lpObject->State.contains(gosMyDrawSet))
        return;
    auto own = std::make_unique<TDrawSet>(lpObject->lpDrawSet ? *lpObject->lpDrawSet : TDrawSet{});
    lpObject->lpDrawSet = own.get();
    lpObject->OwnDrawSet = std::move(own);
    lpObject->State << gosMyDrawSet;
}

bool SameGeometry(const TGIS_OBJECT *A, const TGIS_OBJECT *B, double Tol)
{
    // Equal draw kinds are what make the casts below valid, since both objects are cast to the
    // type that A's kind names.
    if (!A || !B || A->DrawKind != B->DrawKind)
        return false;
    switch (A->DrawKind) {
    case dkPolygon:
        return SameGeoPoints(static_cast<const TGIS_POLYGON *>(A)->GeoPoints,
                             static_cast<const TGIS_POLYGON *>(B)->GeoPoints, Tol);
    case dkPolyline:
        return SameGeoPoints(static_cast<const TGIS_POLYLINE *>(A)->GeoPoints,
                             static_cast<const TGIS_POLYLINE *>(B)->GeoPoints, Tol);
    case dkPoint:
        // The points are wrapped as one-element lists so that the tolerance works exactly as it
        // does for outlines.
        return SameGeoPoints({static_cast<const TGIS_POINT *>(A)->GeoPoint},
                             {static_cast<const TGIS_POINT *>(B)->GeoPoint}, Tol);
    default:
        return false;
    }
}

// Null for a polyline, which has no house number here. The pointer leads into the object itself
// and lasts no longer than it does.
static const QString *houseNumberOf(const TGIS_OBJECT *o)
{
    if (o->DrawKind == dkPolygon)
        return &static_cast<const TGIS_POLYGON *>(o)->HouseNumber;
    if (o->DrawKind == dkPoint)
        return &static_cast<const TGIS_POINT *>(o)->HouseNumber;
    return nullptr;
}

bool SimilarObjects(const TGIS_OBJECT *A, const TGIS_OBJECT *B, double Tol)
{
    if (!A || !B || A->DrawKind != B->DrawKind || A->Kind != B->Kind || !SameGeometry(A, B, Tol) ||
        A->StreetDesc != B->StreetDesc || A->MyLabel != B->MyLabel)
        return false;
    const QString *ha = houseNumberOf(A), *hb = houseNumberOf(B);
    // The draw kinds are already known to be equal, so both pointers are null or both are set, and
    // testing one is enough.
    return !ha || *ha == *hb;
}

// ---------------------------------------------------------------- TGISMap

TGISMap::TGISMap(TComponent *AOwner) : TControl(AOwner)
{
    // The size used when there is no screen. Otherwise the virtual size spans all monitors of the
    // desktop, so the off-screen picture can hold a view stretched over them.
    QSize desk(1024, 768);
    if (QScreen *s = QGuiApplication::primaryScreen())
        desk = s->virtualSize();
    FShadow = QImage(desk, QImage::Format_RGB32);
    FShadow.fill(Qt::white);
    FFrameRect = Rect(0, 0, desk.width(), desk.height());
    Font()->SetName(QStringLiteral("Arial"));
    Font()->SetSize(10);
    SetParentFont(false);
    FLabelFont.Assign(*Font());
    UpdateLabelFont();
}

TGISMap::~TGISMap()
{
    // FreeObjects also resets the object counts in the shared kinds table, so a map with nothing
    // loaded skips it.
    if (!IsEmpty())
        FreeObjects();
}

void TGISMap::SetFileName(const QString &Value)
{
    // The second test lets the first assignment through even when the name equals the initial one,
    // so that the file list gets built.
    if (Value == FFileName && !FFiles.empty())
        return;
    // Loaded objects refer to their files by index, so they have to go before the list is
    // replaced.
    if (FOpened || !IsEmpty())
        Close();
    FFileName = Value;
    FFiles.clear();
    // "city + roads.mp" gives "city" and "roads.mp", both with tag 0. Empty parts keep their
    // place: "a++b" gives three entries, the middle one without a name, so an index is always the
    // position in the text.
    for (const QString &part : Value.split(u'+'))
        FFiles.push_back({part.trimmed(), 0});
}

QString TGISMap::GetFileName(int Index) const
{
    if (Index < 0 || Index >= FilesCount())
        return {};
    QString name = FFiles[std::size_t(Index)].Name;
    if (name.isEmpty())
        return {};
    // Backslashes become slashes before the suffix is looked for, so that a dot in a folder name
    // is not taken for an extension. Then "maps\city" becomes "maps/city.mp", while "city.dat"
    // stays as it is.
    name.replace(u'\\', u'/');
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".mp");
    // Names come from schemes, possibly from the server: a file of the map
    // folder only.
    const QString folder = FFilePath.isEmpty() ? QDir::currentPath() : FFilePath;
    // An empty result stands for a name that cannot be used, and callers have to test for it.
    return SafeSideFilePath(folder, name);
}

int TGISMap::GetFileTag(int Index) const
{
    return Index >= 0 && Index < FilesCount() ? FFiles[std::size_t(Index)].Tag : 0;
}

void TGISMap::SetFileTag(int Index, int Value)
{
    if (Index >= 0 && Index < FilesCount())
        FFiles[std::size_t(Index)].Tag = Value;
}

void TGISMap::Open()
{
    if (FOpened)
        return;
    // Objects already present, for instance from AddObject, are kept and shown; the files are read
    // only into an empty map.
    if (IsEmpty())
        LoadMapFromFile();
    // Bounds without height or width, such as those of a single point, leave the control's size
    // alone here.
    if (FBounds.Valid && MaxLat() > MinLat() && MaxLon() > MinLon())
        SetBounds(Left(), Top(), MapWidth(), MapHeight());
    Redraw();
    // Set even when the loading brought nothing in, so another Open does nothing until Close has
    // run.
    FOpened = true;
    DoAfterOpen();
}

// The objects are freed before the redraw, so the picture comes out without them. The two
// notifications run even for a map that was not open, but the redraw does not.
void TGISMap::Close()
{
    DoBeforeClose();
    if (!IsEmpty())
        FreeObjects();
    if (FOpened) {
        FOpened = false;
        Redraw();
    }
    DoAfterClose();
}

void TGISMap::UpdateObjKindInfo()
{
    // The map is closed around the reload and loaded again afterwards, so its objects are set up
    // and counted against the new kinds. A closed map stays closed.
    const bool opened = FOpened;
    if (opened)
        Close();
    ReloadGISObjKinds();
    if (opened)
        Open();
}

void TGISMap::FreeObjects()
{
    FCountries.clear();
    FRegions.clear();
    FCities.clear();
    ResetGISObjCounts();
    FDistricts.clear();
    // The control entries and the active-object fields point into the lists below without owning
    // anything, so they are dropped before the objects are destroyed.
    FGISControls.clear();
    FCtrlLength = 0;
    FActivePolygon = nullptr;
    FActivePolyline = nullptr;
    FActivePoint = nullptr;
    FPolygons.clear();
    FPolylines.clear();
    FPoints.clear();
    for (auto &u : FUnknownCodes)
        u.clear();
    FBounds = {};
}

// One index runs through polygons, then polylines, then points. With 10 polygons and 5 polylines,
// 12 is polyline 2 and 15 is point 0. Adding a polygon therefore shifts the index of every
// polyline and point.
PGIS_OBJECT TGISMap::GetObject(int Index) const
{
    if (Index < 0)
        return nullptr;
    if (Index < PolygonCount())
        return FPolygons[std::size_t(Index)].get();
    Index -= PolygonCount();
    if (Index < PolylineCount())
        return FPolylines[std::size_t(Index)].get();
    Index -= PolylineCount();
    if (Index < PointCount())
        return FPoints[std::size_t(Index)].get();
    return nullptr;
}

void TGISMap::appendObject(std::unique_ptr<TGIS_OBJECT> o)
{
    switch (o->DrawKind) {
    case dkPolygon:
        // The count before the append is the new object's position in its own list. The cast
        // trusts DrawKind to match the real type, so the two must agree when an object is created.
        o->DrawIdx = PolygonCount();
        FPolygons.emplace_back(static_cast<TGIS_POLYGON *>(o.release()));
        break;
    case dkPolyline:
        o->DrawIdx = PolylineCount();
        FPolylines.emplace_back(static_cast<TGIS_POLYLINE *>(o.release()));
        break;
    case dkPoint:
        o->DrawIdx = PointCount();
        FPoints.emplace_back(static_cast<TGIS_POINT *>(o.release()));
        break;
    default:
        break;
    }
}

void TGISMap::AddObject(std::unique_ptr<TGIS_OBJECT> lpObject)
{
    if (!lpObject || lpObject->DrawKind == dkNone)
        return;
    // Ownership passes to a list in the next step; this plain pointer is for the counting and
    // registering after it.
    PGIS_OBJECT o = lpObject.get();
    appendObject(std::move(lpObject));
    // The bounds are rebuilt from all objects and everything is projected again, so the cost of
    // one call grows with the size of the map.
    FBounds = {};
    for (const auto &p : FPolygons)
        FBounds.Add(p->GeoPoints);
    for (const auto &p : FPolylines)
        FBounds.Add(p->GeoPoints);
    for (const auto &p : FPoints)
        FBounds.Add(p->GeoPoint);
    if (PGIS_ObjKindInfo k = GetKindInfo(o->DrawKind, o->Kind))
        ++k->ObjCount;
    if (o->ObjNum >= 0)
        RegisterControl(o, o->DrawKind == dkPolyline ? ctCommun : ctNode);
    // All objects, not just the new one: if it lies outside the old bounds, the north-west corner
    // moves, and every pixel position is measured from there.
    ProjectObjects();
}

// ---------------------------------------------------------------- control table

PGIS_CONTROL TGISMap::ControlByNum(int ObjNum) const
{
    const auto it = FGISControls.find(ObjNum);
    return it == FGISControls.end() ? nullptr : it->second.get();
}

PGIS_OBJECT TGISMap::ObjectByNum(int ObjNum) const
{
    // An entry can exist without an object, when a child named its owner before the owner arrived.
    // The result is null then too.
    PGIS_CONTROL c = ControlByNum(ObjNum);
    return c ? c->lpObject : nullptr;
}

// The lengths follow the highest number, not the number of entries: registering 41 alone makes
// FCtrlLength 42. Num must be below INT_MAX, or the sum overflows. Entries are allocated one by
// one, so pointers to them stay valid as the table grows.
PGIS_CONTROL TGISMap::ensureControl(int Num)
{
    if (Num >= FCtrlLength)
        FCtrlLength = Num + 1;
    if (Num >= FRealCtrlCount)
        FRealCtrlCount = Num + 1;
    auto &slot = FGISControls[Num];
    if (!slot)
        slot = std::make_unique<TGIS_CONTROL>();
    return slot.get();
}

static QString kindNameOf(const TGIS_OBJECT *o)
{
    PGIS_ObjKindInfo k = GetKindInfo(o->DrawKind, o->Kind);
    return k ? k->Name : QString();
}

void TGISMap::RegisterControl(PGIS_OBJECT lpObject, TControlType ControlType)
{
    const int n = lpObject->ObjNum;
    // A negative number means the object is not a control; INT_MAX is kept out because
    // ensureControl adds one to it.
    if (n < 0 || n == INT_MAX)
        return;
    PGIS_CONTROL existing = ControlByNum(n);
    // A duplicate number is only logged. The later object takes over the entry, while the earlier
    // one stays in its list and is still drawn.
    if (existing && existing->lpObject && FMakeLog) {
        const PGIS_OBJECT first = existing->lpObject;
        log(QStringLiteral("  Дублирование номера объекта %1").arg(n) + CRLF +
            QStringLiteral("    Загруженный объект: ") + kindNameOf(first) + u' ' + QUOTE + first->MyLabel +
            QUOTE + CRLF + QStringLiteral("    из файла ") + QUOTE + GetFileName(first->FileIdx) + QUOTE +
            CRLF + QStringLiteral("    Загружамый объект: ") + kindNameOf(lpObject) + u' ' + QUOTE +
            lpObject->MyLabel + QUOTE);
    }
    PGIS_CONTROL entry = ensureControl(n);
    // Children may come before their owner. If object 7 names owner 3 first, entry 3 is made
    // without an object and lists 7 as a child; when 3 arrives, this loop fills in the parent of
    // 7.
    for (PGIS_OBJECT child : entry->APChilds)
        if (PGIS_CONTROL ce = child->ObjNum >= 0 ? ControlByNum(child->ObjNum) : nullptr)
            ce->lpParent = lpObject;
    entry->lpObject = lpObject;
    entry->ControlType = ControlType;
    const int o = lpObject->OwnNum;
    if (o >= 0 && o != INT_MAX) {
        PGIS_CONTROL owner = ensureControl(o);
        entry = ControlByNum(n);
        owner->APChilds.push_back(lpObject);
        // Null while the owner has not been registered; the loop above sets it once the owner
        // arrives.
        entry->lpParent = owner->lpObject;
    }
    // Two control objects with neighbouring numbers on the same spot are
    // pulled apart so that both can be seen.
    if (n > 0) {
        if (PGIS_OBJECT other = ObjectByNum(n - 1);
            other && other != lpObject && SameGeometry(other, lpObject, 0)) {
            // With a draw size of 9 the shift is 4: this object moves by 4, 4 and its neighbour by
            // -4, -4. Without a draw set it is 0. The offsets only show after the next projection.
            const int d = lpObject->lpDrawSet ? lpObject->lpDrawSet->Size / 2 : 0;
            lpObject->DrawOffset = {d, d};
            other->DrawOffset = {-d, -d};
        }
    }
}

// ---------------------------------------------------------------- places and districts

QString TGISMap::GetCountry(int Index) const
{
    return Index >= 0 && Index < CountryCount() ? FCountries[std::size_t(Index)].Name : QString();
}

QString TGISMap::GetCountryAbbr(int Index) const
{
    return Index >= 0 && Index < CountryCount() ? FCountries[std::size_t(Index)].Rec.Abbr : QString();
}

QString TGISMap::GetRegion(int Index) const
{
    return Index >= 0 && Index < RegionCount() ? FRegions[std::size_t(Index)].Name : QString();
}

QString TGISMap::GetCity(int Index) const
{
    return Index >= 0 && Index < CityCount() ? FCities[std::size_t(Index)].Name : QString();
}

void TGISMap::GetCityLocation(int Index, QString &Country, QString &Region) const
{
    Country.clear();
    Region.clear();
    if (Index < 0 || Index >= CityCount())
        return;
    // Parent counts from 1 and the lists from 0, so parent 3 is entry 2. A parent of 0 gives -1,
    // which the range checks turn into empty names.
    const int r = FCities[std::size_t(Index)].Rec.Parent - 1;
    Region = GetRegion(r);
    if (r >= 0 && r < RegionCount())
        Country = GetCountry(FRegions[std::size_t(r)].Rec.Parent - 1);
}

// District numbers start at 1, unlike the indexes of countries, regions and cities. Number 0
// belongs to no district and gives an empty name.
QString TGISMap::GetDistrictName(int Index) const
{
    return Index >= 1 && Index <= DistrictCount() ? FDistricts[std::size_t(Index - 1)].Name : QString();
}

TColor TGISMap::GetDistrictColor(int Index) const
{
    return Index >= 1 && Index <= DistrictCount() ? FDistricts[std::size_t(Index - 1)].Color : clNone;
}

void TGISMap::SetDistrictName(int Index, const QString &Value)
{
    if (Index >= 1 && Index <= DistrictCount())
        FDistricts[std::size_t(Index - 1)].Name = Value;
}

// Only stores the colour; the picture follows at the next redraw. AssignDistricts, which replaces
// the whole list, redraws by itself.
void TGISMap::SetDistrictColor(int Index, TColor Value)
{
    if (Index >= 1 && Index <= DistrictCount())
        FDistricts[std::size_t(Index - 1)].Color = Value;
}

void TGISMap::AssignDistricts(const std::vector<TDistrictEntry> &Source)
{
    FDistricts = Source;
    if (!IsEmpty())
        Redraw();
}

TColor TGISMap::districtColorOr(int DistrictNum, TColor Fallback) const
{
    return DistrictNum >= 1 && DistrictNum <= DistrictCount() ? FDistricts[std::size_t(DistrictNum - 1)].Color
                                                              : Fallback;
}

TColor TGISMap::GetGISColor(const TGIS_OBJECT *lpObject) const
{
    PGIS_ObjKindInfo k = lpObject ? GetKindInfo(lpObject->DrawKind, lpObject->Kind) : nullptr;
    if (!k)
        return clGray;
    // A kind colour of -1 hands the choice to the object's district. Gray is left for an unknown
    // kind or an object without a valid district.
    if (k->DrawSet.Color != -1)
        return k->DrawSet.Color;
    return districtColorOr(lpObject->DistrictNum, clGray);
}

PGIS_OBJECT TGISMap::FindSimilarObject(const TGIS_OBJECT *lpObject, TMapLevels Levels) const
{
    if (!lpObject)
        return nullptr;
    // Returns the first match in list order among objects sharing at least one of the given
    // levels. The object itself is skipped, so one already in the map can be checked for a twin.
    // The tolerance of 0.00005 degrees is about 5.5 m from north to south.
    auto scan = [&](const auto &list) -> PGIS_OBJECT {
        for (const auto &o : list)
            if (o.get() != lpObject && !(o->Levels * Levels).empty() &&
                SimilarObjects(o.get(), lpObject, 0.00005))
                return o.get();
        return nullptr;
    };
    switch (lpObject->DrawKind) {
    case dkPolygon:
        return scan(FPolygons);
    case dkPolyline:
        return scan(FPolylines);
    case dkPoint:
        return scan(FPoints);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------- projection and view

int TGISMap::MapWidth() const
{
    // A degree of longitude shortens towards the poles, so the span is measured at the southern
    // edge, the widest part of a map north of the equator.
    return FBounds.Valid ? LonSpanToPixels(FScale, MinLat(), MaxLon() - MinLon()) : 0;
}

int TGISMap::MapHeight() const
{
    return FBounds.Valid ? LatSpanToPixels(FScale, MaxLat() - MinLat()) : 0;
}

void TGISMap::ProjectObjects()
{
    // Pixel 0, 0 is the north-west corner: x grows to the east from the lowest longitude and y to
    // the south from the highest latitude.
    const double lon = MinLon(), lat = MaxLat();
    // An outline keeps its degree lengths from its second projection on: a
    // map loaded and never rescaled does without them (a third of its
    // vertices' memory, touched for the first time while the map loads).
    auto project = [&](auto *p) {
        if (p->Points.empty())
            GeoToPixels(p->GeoPoints, p->Points, FScale, lon, lat, p->PointsBox);
        else
            GeoToPixels(p->GeoPoints, p->Points, FScale, lon, lat, p->LonScales, p->PointsBox);
    };
    // Every object is projected on its own: slices of the lists run at once.
    constexpr int MinSlice = 4000;
    ParallelSlices(PolygonCount(), MinSlice, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            TGIS_POLYGON *p = FPolygons[std::size_t(i)].get();
            project(p);
            // Each projection writes the points afresh, so the offset has to be applied again
            // every time and does not pile up. The box is recomputed because the projection made
            // it for the unshifted points.
            if (p->DrawOffset != TPoint()) {
                OffsetPoints(p->Points, p->DrawOffset.X, p->DrawOffset.Y);
                p->PointsBox = PointsBounds(p->Points);
            }
        }
    });
    ParallelSlices(PolylineCount(), MinSlice, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            TGIS_POLYLINE *p = FPolylines[std::size_t(i)].get();
            project(p);
            if (p->DrawOffset != TPoint()) {
                OffsetPoints(p->Points, p->DrawOffset.X, p->DrawOffset.Y);
                p->PointsBox = PointsBounds(p->Points);
            }
        }
    });
    ParallelSlices(PointCount(), MinSlice, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            TGIS_POINT *p = FPoints[std::size_t(i)].get();
            const TPoint q = GeoToPixel(p->GeoPoint, FScale, lon, lat, p->LonScale);
            p->Point = {q.X + p->DrawOffset.X, q.Y + p->DrawOffset.Y};
        }
    });
    // Only the size follows the projection; the control keeps its place, and with it the scroll
    // position.
    if (FBounds.Valid)
        SetBounds(Left(), Top(), MapWidth(), MapHeight());
}

// The offsets go into the geographic coordinates themselves, so calls add up. To go from an offset
// of 0.001 to 0.003 the caller passes the difference, 0.002. Objects whose file index has no entry
// in the list stay where they are.
void TGISMap::CorrectCoord(const TAGeoPoint &OffsOnFiles)
{
    auto offsetOf = [&](const TGIS_OBJECT *o) -> const TGeoPoint * {
        return o->FileIdx >= 0 && o->FileIdx < int(OffsOnFiles.size()) ? &OffsOnFiles[std::size_t(o->FileIdx)]
                                                                       : nullptr;
    };
    for (const auto &p : FPolygons)
        if (const TGeoPoint *d = offsetOf(p.get()))
            OffsetGeoPoints(p->GeoPoints, d->Lat, d->Lon, d->H);
    for (const auto &p : FPolylines)
        if (const TGeoPoint *d = offsetOf(p.get()))
            OffsetGeoPoints(p->GeoPoints, d->Lat, d->Lon, d->H);
    for (const auto &p : FPoints)
        if (const TGeoPoint *d = offsetOf(p.get()))
            OffsetGeoPoint(p->GeoPoint, d->Lat, d->Lon, d->H);
    ProjectObjects();
    if (FOpened)
        Redraw();
}

bool TGISMap::parentScrolls() const
{
    return dynamic_cast<TScrollingWinControl *>(Parent()) != nullptr;
}

TPoint TGISMap::scrollPos() const
{
    if (auto *s = dynamic_cast<TScrollingWinControl *>(Parent()))
        return s->ScrollPositions();
    return {};
}

void TGISMap::SetScale(int Value)
{
    if (Value == FScale || Value <= 0)
        return;
    TPoint c;
    // The middle of the view in map pixels, taken while the old scale still applies.
    if (Parent())
        c = {FFrameRect.Left + Parent()->ClientWidth() / 2, FFrameRect.Top + Parent()->ClientHeight() / 2};
    // The scale is a divisor, so halving it doubles the pixels. From 1000 to 500 the ratio is 2:
    // with a client width of 800 and the frame at 400, the middle moves from 800 to 1600 and the
    // scroll bar goes to 1200.
    const double ratio = FScale <= 0 ? 1.0 : double(FScale) / Value;
    FScale = Value;
    ProjectObjects();
    if (auto *s = dynamic_cast<TScrollingWinControl *>(Parent())) {
        // The same map point stays in the middle of the view.
        s->HorzScrollBar()->SetPosition(RoundPixel(c.X * ratio) - Parent()->ClientWidth() / 2);
        s->VertScrollBar()->SetPosition(RoundPixel(c.Y * ratio) - Parent()->ClientHeight() / 2);
    }
    UpdateLabelFont();
    if (FRedrawOnScale)
        Redraw();
}

// Each doubling of the scale takes a fifth off the label size. With a base of 10 the labels are 10
// at scale 2500, 8 at 5000 and 12 at 1250; at 80000 the formula reaches 0 and the lower limit of 1
// applies.
void TGISMap::UpdateLabelFont()
{
    const double x = std::log2(double(FScale) / 2500.0);
    const int base = Font()->Size();
    FLabelFont.Assign(*Font());
    FLabelFont.SetSize(std::max(1, RoundPixel(base - x * base / 5.0)));
}

void TGISMap::FontChanged()
{
    TControl::FontChanged();
    UpdateLabelFont();
    Redraw();
}

void TGISMap::SetLevels(TMapLevels Value)
{
    if (Value == FLevels)
        return;
    FLevels = Value;
    Redraw();
}

// Produces setters that redraw only on a real change, so that assigning the same value again is
// cheap.
#define GIS_SETTER(Name, Type, Field)                                                                        \
    void TGISMap::Set##Name(Type Value)                                                                      \
    {                                                                                                        \
        if (Value == Field)                                                                                  \
            return;                                                                                          \
        Field = Value;                                                                                       \
        Redraw();                                                                                            \
    }
GIS_SETTER(ShowPolygons, bool, FShowPolygons)
GIS_SETTER(ShowPolylines, bool, FShowPolylines)
GIS_SETTER(ShowPoints, bool, FShowPoints)
GIS_SETTER(ShowPolygonLabels, TShowObjectLabel, FShowPolygonLabels)
GIS_SETTER(ShowPolylineLabels, TShowObjectLabel, FShowPolylineLabels)
GIS_SETTER(ShowPointLabels, TShowObjectLabel, FShowPointLabels)
#undef GIS_SETTER

void TGISMap::SetUseDistrColors(bool Value)
{
    if (Value == FUseDistrColors)
        return;
    FUseDistrColors = Value;
    // District colours show only on objects, so an empty map has nothing to repaint.
    if (!IsEmpty())
        Redraw();
}

void TGISMap::SetDoubleBuffered(bool Value)
{
    if (Value == FDoubleBuffered)
        return;
    FDoubleBuffered = Value;
    // The frame starts as a deep copy of the current picture, and drawing into one leaves the
    // other unchanged. Switching off releases its memory.
    FFrame = Value ? FShadow.copy() : QImage();
}

// ---------------------------------------------------------------- log

void TGISMap::log(const QString &Line)
{
    if (FMakeLog)
        FLog << Line;
}

void TGISMap::logFault(const QString &File, int Line, const QString &Text)
{
    // The fault is kept with its full text whether or not a log is made; only the log line is cut
    // to 200 characters.
    FLoadFaults.push_back({File, Line, Text});
    log(QStringLiteral("  Ошибка в строке %1: ").arg(Line) + Text.left(200));
}

void TGISMap::flushLog()
{
    if (!FMakeLog)
        return;
    writeAnsiLines(QDir::current().filePath(QStringLiteral("GISMapOpen.log")), FLog);
    // Emptied after writing, so that the next log does not repeat these lines.
    FLog.clear();
}

// ---------------------------------------------------------------- offsets

static std::vector<TMapCorrectItem>::iterator findCorrect(const QString &name)
{
    // Names match without regard to case, and the first match wins. The list is global, so every
    // TMapCorrect works on the same entries.
    return std::find_if(MapCorrectList.begin(), MapCorrectList.end(), [&](const TMapCorrectItem &m) {
        return m.FileName.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Appends without looking for the name. A second entry for the same map would stay hidden behind
// the first, so PutCorrect is the call for changing an offset.
void TMapCorrect::AddCorrect(const QString &MapName, const TGeoPoint &Value)
{
    MapCorrectList.push_back({MapName, Value.Lat, Value.Lon, Value.H});
}

TGeoPoint TMapCorrect::GetCorrect(const QString &MapName) const
{
    const auto it = findCorrect(MapName);
    // A map without an entry gets a zero offset, the same as one that needs no correction.
    return it == MapCorrectList.end() ? TGeoPoint{} : TGeoPoint{it->Lat, it->Lon, it->H};
}

void TMapCorrect::PutCorrect(const QString &MapName, const TGeoPoint &Value)
{
    const auto it = findCorrect(MapName);
    // An existing entry keeps the spelling of its name and only its offsets are replaced.
    if (it == MapCorrectList.end())
        AddCorrect(MapName, Value);
    else
        *it = {it->FileName, Value.Lat, Value.Lon, Value.H};
}

int TMapCorrect::Count() const
{
    return int(MapCorrectList.size());
}

void TMapCorrect::Clear()
{
    MapCorrectList.clear();
}

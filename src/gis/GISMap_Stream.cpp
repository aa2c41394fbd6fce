// The binary form of a loaded map (the map context stored on the server).

#include "gis/GISMap.h"

#include "foundation/vexClasses.h"
#include "platform/core/AnsiText.h"

#include <QtEndian>

#include <cstring>

namespace
{

// Builds the stream in memory as one flat run of bytes. Numbers are little-endian whatever the
// host is, and texts are appended to B by the callers, who write their lengths beforehand. Nothing
// marks where a record begins, so the order of the calls is the format, and Reader must be called
// in the same order.
class Writer
{
public:
    QByteArray B;
    void i32(int v)
    {
        const qint32 le = qToLittleEndian(qint32(v));
        B.append(reinterpret_cast<const char *>(&le), 4);
    }
    void f64(double v)
    {
        quint64 u = 0;
        std::memcpy(&u, &v, 8);
        const quint64 le = qToLittleEndian(u);
        B.append(reinterpret_cast<const char *>(&le), 8);
    }
    // Fills reserved space; the loader must step over exactly as many bytes with skip().
    void zeros(int n) { B.append(n, '\0'); }
    void geo(const TGeoPoint &g)
    {
        f64(g.Lat);
        f64(g.Lon);
        f64(g.H);
    }
};

// A cursor over the stream that refuses to run past its end.
class Reader
{
public:
    // Only the pointer and the length are kept, so the memory must outlive the Reader.
    Reader(const char *d, qsizetype n) : D(d), N(n) {}
    const char *D;
    qsizetype N;
    qsizetype P = 0;
    // Once false it stays false: later reads return zero or an empty text and leave P where it is.
    // A caller can therefore read a whole group of fields and test ok once.
    bool ok = true;
    qsizetype left() const { return N - P; }
    // A negative length taken from the stream fails here just like one that is too large. need(0)
    // fails only when an earlier read has failed, which is how count() notices old errors.
    bool need(qsizetype n)
    {
        if (!ok || n < 0 || n > left())
            ok = false;
        return ok;
    }
    int i32()
    {
        if (!need(4))
            return 0;
        qint32 v;
        // Copied rather than cast, because fields that follow a text of odd length are not
        // aligned.
        std::memcpy(&v, D + P, 4);
        P += 4;
        return int(qFromLittleEndian(v));
    }
    double f64()
    {
        if (!need(8))
            return 0;
        quint64 u;
        std::memcpy(&u, D + P, 8);
        P += 8;
        u = qFromLittleEndian(u);
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    void skip(int n)
    {
        if (need(n))
            P += n;
    }
    // len counts bytes of the ANSI text, as the writer took it from toAnsi(), not characters of
    // the resulting string.
    QString text(int len)
    {
        if (!need(len))
            return {};
        const QString s = fromAnsi(D + P, len);
        P += len;
        return s;
    }
    TGeoPoint geo()
    {
        TGeoPoint g;
        g.Lat = f64();
        g.Lon = f64();
        g.H = f64();
        return g;
    }
    // A count of records of at least MinSize bytes each.
    bool count(int n, qsizetype minSize) { return n >= 0 && need(0) && qsizetype(n) <= left() / minSize; }
    // N points of 24 bytes each, refused when the stream cannot hold them.
    bool geoPoints(int n, TAGeoPoint &points)
    {
        // The check comes before the resize, so a damaged count is refused instead of reserving
        // memory for it: with 240 bytes left, 10 points pass and 11 do not.
        if (!count(n, 24))
            return false;
        points.resize(std::size_t(n));
        for (TGeoPoint &g : points)
            g = geo();
        return true;
    }
};

// Writes the 40 bytes that all three object types share: nine 32-bit numbers, one byte of levels
// and three of padding. The text lengths are passed in because they count converted bytes, and the
// texts themselves are appended by the caller after the fields of its own type.
void writeHead(Writer &w, const TGIS_OBJECT *o, int labelLen, int streetLen)
{
    w.i32(o->Kind);
    w.i32(o->ObjNum);
    w.i32(o->OwnNum);
    w.i32(o->FileIdx);
    w.i32(o->FilePos);
    w.i32(labelLen);
    w.i32(streetLen);
    w.i32(o->CityIdx);
    w.i32(o->DistrictNum);
    w.B.append(char(MapLevelsToByte(o->Levels)));
    w.zeros(3);
}

struct Head {
    int Kind, ObjNum, OwnNum, FileIdx, FilePos, LabelLen, StreetLen, CityIdx, DistrictNum;
    TMapLevels Levels;
};

Head readHead(Reader &r)
{
    Head h;
    h.Kind = r.i32();
    h.ObjNum = r.i32();
    h.OwnNum = r.i32();
    h.FileIdx = r.i32();
    h.FilePos = r.i32();
    h.LabelLen = r.i32();
    h.StreetLen = r.i32();
    h.CityIdx = r.i32();
    h.DistrictNum = r.i32();
    // need(1) checks the byte without moving P, so the skip(4) below passes the level byte
    // together with its three bytes of padding.
    h.Levels = r.need(1) ? ByteToMapLevels(std::uint8_t(r.D[r.P])) : TMapLevels();
    r.skip(4);
    return h;
}

// The two text lengths stay behind in Head; the caller still needs them to read the label and the
// street.
void applyHead(TGIS_OBJECT *o, const Head &h)
{
    o->Kind = h.Kind;
    o->ObjNum = h.ObjNum;
    o->OwnNum = h.OwnNum;
    o->FileIdx = h.FileIdx;
    o->FilePos = h.FilePos;
    o->CityIdx = h.CityIdx;
    o->DistrictNum = h.DistrictNum;
    o->Levels = h.Levels;
}

} // namespace

void TGISMap::SaveMapToStream(TGISMapStream *MStream)
{
    // An empty map leaves the stream cleared. LoadMapFromStream returns false for such a stream,
    // since its header cannot be read.
    MStream->Clear();
    if (IsEmpty())
        return;
    Writer w;
    // The header takes 64 bytes: four doubles of bounds, then eight 32-bit numbers.
    w.f64(MinLat());
    w.f64(MinLon());
    w.f64(MaxLat());
    w.f64(MaxLon());
    // Place lists can have gaps, so only valid entries are counted. The test must match the one in
    // the loops below, or the loader would take the bytes of one section for the next.
    auto valid = [](const auto &list) {
        int n = 0;
        for (const auto &e : list)
            n += e.Rec.Valid ? 1 : 0;
        return n;
    };
    w.i32(valid(FCountries));
    w.i32(valid(FRegions));
    w.i32(valid(FCities));
    w.i32(DistrictCount());
    w.i32(PolygonCount());
    w.i32(PolylineCount());
    w.i32(PointCount());
    w.i32(FCtrlLength);
    for (const auto &c : FCountries) {
        if (!c.Rec.Valid)
            continue;
        const QByteArray name = toAnsi(c.Name), abbr = toAnsi(c.Rec.Abbr);
        w.i32(int(name.size()));
        w.i32(c.Rec.CountryIdx);
        w.i32(int(abbr.size()));
        w.i32(c.Rec.FileIdx);
        w.i32(c.Rec.FilePos);
        w.B += name + abbr;
    }
    // Regions and cities share one record layout; regions go first because the loader reads them
    // first.
    for (const auto *list : {&FRegions, &FCities})
        for (const auto &c : *list) {
            if (!c.Rec.Valid)
                continue;
            const QByteArray name = toAnsi(c.Name);
            w.i32(int(name.size()));
            w.i32(c.Rec.Idx);
            w.i32(c.Rec.Parent);
            w.i32(c.Rec.FileIdx);
            w.i32(c.Rec.FilePos);
            w.B += name;
        }
    // A district record carries no index: its position in the stream is its position in the list,
    // so the order must be kept.
    for (const auto &d : FDistricts) {
        const QByteArray name = toAnsi(d.Name);
        w.i32(int(name.size()));
        w.i32(int(d.Color));
        w.B += name;
    }
    for (const auto &p : FPolygons) {
        const QByteArray l = toAnsi(p->MyLabel), s = toAnsi(p->StreetDesc), h = toAnsi(p->HouseNumber);
        writeHead(w, p.get(), int(l.size()), int(s.size()));
        w.i32(int(h.size()));
        w.i32(int(p->GeoPoints.size()));
        w.B += l + s + h;
        for (const TGeoPoint &g : p->GeoPoints)
            w.geo(g);
    }
    for (const auto &p : FPolylines) {
        const QByteArray l = toAnsi(p->MyLabel), s = toAnsi(p->StreetDesc);
        writeHead(w, p.get(), int(l.size()), int(s.size()));
        w.i32(int(p->GeoPoints.size()));
        w.i32(p->RoadID);
        w.B += l + s;
        for (const TGeoPoint &g : p->GeoPoints)
            w.geo(g);
    }
    for (const auto &p : FPoints) {
        const QByteArray l = toAnsi(p->MyLabel), s = toAnsi(p->StreetDesc), h = toAnsi(p->HouseNumber);
        writeHead(w, p.get(), int(l.size()), int(s.size()));
        w.i32(int(h.size()));
        // Padding that brings the fixed part before the coordinates to 48 bytes. Unlike in
        // polygons and polylines, the coordinates of a point come before its texts.
        w.zeros(4);
        w.geo(p->GeoPoint);
        w.B += l + s + h;
    }
    MStream->SetBytes(w.B);
    MStream->Seek(0, soEnd);
}

// Parses everything into local containers and fills the map only at the end, so a bad stream never
// leaves a half-built map. The previous map is closed before parsing, so it is gone even when the
// result is false.
bool TGISMap::LoadMapFromStream(TGISMapStream *MStream)
{
    if (FOpened || !IsEmpty())
        Close();
    if (FMakeLog)
        FLog.clear();
    if (OnProgress)
        OnProgress(this, 0);
    Reader r(MStream->Memory(), qsizetype(MStream->Size()));
    TGeoBounds bounds;
    bounds.MinLat = r.f64();
    bounds.MinLon = r.f64();
    bounds.MaxLat = r.f64();
    bounds.MaxLon = r.f64();
    bounds.Valid = true;
    // Declarators are evaluated from left to right, so the numbers are read in stream order. The
    // same reads as arguments of one call would have no fixed order.
    const int nCountries = r.i32(), nRegions = r.i32(), nCities = r.i32(), nDistricts = r.i32();
    const int nPolygons = r.i32(), nPolylines = r.i32(), nPoints = r.i32(), ctrlLength = r.i32();
    // Any eight bytes form some double, so bounds that are infinite or not a number are refused
    // explicitly.
    if (!r.ok || ctrlLength < 0 || !std::isfinite(bounds.MinLat) || !std::isfinite(bounds.MaxLat) ||
        !std::isfinite(bounds.MinLon) || !std::isfinite(bounds.MaxLon))
        return false;
    std::vector<TPlaceEntry<TCountryInfo>> countries;
    std::vector<TPlaceEntry<TAreaInfo>> regions, cities;
    std::vector<TDistrictEntry> districts;
    std::vector<std::unique_ptr<TGIS_OBJECT>> objects;
    // Makes room for a place whose index counts from 1. Index 3 in an empty list grows it to three
    // entries, and the first two stay default until their own records arrive. The upper limit
    // stops a damaged index from growing the list without bound.
    auto place = [](auto &list, int idx) -> bool {
        if (idx < 1 || idx > MaxPlaceIndex)
            return false;
        if (int(list.size()) < idx)
            list.resize(std::size_t(idx));
        return true;
    };
    // 20 bytes are the five numbers of a record with empty texts, the least a country can take.
    if (!r.count(nCountries, 20))
        return false;
    for (int i = 0; i < nCountries && r.ok; ++i) {
        const int nameLen = r.i32(), idx = r.i32(), abbrLen = r.i32(), fileIdx = r.i32(), filePos = r.i32();
        const QString name = r.text(nameLen), abbr = r.text(abbrLen);
        if (!r.ok || !place(countries, idx))
            return false;
        // A repeated index replaces the earlier record.
        countries[std::size_t(idx - 1)] = {name, {true, idx, abbr, fileIdx, filePos}};
    }
    for (auto [list, n] : {std::pair{&regions, nRegions}, std::pair{&cities, nCities}}) {
        if (!r.count(n, 20))
            return false;
        for (int i = 0; i < n && r.ok; ++i) {
            const int nameLen = r.i32(), idx = r.i32(), parent = r.i32(), fileIdx = r.i32(),
                      filePos = r.i32();
            const QString name = r.text(nameLen);
            if (!r.ok || !place(*list, idx))
                return false;
            (*list)[std::size_t(idx - 1)] = {name, {true, idx, parent, fileIdx, filePos}};
        }
    }
    if (!r.count(nDistricts, 8))
        return false;
    for (int i = 0; i < nDistricts && r.ok; ++i) {
        const int nameLen = r.i32();
        const TColor color = TColor(r.i32());
        // A bad text length only ends this loop; the count() of the next section then fails and
        // the load returns false.
        districts.push_back({r.text(nameLen), color});
    }
    // 48 bytes are the 40 of the common head and two more numbers, the least a polygon without
    // texts or points can take.
    if (!r.count(nPolygons, 48))
        return false;
    for (int i = 0; i < nPolygons && r.ok; ++i) {
        auto o = std::make_unique<TGIS_POLYGON>();
        o->DrawKind = dkPolygon;
        const Head h = readHead(r);
        const int houseLen = r.i32(), n = r.i32();
        applyHead(o.get(), h);
        o->MyLabel = r.text(h.LabelLen);
        o->StreetDesc = r.text(h.StreetLen);
        o->HouseNumber = r.text(houseLen);
        if (!r.geoPoints(n, o->GeoPoints))
            return false;
        objects.push_back(std::move(o));
    }
    if (!r.count(nPolylines, 48))
        return false;
    for (int i = 0; i < nPolylines && r.ok; ++i) {
        auto o = std::make_unique<TGIS_POLYLINE>();
        o->DrawKind = dkPolyline;
        const Head h = readHead(r);
        const int n = r.i32();
        o->RoadID = r.i32();
        applyHead(o.get(), h);
        o->MyLabel = r.text(h.LabelLen);
        o->StreetDesc = r.text(h.StreetLen);
        if (!r.geoPoints(n, o->GeoPoints))
            return false;
        objects.push_back(std::move(o));
    }
    // 72 bytes are the head, the house length, four bytes of padding and three doubles.
    if (!r.count(nPoints, 72))
        return false;
    for (int i = 0; i < nPoints && r.ok; ++i) {
        auto o = std::make_unique<TGIS_POINT>();
        o->DrawKind = dkPoint;
        const Head h = readHead(r);
        const int houseLen = r.i32();
        r.skip(4);
        o->GeoPoint = r.geo();
        applyHead(o.get(), h);
        o->MyLabel = r.text(h.LabelLen);
        o->StreetDesc = r.text(h.StreetLen);
        o->HouseNumber = r.text(houseLen);
        objects.push_back(std::move(o));
    }
    // No count() follows the points, so an error in the last section is caught here.
    if (!r.ok)
        return false;
    // The whole stream is read: only now the map takes it.
    FBounds = bounds;
    FCountries = std::move(countries);
    FRegions = std::move(regions);
    FCities = std::move(cities);
    FDistricts = std::move(districts);
    FCtrlLength = ctrlLength;
    int lastPercent = -1;
    const std::size_t total = std::max<std::size_t>(1, objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the move below, because the object is still used after its unique_ptr has
        // been given away.
        PGIS_OBJECT o = objects[i].get();
        // GetKindInfo gives the default row for an unknown code and null for a negative one. A
        // negative kind is thus drawn with the default settings but counted nowhere. lpDrawSet
        // points into the row itself, so it holds only while that row stays in its table.
        PGIS_ObjKindInfo row = GetKindInfo(o->DrawKind, o->Kind);
        o->lpDrawSet = &(row ? row : DefaultKindInfo(o->DrawKind))->DrawSet;
        appendObject(std::move(objects[i]));
        // An object with a negative number gets no control.
        if (o->ObjNum >= 0)
            RegisterControl(o, o->DrawKind == dkPolyline ? ctCommun : ctNode);
        if (row)
            ++row->ObjCount;
        // Only multiples of ten are reported, and each once: with 1000 objects, the 95th to the
        // 104th all round to 10, and lastPercent lets only the first through. Three objects give
        // 33, 67 and 100, so just 100 is reported.
        const int percent = int(std::lround(double(i + 1) * 100.0 / double(total)));
        if (OnProgress && percent % 10 == 0 && percent != lastPercent) {
            lastPercent = percent;
            OnProgress(this, std::uint8_t(percent));
        }
    }
    ProjectObjects();
    if (OnProgress)
        OnProgress(this, 100);
    if (FMakeLog) {
        WriteStatistics();
        flushLog();
    }
    return true;
}

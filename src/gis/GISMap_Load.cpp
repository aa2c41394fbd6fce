// Loading a map from its Polish-format files, the loading log and the
// write-back of one file.

#include "gis/GISMap.h"
#include "gis/MPFile.h"

#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Exception.h"
#include "platform/core/FilePresence.h"
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTime>

#include <algorithm>
#include <functional>
#include <string>

using namespace gistext;

namespace
{

// Reads a whole number into v and says whether it could. Short plain numbers take the loop below,
// and whatever it does not finish (a sign, blanks around the number, more digits) goes to Qt's
// parser. "-5" stops at the minus and is then read by Qt; an empty text fails there. On failure v
// may already be overwritten with 0, so a caller must not count on its old value.
bool toInt(QStringView s, int &v)
{
    // Decimal numbers of up to 9 digits and "0x" with up to 7 hex digits,
    // the numbers of every record, cannot overflow and are read here.
    auto digit = [](QChar c, int base) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return int(u - u'0');
        // Setting bit 0x20 turns 'A'..'F' into 'a'..'f', so one range check covers both cases.
        if (base == 16 && (u | 0x20) >= u'a' && (u | 0x20) <= u'f')
            return int((u | 0x20) - u'a' + 10);
        return -1;
    };
    // The size test asks for at least one character after "0x"; a bare "0x" is tried as decimal,
    // stops at the 'x' and is refused by the fallback.
    const bool hex = s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X');
    const qsizetype from = hex ? 2 : 0;
    // 999999999 and 0xFFFFFFF (268435455) both fit an int, so the loop needs no overflow check.
    // "0x10f00" has 5 digits after the prefix and gives 69376.
    if (s.size() > from && s.size() - from <= (hex ? 7 : 9)) {
        int r = 0;
        qsizetype i = from;
        for (; i < s.size(); ++i) {
            const int d = digit(s[i], hex ? 16 : 10);
            if (d < 0)
                break;
            r = r * (hex ? 16 : 10) + d;
        }
        if (i == s.size()) {
            v = r;
            return true;
        }
    }
    bool ok = false;
    const QStringView t = s.trimmed();
    v = t.startsWith(u"0x", Qt::CaseInsensitive) ? t.sliced(2).toInt(&ok, 16) : t.toInt(&ok, 10);
    return ok;
}

// A DATA line the reader takes: its level a number, its points readable and
// on the globe (far points would make a map of millions of pixels), one
// point for a point record. The writer keeps every other line as it was read.
// The value is text or the file's own bytes.
template <class View>
bool takeDataLine(TFMP_PartKind Kind, const QString &Key, View Value, int &Level, TAGeoPoint &Points)
{
    // Callers pass the same list for line after line, so the points of the previous line must go
    // first.
    Points.clear();
    TGeoBounds b;
    // The level is what follows the four letters of "DATA", so "DATA0" gives 0. The caller must
    // have checked that prefix, because sliced(4) needs a key of at least four characters. The
    // level's range is not tested here; the loader does that itself.
    if (!toInt(QStringView(Key).sliced(4), Level) || !StrToGeoPoints(Value, Points, b) ||
        (Kind == mpkPoint && Points.size() != 1))
        return false;
    return b.MinLat >= -90 && b.MaxLat <= 90 && b.MinLon >= -180 && b.MaxLon <= 180;
}

// The form in which codes appear in the statistics: kind 16 gives "0x0010 (   16)". countUnknown
// also uses this text as the key of its counters.
QString codeText(int Kind)
{
    return QString::asprintf("0x%.4X (%5d)", unsigned(Kind), Kind);
}

// Houses one after another in a file mostly lie on one street: they share
// its text.
struct TRepeatedText {
    std::string Bytes;
    QString Text;
    // Tells "nothing read yet" from "the last text was empty", as Bytes is empty in both cases.
    bool Read = false;
    QString text(QByteArrayView Raw)
    {
        // The raw bytes are compared, so a repeated street costs no decoding, and the returned
        // QString shares its characters with the ones handed out before.
        if (!Read || QByteArrayView(Bytes.data(), qsizetype(Bytes.size())) != Raw) {
            Read = true;
            Bytes.assign(Raw.data(), std::size_t(Raw.size()));
            Text = fromAnsi(Raw.data(), Raw.size());
        }
        return Text;
    }
};

// Makes entry n (counted from 1) exist. The list only grows: with 2 entries and n = 5, entries 3
// to 5 are added with default contents, and a later smaller n changes nothing. The upper limit
// keeps one wrong number in a file from allocating a huge list; a refused n leaves the list as it
// was.
template <class Entry> bool padTo(std::vector<Entry> &list, int n)
{
    if (n < 1 || n > MaxPlaceIndex)
        return false;
    if (int(list.size()) < n)
        list.resize(std::size_t(n));
    return true;
}

// The count of a DATA line after the first: the first one's count (all
// points read so far) is put in front on the second line, so an object of
// one line keeps no list.
void countDataLine(std::vector<int> &Counts, std::size_t Before, std::size_t Added)
{
    // With lines of 5, 3 and 4 points the list is empty after the first, {5, 3} after the second
    // and {5, 3, 4} after the third. Before matters on the second line only, and must be taken
    // before the new points are added to the object.
    if (Counts.empty())
        Counts.push_back(int(Before));
    Counts.push_back(int(Added));
}

// Creates the object for a polygon, polyline or point record with its DrawKind set, which the kind
// lookup and the counters rely on. Other sections give null, and the loader uses that null to tell
// them from drawn objects.
std::unique_ptr<TGIS_OBJECT> newObject(TFMP_PartKind k)
{
    switch (k) {
    case mpkPolygon: {
        auto o = std::make_unique<TGIS_POLYGON>();
        o->DrawKind = dkPolygon;
        return o;
    }
    case mpkPolyline: {
        auto o = std::make_unique<TGIS_POLYLINE>();
        o->DrawKind = dkPolyline;
        return o;
    }
    case mpkPoint: {
        auto o = std::make_unique<TGIS_POINT>();
        o->DrawKind = dkPoint;
        return o;
    }
    default:
        return nullptr;
    }
}

} // namespace

// Counts an object whose kind has no known description, for the statistics. There is one list per
// draw kind, and codes stay in the order in which they first turned up.
void TGISMap::countUnknown(const TGIS_OBJECT *o)
{
    auto &list = FUnknownCodes[o->DrawKind - dkPolygon];
    const QString t = codeText(o->Kind);
    for (auto &e : list)
        if (e.first == t) {
            ++e.second;
            return;
        }
    list.emplace_back(t, 1);
}

// Adds the objects and place lists of one file to the map and returns false if the file cannot be
// opened. A bad line is logged and passed over, so it does not stop the load. The objects are not
// projected here: LoadMapFromFile does that after the last file.
bool TGISMap::LoadMPFile(const QString &FileName, int FileIdx)
{
    if (OnProgress)
        OnProgress(this, 0);
    TMPFile F;
    if (!OpenMPFile(F, FileName, 0))
        return false;
    // The current district carries over from record to record: an object gets the one last set
    // before it in the file, or -1 if there was none. Its own DISTRICTNUM line can replace it.
    int district = -1;
    int lastPercent = -1;
    // At least 1, since the progress divides by it.
    const qsizetype size = std::max<qsizetype>(1, F.Size);
    QString value;
    TAGeoPoint pts;
    TRepeatedText street;
    while (ReadMPRecord(F, true)) {
        const TFMP_PartKind kind = F.PartKind;
        std::unique_ptr<TGIS_OBJECT> obj = newObject(kind);
        PGIS_ObjKindInfo row = nullptr;
        if (obj) {
            obj->DistrictNum = district;
            obj->FileIdx = FileIdx;
            // SaveObjects seeks to this position to find the object's record again.
            obj->FilePos = F.RecordPos;
        }
        bool firstLine = true;
        for (qsizetype i = 0; i < F.Keys.size(); ++i) {
            const QString &key = F.Keys[i];
            if (key.isEmpty())
                continue;
            // Coordinates are read from the file's bytes; other values are
            // decoded into one buffer that a stored text takes over.
            const QByteArrayView raw = MPValueBytes(F, i);
            // The type keyword may itself begin with "DATA"; such a line holds a type and must not
            // be parsed as coordinates.
            const bool data = obj && key.startsWith(QLatin1StringView("DATA")) && key != TypeKeyword;
            const bool text = obj && !data &&
                              (key == QLatin1StringView("LABEL") || key == QLatin1StringView("STREETDESC") ||
                               key == QLatin1StringView("HOUSENUMBER"));
            // Coordinate and text lines skip this decoding unless a RecMapProc is set, which is
            // handed the value as text.
            if (RecMapProc || !(data || text))
                assignFromAnsi(value, raw.data(), raw.size());
            // A true result means the hook has dealt with the line, and the built-in handling is
            // skipped. For records that are not drawn objects it gets a null object.
            if (RecMapProc && RecMapProc(kind, key, value, obj.get()))
                continue;
            // Lines whose decoding was skipped above are decoded now, so the log shows their text
            // and not a value left from an earlier line.
            auto fault = [&] {
                if (data || text)
                    assignFromAnsi(value, raw.data(), raw.size());
                logFault(FileName, MPLineNumber(F, i), key + u'=' + value);
            };
            int n = 0;
            switch (kind) {
            case mpkCountries:
                if (key.startsWith(QLatin1StringView("COUNTRY"))) {
                    if (!toInt(key.mid(7), n) || !padTo(FCountries, n)) {
                        fault();
                        break;
                    }
                    auto &e = FCountries[std::size_t(n - 1)];
                    // "COUNTRY3=Abc~[0x1d]AB" gives entry 3 the name "Abc" and the abbreviation
                    // "AB". Without a '~' the whole value is the name, and without a ']' after it
                    // the abbreviation stays empty.
                    const qsizetype t = value.indexOf(u'~');
                    e.Name = t < 0 ? value : value.left(t);
                    QString abbr;
                    if (t >= 0) {
                        const qsizetype b = value.indexOf(u']', t);
                        if (b >= 0)
                            abbr = value.mid(b + 1);
                    }
                    e.Rec = {true, n, abbr, FileIdx, F.RecordPos};
                }
                break;
            case mpkRegions:
            case mpkCities: {
                // Regions and cities share one path: an entry line such as "CITY7" stores the
                // name, and a parent line such as "REGIONIDX7" links entry 7 to its region.
                auto &list = kind == mpkRegions ? FRegions : FCities;
                const QString own = kind == mpkRegions ? QStringLiteral("REGION") : QStringLiteral("CITY");
                const QString parent =
                    kind == mpkRegions ? QStringLiteral("COUNTRYIDX") : QStringLiteral("REGIONIDX");
                if (key.startsWith(parent)) {
                    int p = 0;
                    // A parent line does not grow the list, so the entry it refers to must have
                    // been read before it. The parent's own number is stored without looking it
                    // up.
                    if (!toInt(key.mid(parent.size()), n) || !toInt(value, p) || n < 1 ||
                        n > int(list.size()) || !list[std::size_t(n - 1)].Rec.Valid) {
                        fault(); // a reference to an entry not read
                        break;
                    }
                    list[std::size_t(n - 1)].Rec.Parent = p;
                } else if (key.startsWith(own)) {
                    if (!toInt(key.mid(own.size()), n) || !padTo(list, n)) {
                        fault();
                        break;
                    }
                    // A repeated number replaces the whole entry and sets its parent back to 0
                    // until a parent line follows.
                    list[std::size_t(n - 1)] = {value, {true, n, 0, FileIdx, F.RecordPos}};
                }
                break;
            }
            case mpkDistrict:
                if (key == QLatin1StringView(".DISTRICT")) {
                    // Only sets the current district for what follows and adds no entry; a NUM
                    // line also makes room for the entry.
                    if (toInt(value, n))
                        district = n;
                    else
                        fault();
                } else if (key.startsWith(QLatin1StringView("NUM"))) {
                    if (toInt(value, n) && padTo(FDistricts, n))
                        district = n;
                    else
                        fault();
                } else if (key.startsWith(QLatin1StringView("NAME")) || key.startsWith(QLatin1StringView("COLOR"))) {
                    // NAME and COLOR lines belong to the current district, so its entry must
                    // already exist.
                    if (district < 1 || district > DistrictCount()) {
                        fault();
                        break;
                    }
                    if (key.startsWith(QLatin1StringView("NAME")))
                        FDistricts[std::size_t(district - 1)].Name = value;
                    else if (toInt(value, n))
                        FDistricts[std::size_t(district - 1)].Color = TColor(n);
                    else
                        fault();
                }
                break;
            case mpkPolygon:
            case mpkPolyline:
            case mpkPoint: {
                TGIS_OBJECT *o = obj.get();
                bool typed = false;
                if (key == QLatin1StringView("TYPE")) {
                    if (toInt(value, n)) {
                        o->Kind = n;
                        typed = true;
                    } else {
                        fault();
                    }
                } else if (!TypeKeyword.isEmpty() && key == TypeKeyword) {
                    o->Kind = TypeKeywordToKind(TypeKeywords, value);
                    typed = true;
                }
                if (typed) {
                    // The row describes this kind of object. An unknown code falls back to the
                    // default row of the same draw kind, so from here on row and lpDrawSet are
                    // set.
                    row = GetKindInfo(o->DrawKind, o->Kind);
                    if (!row)
                        row = DefaultKindInfo(o->DrawKind);
                    o->lpDrawSet = &row->DrawSet;
                    // The levels of the kind are added to those of the DATA lines, whichever of
                    // them come first in the record.
                    o->Levels += row->Levels;
                    break;
                }
                // A TYPE line that gets here had an unreadable number and is already logged; it
                // must not be tried as another key.
                if (key == QLatin1StringView("TYPE"))
                    break;
                if (key == QLatin1StringView("LABEL")) {
                    o->MyLabel = fromAnsi(raw.data(), raw.size());
                } else if (key == QLatin1StringView("STREETDESC")) {
                    o->StreetDesc = street.text(raw);
                } else if (key == QLatin1StringView("HOUSENUMBER")) {
                    if (kind == mpkPolygon)
                        static_cast<TGIS_POLYGON *>(o)->HouseNumber = fromAnsi(raw.data(), raw.size());
                    else if (kind == mpkPoint)
                        static_cast<TGIS_POINT *>(o)->HouseNumber = fromAnsi(raw.data(), raw.size());
                } else if (key == QLatin1StringView("CITYIDX") || key == QLatin1StringView("DISTRICTNUM") || key == QLatin1StringView("ROADID")) {
                    if (!toInt(value, n)) {
                        fault();
                    } else if (key == QLatin1StringView("CITYIDX")) {
                        o->CityIdx = n;
                    } else if (key == QLatin1StringView("DISTRICTNUM")) {
                        o->DistrictNum = n;
                    } else if (kind == mpkPolyline) {
                        static_cast<TGIS_POLYLINE *>(o)->RoadID = n;
                    }
                } else if (data) {
                    int level = 0;
                    if (!takeDataLine(kind, key, raw, level, pts)) {
                        fault();
                        break;
                    }
                    // A level outside 0 to 7 is not added to the object's levels, but the points
                    // of its line are still used.
                    if (level >= 0 && level <= 7)
                        o->Levels << TMapLevel(level);
                    FBounds.Add(pts);
                    if (kind == mpkPolygon) {
                        auto *p = static_cast<TGIS_POLYGON *>(o);
                        if (firstLine) {
                            p->GeoPoints.assign(pts.begin(), pts.end());
                        } else {
                            // The count is taken before the join changes the size of the outline.
                            // RingJoins gets an entry for each line after the first, so three DATA
                            // lines leave three counts and two joins. SaveObjects needs both to
                            // split the outline into its rings again.
                            countDataLine(p->DataCounts, p->GeoPoints.size(), pts.size());
                            TGeoRingJoin j;
                            JoinGeoOutlines(p->GeoPoints, pts, &j.I, &j.J);
                            p->RingJoins.push_back(j);
                        }
                        firstLine = false;
                    } else if (kind == mpkPolyline) {
                        auto *l = static_cast<TGIS_POLYLINE *>(o);
                        // As with polygons, the count must come before the append, while the size
                        // is still that of the earlier lines.
                        if (!firstLine)
                            countDataLine(l->DataCounts, l->GeoPoints.size(), pts.size());
                        AppendGeoPoints(l->GeoPoints, pts);
                        firstLine = false;
                    } else {
                        // takeDataLine has made sure there is exactly one point. With several DATA
                        // lines the last one counts.
                        static_cast<TGIS_POINT *>(o)->GeoPoint = pts.front();
                    }
                } else if (row && !row->ObjNum_Keyword.isEmpty() && key == row->ObjNum_Keyword) {
                    // The keyword comes from the row, so this line is recognized only after the
                    // record's type line. Negative numbers are refused because a value below 0
                    // means that the object has no number.
                    if (toInt(value, n) && n >= 0)
                        o->ObjNum = n;
                    else
                        fault();
                } else if (row && !row->OwnNum_Keyword.isEmpty() && key == row->OwnNum_Keyword) {
                    if (toInt(value, n) && n >= 0)
                        o->OwnNum = n;
                    else
                        fault();
                }
                break;
            }
            default:
                break;
            }
        }
        if (obj) {
            if (!row) {
                // A record without a type line is drawn as an unknown object.
                row = DefaultKindInfo(obj->DrawKind);
                obj->lpDrawSet = &row->DrawSet;
                obj->Levels += row->Levels;
            }
            // The plain pointer is taken before ownership moves to the map, as obj is null after
            // the move.
            PGIS_OBJECT o = obj.get();
            appendObject(std::move(obj));
            if (o->ObjNum >= 0)
                RegisterControl(o, o->DrawKind == dkPolyline ? ctCommun : ctNode);
            // The totals per kind are kept in the shared kind rows, where WriteStatistics reads
            // them; objects drawn with an unknown row are counted by their code.
            if (IsKnownGISObjKind(row))
                ++row->ObjCount;
            else
                countUnknown(o);
        }
        if (OnProgress) {
            // A file that grows while it is read stops at 100.
            const int percent = int(std::min(100L, std::lround(double(MPFilePos(F)) * 100.0 / double(size))));
            // Reports a multiple of 10 once, and only if a record ends on it after rounding: 4960
            // of 10000 bytes gives 50, while a step from 48 to 52 reports nothing.
            if (percent % 10 == 0 && percent != lastPercent) {
                lastPercent = percent;
                OnProgress(this, std::uint8_t(percent));
            }
        }
    }
    CloseMPFile(F);
    // The largest outlines first, so that small polygons are drawn over them.
    std::vector<std::pair<double, std::unique_ptr<TGIS_POLYGON>>> keyed;
    // The size key is worked out once per polygon rather than in every comparison. The polygons
    // move into this list, and FPolygons holds null pointers until the loop below puts them back.
    keyed.reserve(FPolygons.size());
    for (auto &p : FPolygons) {
        const double k = GeoOutlineSizeKey(p->GeoPoints);
        keyed.emplace_back(k, std::move(p));
    }
    // The sort covers the polygons of the files loaded before as well, so DrawIdx is numbered anew
    // after each file. Being stable, it keeps polygons of equal size in their earlier order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        FPolygons[i] = std::move(keyed[i].second);
        FPolygons[i]->DrawIdx = int(i);
    }
    if (OnProgress)
        OnProgress(this, 100);
    return true;
}

// Closes the current map and loads the files of the list one by one. A file that fails is reported
// and passed over, and the rest still load. Throws if the map has no file name, by which time the
// previous map is already closed.
void TGISMap::LoadMapFromFile()
{
    if (FOpened || !IsEmpty())
        Close();
    if (FFileName.trimmed().isEmpty())
        throw Exception(QStringLiteral("Не указано имя файла карты."));
    FLog.clear();
    FLoadFaults.clear();
    FCtrlLength = FInitCtrlCount;
    // Indexed like FFiles, so a file that was passed over still keeps its place and the offsets
    // stay matched to the FileIdx of the objects.
    TAGeoPoint offsets(FFiles.size());
    bool anyOffset = false;
    auto error = [](const QString &msg) { MessageDlgAtMouse(msg, mtError, {mbOK}, 0); };
    for (int i = 0; i < FilesCount(); ++i) {
        const QString name = GetFileName(i);
        if (name.isEmpty()) {
            const QString msg = QStringLiteral("Файл карты ") + QUOTE + FFiles[std::size_t(i)].Name + QUOTE +
                                QStringLiteral(" не в папке карт!");
            error(msg);
            log(msg);
            continue;
        }
        // A file that cannot be looked at (a share) is loaded all the same:
        // its open tells whether it can be.
        if (!mayBeAFile(name)) {
            const QString msg =
                QStringLiteral("Не найден файл карты ") + QUOTE + name + QUOTE + QStringLiteral("!");
            error(msg);
            log(msg);
            continue;
        }
        log(QStringLiteral("Загружаю файл карты ") + QUOTE + name + QUOTE + QStringLiteral("."));
        QElapsedTimer timer;
        timer.start();
        bool ok = false;
        if (!IsMPFile(name)) {
            error(QStringLiteral("Формат файлов '.") + QFileInfo(name).suffix() +
                  QStringLiteral("' не поддерживается.") + CRLF + QStringLiteral("(файл '") + name +
                  QStringLiteral("')"));
        } else {
            ok = LoadMPFile(name, i);
        }
        if (ok) {
            // Writes the milliseconds as a clock time: 83456 becomes "0:01:23.456".
            log(QStringLiteral("Загружен за ") +
                QTime(0, 0).addMSecs(int(timer.elapsed())).toString(QStringLiteral("h:mm:ss.zzz")));
            offsets[std::size_t(i)] = GISMapCorrect.GetCorrect(name);
            const TGeoPoint &d = offsets[std::size_t(i)];
            anyOffset = anyOffset || d.Lat != 0 || d.Lon != 0 || d.H != 0;
        } else {
            const QString msg =
                QStringLiteral("Ошибка открытия файла ") + QUOTE + name + QUOTE + QStringLiteral("!");
            error(msg);
            log(msg);
        }
    }
    if (FCtrlLength > FRealCtrlCount)
        FCtrlLength = FRealCtrlCount;
    // One of the two runs, once, after the last file; a single file with an offset is enough to
    // choose the correction for the whole map.
    if (anyOffset)
        CorrectCoord(offsets);
    else
        ProjectObjects();
    if (FMakeLog) {
        WriteStatistics();
        flushLog();
    }
    // Bad lines are gathered during the load and shown in one message at its end. At most ten are
    // listed, each cut to 120 characters; with 25 of them the message ends with the total of 25.
    if (!FLoadFaults.empty()) {
        QString msg = QStringLiteral("При загрузке карты пропущены ошибочные строки:");
        for (std::size_t i = 0; i < FLoadFaults.size() && i < 10; ++i)
            msg += CRLF + QUOTE + QFileInfo(FLoadFaults[i].FileName).fileName() + QUOTE +
                   QStringLiteral(", строка %1: ").arg(FLoadFaults[i].Line) + FLoadFaults[i].Text.left(120);
        if (FLoadFaults.size() > 10)
            msg += CRLF + QStringLiteral("... всего %1").arg(FLoadFaults.size());
        MessageDlgAtMouse(msg, mtWarning, {mbOK}, 0);
    }
}

// Appends the object totals to the log: for each draw kind the overall count, the known kinds that
// occur, then the codes that were not recognized. The counters must have been filled by the load,
// and nothing is written to disk here.
void TGISMap::WriteStatistics()
{
    const QString stars(72, u'*');
    // 25 blanks, the 10 letters of the heading and 37 blanks make 72 characters, the width of the
    // star lines.
    FLog << QString() << stars << QString(25, u' ') + QStringLiteral("СТАТИСТИКА") + QString(37, u' ')
         << stars;
    const struct {
        const char *Head;
        TGISObjDrawKind Kind;
        int Count;
    } groups[] = {{"Полигоны: всего ", dkPolygon, PolygonCount()},
                  {"Полилинии: всего ", dkPolyline, PolylineCount()},
                  {"Точки: всего ", dkPoint, PointCount()}};
    bool first = true;
    for (const auto &g : groups) {
        if (!first)
            FLog << QString();
        first = false;
        FLog << QString::fromUtf8(g.Head) + QString::number(g.Count);
        std::vector<std::pair<QString, PGIS_ObjKindInfo>> rows;
        GetGISObjKindList(rows, g.Kind, false, false);
        for (const auto &[name, row] : rows)
            if (row->ObjCount > 0)
                FLog << QString::asprintf("  0x%.4X (%5d)  ", unsigned(row->Kind), row->Kind) +
                            row->Name.leftJustified(50, u'.') + u' ' + QString::number(row->ObjCount);
        // The same index as in countUnknown: the distance of the draw kind from dkPolygon.
        const auto &unknown = FUnknownCodes[g.Kind - dkPolygon];
        if (!unknown.empty()) {
            FLog << QString() << QStringLiteral("Неопознанные коды:");
            for (const auto &[text, count] : unknown)
                FLog << text + QStringLiteral("(%1)").arg(count);
        }
    }
}

// Writes one file back with the current coordinates, labels and object numbers. Records that are
// not objects are copied first, then polygons, polylines and points follow, each built on its old
// record so that its other keys survive. Returns an empty text on success or when there is nothing
// to save, otherwise the error message.
QString TGISMap::SaveObjects(int FileIdx)
{
    const QString name = GetFileName(FileIdx);
    if (IsEmpty() || name.isEmpty() || !IsMPFile(name))
        return {};
    // Read whole first: only the reader says the file is missing, and a file
    // read in part would be written back without the objects it lost.
    QByteArray bytes;
    QString why;
    switch (readFileWhole(name, bytes, &why)) {
    case TReadOutcome::Read:
        break;
    case TReadOutcome::Missing:
        return QStringLiteral("Не найден файл карты <%1>").arg(name);
    case TReadOutcome::Unreadable:
        return QStringLiteral("Ошибка чтения файла ") + QUOTE + name + QUOTE + CRLF + why;
    }
    TMPFile F;
    OpenMPFile(F, name, 1);
    // The bytes just read are handed to the record reader as its input, so the records are read
    // from memory.
    F.Size = bytes.size();
    F.Data = std::move(bytes);
    F.InOpen = true;
    // The early returns are all above this line; one added between here and the restore would
    // leave the wait cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    while (ReadMPRecord(F, false))
        if (F.PartKind != mpkPolygon && F.PartKind != mpkPolyline && F.PartKind != mpkPoint)
            WriteMPRecord(F);
    // The text of the n-th DATA line of an object.
    using TCoords = std::function<QString(int)>;
    auto rewrite = [&](const TGIS_OBJECT *o, const TCoords &coords) {
        // Relies on the position stored at load, so the bytes read above must still have their
        // records where they were then.
        SeekMPFile(F, o->FilePos);
        if (!ReadMPRecord(F, false))
            return;
        // An unknown kind has no row and so no number keyword; its record is written without
        // touching any number line.
        PGIS_ObjKindInfo row = GetKindInfo(o->DrawKind, o->Kind);
        const QString numKey = row ? row->ObjNum_Keyword : QString();
        bool numDone = false;
        int data = 0;
        int level = 0;
        TAGeoPoint pts;
        for (qsizetype i = 0; i < F.Keys.size(); ++i) {
            const QString &k = F.Keys[i];
            // For an object without a number the line keeps the value it had in the file.
            if (o->ObjNum >= 0 && !numKey.isEmpty() && k == numKey) {
                F.Values[i] = QString::number(o->ObjNum);
                numDone = true;
            } else if (k.startsWith(u"DATA")) {
                // A line the reader passed over brought no points: it stays.
                if (takeDataLine(F.PartKind, k, QStringView(F.Values[i]), level, pts))
                    F.Values[i] = coords(data++);
            } else if (k.startsWith(u"LABEL")) {
                F.Values[i] = o->MyLabel;
            }
        }
        // The record had no line for the number, so one is added at its end, and the line count
        // grows with it.
        if (o->ObjNum >= 0 && !numKey.isEmpty() && !numDone) {
            F.Keys << numKey;
            F.Values << QString::number(o->ObjNum);
            ++F.LineCount;
        }
        WriteMPRecord(F);
    };
    for (const auto &p : FPolygons)
        if (p->FileIdx == FileIdx) {
            // Each DATA line gets back its own ring; joined outlines written
            // to every line would be joined again at the next load.
            std::vector<TAGeoPoint> rings;
            // If the outline cannot be split it is kept as a single ring. A DATA line beyond the
            // rings found gets the whole outline.
            if (!SplitGeoOutline(p->GeoPoints, p->DataCounts, p->RingJoins, rings))
                rings.assign(1, p->GeoPoints);
            rewrite(p.get(), [&](int n) {
                const TAGeoPoint &r = n < int(rings.size()) ? rings[std::size_t(n)] : p->GeoPoints;
                return GeoPointsToStr(r, int(r.size()) - 1);
            });
        }
    // Polylines with the default shape, or with no draw settings, are written in the first pass
    // and those with another shape in the second, so the latter come later in the file.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto &p : FPolylines)
            if (p->FileIdx == FileIdx &&
                ((p->lpDrawSet && p->lpDrawSet->Shape != gsDefault) == (pass == 1))) {
                const TGIS_POLYLINE *l = p.get();
                // Compared below with the number of points: if they differ, the counts do not
                // describe the list and it is written whole. A polyline of one DATA line has no
                // counts and also takes that way.
                std::size_t sum = 0;
                for (int c : l->DataCounts)
                    sum += std::size_t(c);
                rewrite(l, [l, sum](int n) {
                    // Each DATA line gets back the points it brought; reading
                    // the lines appends them, so whole lists would double.
                    if (sum != l->GeoPoints.size() || n >= int(l->DataCounts.size()))
                        return GeoPointsToStr(l->GeoPoints, int(l->GeoPoints.size()) - 1);
                    int start = 0;
                    for (int i = 0; i < n; ++i)
                        start += l->DataCounts[std::size_t(i)];
                    TAGeoPoint part;
                    AppendGeoPointsRange(part, l->GeoPoints, start, l->DataCounts[std::size_t(n)]);
                    return GeoPointsToStr(part, int(part.size()) - 1);
                });
            }
    for (const auto &p : FPoints)
        if (p->FileIdx == FileIdx) {
            const QString one = GeoPointToStr(p->GeoPoint);
            rewrite(p.get(), [&](int) { return one; });
        }
    const QFileInfo fi(name);
    // The backup lies beside the map and keeps all but the last suffix: "town.v2.mp" gives
    // "town.v2.~mp". The new contents are in F.Out, so this must come before the file is closed.
    const QString err = ReplaceFileKeepingBackup(
        name, F.Out, fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".~mp")));
    CloseMPFile(F);
    QGuiApplication::restoreOverrideCursor();
    // The file now holds the moved coordinates: its offset is spent, or the
    // next load would move them again.
    if (err.isEmpty()) {
        const TGeoPoint d = GISMapCorrect.GetCorrect(name);
        if (d.Lat != 0 || d.Lon != 0 || d.H != 0)
            GISMapCorrect.PutCorrect(name, TGeoPoint{});
    }
    return err;
}

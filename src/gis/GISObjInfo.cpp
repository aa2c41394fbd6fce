/*
 * Reads a sectioned text file of map object kinds into three tables keyed by code, answers lookups
 * from them and writes chosen rows back into the file. A line passes from the splitter through
 * section tracking to the row parser, and the formatter turns a row back into text the parser
 * accepts. Lookups hand out plain pointers to rows owned by the tables, so loading or freeing the
 * kinds invalidates them. Codes without a row fall back to three default rows that live outside
 * the tables and survive a reload. Saving takes its values from the tables, so they must be loaded
 * and edited first.
 */
#include "gis/GISObjInfo.h"

#include "foundation/VexDialogs.h"
#include "gis/GIS_Utils.h"
#include "platform/core/AnsiText.h"
#include "platform/core/FilePresence.h"
#include "platform/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <limits>

using namespace gistext;

TGISKindTable PolygonKinds, PolylineKinds, PointKinds;
QString TypeKeyword;
std::vector<TGISTypeKeyword> TypeKeywords;

namespace
{

constexpr int PointCodeMask = 0x7FFF;

// Kind -1 cannot clash with a row from the file, because the parser refuses negative codes. The
// level byte 0xFF sets all eight bits.
TGIS_ObjKindInfo makeDefaultRow(TGISObjDrawKind dk, TColor color, int size)
{
    TGIS_ObjKindInfo r;
    r.Kind = -1;
    r.Name = QStringLiteral("<Неизвестный объект>");
    r.DrawKind = dk;
    r.DrawSet = {gsDefault, color, size};
    r.Levels = ByteToMapLevels(0xFF);
    return r;
}

TGIS_ObjKindInfo DefaultPolygon = makeDefaultRow(dkPolygon, 0xC0C0C0, 1);
TGIS_ObjKindInfo DefaultPolyline = makeDefaultRow(dkPolyline, 0x808080, 1);
// Colours keep red in the low byte, so 0x00FFFF is red 255, green 255, blue 0: yellow. Size 8 is
// also what the parser assumes for a point without W.
TGIS_ObjKindInfo DefaultPoint = makeDefaultRow(dkPoint, 0x00FFFF, 8);

enum Section { secNone, secPolygon, secPolyline, secPoint, secSpecTypes };

// Expects text already trimmed and in upper case. A line that is no section header returns the
// current section, so the caller can assign the result directly.
Section sectionOf(const QString &trimmedUpper, Section current)
{
    if (trimmedUpper == u".POLYGON")
        return secPolygon;
    if (trimmedUpper == u".POLYLINE")
        return secPolyline;
    if (trimmedUpper == u".POINT")
        return secPoint;
    if (trimmedUpper == u".SPEC_TYPES")
        return secSpecTypes;
    return current;
}

// Passing secNone as the current section makes any other result mean that the line itself is a
// header.
bool isSectionLine(const QString &trimmedUpper)
{
    return sectionOf(trimmedUpper, secNone) != secNone;
}

// The type name section and the lines before the first header give dkNone, which tells the loader
// that no kind rows are expected there.
TGISObjDrawKind drawKindOf(Section s)
{
    switch (s) {
    case secPolygon:
        return dkPolygon;
    case secPolyline:
        return dkPolyline;
    case secPoint:
        return dkPoint;
    default:
        return dkNone;
    }
}

// Returns null for dkNone, so a caller that has not ruled it out must test the result.
TGISKindTable *tableOf(TGISObjDrawKind dk)
{
    switch (dk) {
    case dkPolygon:
        return &PolygonKinds;
    case dkPolyline:
        return &PolylineKinds;
    case dkPoint:
        return &PointKinds;
    default:
        return nullptr;
    }
}

// Decimal, or hexadecimal with "0x" or "$".
bool toInteger(QString s, int &v)
{
    s = s.trimmed();
    bool ok = false;
    // The base is picked by prefix, so that a plain number with a leading zero stays decimal:
    // "010" is ten, where automatic detection would read it as octal eight. "$1F" and "0x1F" both
    // give 31.
    if (s.startsWith(u'$'))
        v = s.mid(1).toInt(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ||
             s.startsWith(QLatin1String("-0x"), Qt::CaseInsensitive))
        v = s.toInt(&ok, 0);
    else
        v = s.toInt(&ok, 10);
    return ok;
}

// Gives the table key of a code. Point codes lose everything above the low 15 bits, so 0x8005 and
// 0x0005 share one row; polygon and polyline codes are used as they are. Put and the lookups must
// both go through this, or masked rows would not be found.
int storedCode(TGISObjDrawKind dk, int code)
{
    return dk == dkPoint ? (code & PointCodeMask) : code;
}

// The text starts with its own separator so it can be appended straight after the colour.
// gsDefault gives nothing, and the parser ends up with gsDefault when F is absent.
QString shapeOption(TGISObjShape s)
{
    switch (s) {
    case gsSquare:
        return QStringLiteral("; F=SQUARE");
    case gsCircle:
        return QStringLiteral("; F=CIRCLE");
    case gsTriangle:
        return QStringLiteral("; F=TRIANGLE");
    case gsRhombus:
        return QStringLiteral("; F=RHOMBUS");
    case gsBowTie:
        return QStringLiteral("; F=BOW_TIE");
    default:
        return {};
    }
}

} // namespace

// Destroys the rows, so pointers obtained from Find or the kind lists are dead afterwards.
void TGISKindTable::Clear(int InitialLength)
{
    FRows.clear();
    FLength = InitialLength;
}

// Looks up the key as given; masking a point code is the caller's job.
PGIS_ObjKindInfo TGISKindTable::Find(int Code) const
{
    const auto it = FRows.find(Code);
    return it == FRows.end() ? nullptr : it->second.get();
}

// A repeated code replaces the earlier row and destroys it. Only the key is masked: a point row
// 0x8005 is stored under 5 but keeps its own Kind, so it is written back as 0x8005. In a table of
// length 128, code 200 raises the length to 201.
void TGISKindTable::Put(std::unique_ptr<TGIS_ObjKindInfo> Row)
{
    const int code = storedCode(Row->DrawKind, Row->Kind);
    if (code >= FLength) // the far code of a hostile file stays a length, not an overflow
        FLength = code < std::numeric_limits<int>::max() ? code + 1 : code;
    FRows[code] = std::move(Row);
}

QString GISObjKindsFileName()
{
    return QDir::current().filePath(QStringLiteral("GISMap.goi"));
}

bool ParseGISKindRow(const QString &Line, TGISObjDrawKind DrawKind, TGIS_ObjKindInfo &Row)
{
    const qsizetype open = Line.indexOf(u'(');
    if (open < 0)
        return false;
    const qsizetype close = Line.indexOf(u')', open + 1);
    if (close < 0)
        return false;
    // Filled apart from Row, so a malformed line leaves the caller's row untouched.
    TGIS_ObjKindInfo r;
    r.DrawKind = DrawKind;
    // FormatGISKindRow leaves W out for a point of size 8 and a polyline of size 1, so the two
    // places must agree on these numbers.
    r.DrawSet.Size = DrawKind == dkPoint ? 8 : 1;
    // Negative codes are refused, as GetKindInfo answers null for them.
    if (!toInteger(Line.left(open), r.Kind) || r.Kind < 0)
        return false;
    // The upper case makes options match in any case, and it also applies to the keywords of N and
    // OWN. The name is cut from the original line and keeps its case. The first closing bracket
    // ends the options, so a name may contain brackets.
    const QString body = Line.mid(open + 1, close - open - 1).toUpper();
    r.Name = Line.mid(close + 1).trimmed();
    const QStringList parts = body.split(u';');
    const QString color = parts.value(0).trimmed();
    if (color == u"-1,-1,-1") {
        r.DrawSet.Color = -1;
    } else if (color.count(u',') == 2) {
        const QStringList rgb = color.split(u',');
        int c[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            if (!toInteger(rgb[i], c[i]))
                return false;
        // Red goes into the low byte: 255,128,0 becomes 0x0080FF. Each part is cut to eight bits,
        // so 256 becomes 0.
        r.DrawSet.Color = TColor((c[0] & 0xFF) | ((c[1] & 0xFF) << 8) | ((c[2] & 0xFF) << 16));
    } else {
        // A single number is taken as a colour already packed in that byte order. An empty colour
        // fails here, so a row must name one.
        int v = 0;
        if (!toInteger(color, v))
            return false;
        r.DrawSet.Color = TColor(v);
    }
    // Starts at 1 because part 0 is the colour. Unknown options are passed over without an error,
    // and a repeated option takes its last value.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString o = parts[i].trimmed();
        int v = 0;
        if (o.startsWith(u"W=")) {
            if (!toInteger(o.mid(2), v) || v < 0)
                return false;
            r.DrawSet.Size = v;
        } else if (o.startsWith(u"S=")) {
            if (!toInteger(o.mid(2, 15), v))
                return false;
            r.VisScale = v;
        } else if (o.startsWith(u"L=")) {
            if (!toInteger(o.mid(2, 4), v))
                return false;
            r.Levels = ByteToMapLevels(std::uint8_t(v & 0xFF));
        } else if (o.startsWith(u"F=")) {
            // An unknown shape name is not an error; it gives gsDefault.
            const QString f = o.mid(2).trimmed();
            r.DrawSet.Shape = f == u"SQUARE"     ? gsSquare
                              : f == u"CIRCLE"   ? gsCircle
                              : f == u"TRIANGLE" ? gsTriangle
                              : f == u"RHOMBUS"  ? gsRhombus
                              : f == u"BOW_TIE"  ? gsBowTie
                                                 : gsDefault;
        } else if (o.startsWith(u"LBL")) {
            r.ShowLabel = true;
        } else if (o.startsWith(u"N=")) {
            r.ObjNum_Keyword = o.mid(2, 32).trimmed();
        } else if (o.startsWith(u"OWN=")) {
            r.OwnNum_Keyword = o.mid(4, 32).trimmed();
        }
    }
    Row = std::move(r);
    return true;
}

QString FormatGISKindRow(const TGIS_ObjKindInfo &Row)
{
    const bool point = Row.DrawKind == dkPoint;
    // Points get four hexadecimal digits and the others two: kind 10 is "0x000A" as a point and
    // "0x0A" as a polyline. Only the digits are raised to upper case, so the prefix keeps its
    // small x.
    QString s = QStringLiteral("0x") +
                QStringLiteral("%1").arg(Row.Kind, point ? 4 : 2, 16, QLatin1Char('0')).toUpper();
    s += QStringLiteral(" (");
    // -1 stands for the district's colour and is written as the exact text the parser tests for,
    // not split into bytes.
    if (Row.DrawSet.Color == -1) {
        s += QStringLiteral("-1,-1,-1");
    } else {
        const TColor c = ColorToRGB(Row.DrawSet.Color);
        s += QStringLiteral("%1,%2,%3").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
    }
    s += shapeOption(Row.DrawSet.Shape);
    // W is written for a polyline above 1 and for a point other than 8; a polygon's size is not
    // written.
    if ((Row.DrawKind == dkPolyline && Row.DrawSet.Size > 1) || (point && Row.DrawSet.Size != 8))
        s += QStringLiteral("; W=%1").arg(Row.DrawSet.Size);
    if (Row.VisScale > 0)
        s += QStringLiteral("; S=%1").arg(Row.VisScale);
    if (!Row.Levels.empty())
        s += QStringLiteral("; L=%1").arg(MapLevelsToByte(Row.Levels));
    if (Row.ShowLabel)
        s += QStringLiteral("; LBL");
    if (!Row.ObjNum_Keyword.isEmpty())
        s += QStringLiteral("; N=") + Row.ObjNum_Keyword;
    if (!Row.OwnNum_Keyword.isEmpty())
        s += QStringLiteral("; OWN=") + Row.OwnNum_Keyword;
    return s + QStringLiteral(") ") + Row.Name;
}

void FreeGISObjKinds()
{
    PolygonKinds.Clear(0);
    PolylineKinds.Clear(0);
    PointKinds.Clear(0);
    TypeKeyword.clear();
    TypeKeywords.clear();
}

// The lines of a file with their own line ends, so a rewrite can keep them.
static std::vector<QByteArray> splitKeepingEnds(const QByteArray &bytes)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', start);
        // Each piece runs to just past its line feed, and a last line without one runs to the end
        // of the bytes. Joined again, the pieces give the input exactly: "a\r\nb" splits into
        // "a\r\n" and "b".
        const qsizetype end = nl < 0 ? bytes.size() : nl + 1;
        lines.push_back(bytes.mid(start, end - start));
        start = end;
    }
    return lines;
}

static QString lineText(const QByteArray &raw)
{
    QByteArray b = raw;
    while (b.endsWith('\n') || b.endsWith('\r'))
        b.chop(1);
    return fromAnsi(b);
}

bool LoadGISObjKinds(const QString &FileName, std::vector<TGISKindsFault> *Faults)
{
    // Emptied before the read, so a missing or unreadable file leaves no old rows behind.
    FreeGISObjKinds();
    QByteArray bytes;
    const TReadOutcome read = readFileWhole(FileName, bytes);
    if (read != TReadOutcome::Read)
        return read == TReadOutcome::Missing;
    // The starting lengths are a floor for GetGISObjKindCount and create no rows. They are set
    // only after a successful read, so without a file the counts stay 0.
    PolygonKinds.Clear(128);
    PolylineKinds.Clear(128);
    PointKinds.Clear(26136);
    const std::vector<QByteArray> lines = splitKeepingEnds(bytes);
    Section section = secNone;
    int n = 0;
    for (const QByteArray &raw : lines) {
        // Counted before any line is skipped, so fault numbers match the lines of the file, blank
        // ones and comments included.
        ++n;
        const QString line = lineText(raw);
        const QString t = line.trimmed();
        if (t.isEmpty() || line.startsWith(u';'))
            continue;
        const QString u = t.toUpper();
        if (isSectionLine(u)) {
            section = sectionOf(u, section);
            continue;
        }
        bool bad = false;
        // Key and value are cut from the upper-case text, which is why the stored type names are
        // in upper case. The key TYPEKEYWORD sets a global of its own and does not enter the list.
        if (section == secSpecTypes && u.contains(u'=')) {
            const qsizetype eq = u.indexOf(u'=');
            const QString key = u.left(eq).trimmed(), value = u.mid(eq + 1).trimmed();
            if (key == u"TYPEKEYWORD") {
                TypeKeyword = value;
            } else {
                int code = 0;
                if (toInteger(value, code))
                    TypeKeywords.push_back({key, code});
                else
                    bad = true;
            }
        } else if (line.trimmed().toUpper().startsWith(u"0X")) {
            // A row outside the three kind sections is ignored without a fault.
            const TGISObjDrawKind dk = drawKindOf(section);
            if (dk != dkNone) {
                auto row = std::make_unique<TGIS_ObjKindInfo>();
                if (ParseGISKindRow(line.trimmed(), dk, *row))
                    tableOf(dk)->Put(std::move(row));
                else
                    bad = true;
            }
        }
        if (bad && Faults)
            Faults->push_back({FileName, n, line});
    }
    return true;
}

void ReloadGISObjKinds()
{
    std::vector<TGISKindsFault> faults;
    const QString name = GISObjKindsFileName();
    if (!LoadGISObjKinds(name, &faults))
        MessageDlgAtMouse(QStringLiteral("Ошибка открытия файла ") + QUOTE + name + QUOTE +
                              QStringLiteral("!"),
                          mtError, {mbOK}, 0);
    if (faults.empty())
        return;
    QString msg =
        QStringLiteral("В файле ") + QUOTE + name + QUOTE + QStringLiteral(" пропущены ошибочные строки:");
    // Shows at most ten rows, each cut to 120 characters; with 14 faults the box lists ten and
    // then gives the total of 14.
    for (std::size_t i = 0; i < faults.size() && i < 10; ++i)
        msg += CRLF + QStringLiteral("строка %1: ").arg(faults[i].Line) + faults[i].Text.left(120);
    if (faults.size() > 10)
        msg += CRLF + QStringLiteral("... всего %1").arg(faults.size());
    MessageDlgAtMouse(msg, mtWarning, {mbOK}, 0);
}

PGIS_ObjKindInfo DefaultKindInfo(TGISObjDrawKind DrawKind)
{
    switch (DrawKind) {
    case dkPolygon:
        return &DefaultPolygon;
    case dkPolyline:
        return &DefaultPolyline;
    case dkPoint:
        return &DefaultPoint;
    default:
        return nullptr;
    }
}

// Null means a negative code or no such draw kind; an unknown code gives the shared default row
// instead. Use IsKnownGISObjKind to tell a real row from that fallback.
PGIS_ObjKindInfo GetKindInfo(TGISObjDrawKind DrawKind, int Code)
{
    TGISKindTable *t = tableOf(DrawKind);
    if (!t || Code < 0)
        return nullptr;
    if (PGIS_ObjKindInfo r = t->Find(storedCode(DrawKind, Code)))
        return r;
    return DefaultKindInfo(DrawKind);
}

PGIS_ObjKindInfo GetPolygonKindInfo(int Code)
{
    return GetKindInfo(dkPolygon, Code);
}

PGIS_ObjKindInfo GetPolylineKindInfo(int Code)
{
    return GetKindInfo(dkPolyline, Code);
}

PGIS_ObjKindInfo GetPointKindInfo(int Code)
{
    return GetKindInfo(dkPoint, Code);
}

// Compares addresses, not Kind, so a copy of a default row would count as known.
bool IsKnownGISObjKind(const TGIS_ObjKindInfo *Info)
{
    return Info && Info != &DefaultPolygon && Info != &DefaultPolyline && Info != &DefaultPoint;
}

// Returns the table's length, not its number of rows: a loaded polygon table with three rows below
// code 128 still answers 128.
int GetGISObjKindCount(TGISObjDrawKind DrawKind)
{
    TGISKindTable *t = tableOf(DrawKind);
    return t ? t->Length() : 0;
}

void GetGISObjKindList(std::vector<std::pair<QString, PGIS_ObjKindInfo>> &List, TGISObjDrawKind DrawKind,
                       bool Append, bool OnlyWithNum)
{
    if (!Append)
        List.clear();
    TGISKindTable *t = tableOf(DrawKind);
    if (!t)
        return;
    for (const auto &[code, row] : t->Rows())
        if (!OnlyWithNum || !row->ObjNum_Keyword.isEmpty())
            List.emplace_back(row->Name, row.get());
}

// The first match wins when a name is listed twice, and 0x8000 is the answer when nothing matches.
int TypeKeywordToKind(const std::vector<TGISTypeKeyword> &Keywords, const QString &Name)
{
    for (const TGISTypeKeyword &k : Keywords)
        if (k.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return k.Kind;
    return 0x8000;
}

void ResetGISObjCounts()
{
    for (TGISKindTable *t : {&PolygonKinds, &PolylineKinds, &PointKinds})
        for (const auto &[code, row] : t->Rows())
            row->ObjCount = 0;
    // The default rows are counted too, since GetKindInfo hands them out for unknown codes.
    DefaultPolygon.ObjCount = DefaultPolyline.ObjCount = DefaultPoint.ObjCount = 0;
}

QString ReplaceFileKeepingBackup(const QString &Path, const QByteArray &Bytes, const QString &Backup)
{
    // The backup is taken once the new bytes are all on disk, and the file
    // keeps its name until they replace it in one rename.
    QString failed = Path, why;
    // An empty Backup counts as success without a copy. When the backup fails, failed switches to
    // its name, so the error text points at the right file.
    const auto keepBackup = [&] {
        if (Backup.isEmpty() || keepBackupOfFile(Path, Backup, &why) == TBackupOutcome::Kept)
            return true;
        failed = Backup;
        return false;
    };
    if (writeFileWhole(Path, Bytes, &why, keepBackup))
        return {};
    return QStringLiteral("Ошибка записи файла ") + QUOTE + failed + QUOTE + QStringLiteral("\r\n") + why;
}

QString SaveGISObjKindRows(const QString &FileName, const std::vector<int> &PolygonCodes,
                           const std::vector<int> &PolylineCodes, const std::vector<int> &PointCodes)
{
    // Rows are changed in the file as it is: one that cannot be read whole
    // is left alone.
    QByteArray bytes;
    QString why;
    switch (readFileWhole(FileName, bytes, &why)) {
    case TReadOutcome::Read:
        break;
    case TReadOutcome::Missing:
        return QStringLiteral("Ошибка открытия файла ") + QUOTE + FileName + QUOTE;
    case TReadOutcome::Unreadable:
        return QStringLiteral("Ошибка чтения файла ") + QUOTE + FileName + QUOTE + QStringLiteral("\r\n") +
               why;
    }
    const std::vector<QByteArray> lines = splitKeepingEnds(bytes);
    // Compares the code as the file spells it, before masking: a point row 0x8005 is picked by
    // 0x8005 in the list, not by 5.
    auto changed = [&](Section s, int code) {
        const std::vector<int> *list = s == secPolygon    ? &PolygonCodes
                                       : s == secPolyline ? &PolylineCodes
                                       : s == secPoint    ? &PointCodes
                                                          : nullptr;
        return list && std::find(list->begin(), list->end(), code) != list->end();
    };
    QByteArray out;
    Section section = secNone;
    for (const QByteArray &raw : lines) {
        const QString line = lineText(raw);
        const QString u = line.trimmed().toUpper();
        if (isSectionLine(u))
            section = sectionOf(u, section);
        int code = 0;
        // The code is the text up to the first space or bracket, so "0x0A (255,0,0)" and
        // "0x0A(255,0,0)" both give 10.
        if (!line.startsWith(u';') && u.startsWith(u"0X") &&
            toInteger(line.trimmed().section(u' ', 0, 0).section(u'(', 0, 0), code) &&
            changed(section, code)) {
            const TGISObjDrawKind dk = drawKindOf(section);
            // A listed code without a row in the table falls through, and its line is copied
            // unchanged.
            if (PGIS_ObjKindInfo row = tableOf(dk)->Find(storedCode(dk, code))) {
                // The formatted text has no line end, so the old one is carried over: two bytes,
                // one, or none on an unfinished last line.
                QByteArray end = raw.mid(raw.size() - (raw.endsWith("\r\n") ? 2
                                                       : raw.endsWith('\n') ? 1
                                                                            : 0));
                out += toAnsi(FormatGISKindRow(*row)) + end;
                continue;
            }
        }
        out += raw;
    }
    // For "GISMap.goi" the backup is "GISMap.~goi" in the same folder.
    QFileInfo fi(FileName);
    return ReplaceFileKeepingBackup(FileName, out,
                                    fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".~goi")));
}

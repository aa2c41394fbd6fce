#include "gis/MPFile.h"

#include "platform/core/AnsiText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace
{

struct Header {
    const char *Text;
    TFMP_PartKind Kind;
};
constexpr Header ReadHeaders[] = {
    {"[IMG ID]", mpkIMG_ID},     {"[COUNTRIES]", mpkCountries}, {"[REGIONS]", mpkRegions},
    {"[CITIES]", mpkCities},     {"[POLYGON]", mpkPolygon},     {"[RNG80]", mpkPolygon},
    {"[POLYLINE]", mpkPolyline}, {"[RNG40]", mpkPolyline},      {"[POI]", mpkPoint},
    {"[RNG10]", mpkPoint},       {"[RNG20]", mpkPoint},         {"[DISTRICT]", mpkDistrict},
};

void headerOf(TFMP_PartKind k, const char *&head, const char *&end)
{
    switch (k) {
    case mpkIMG_ID:
        head = "[IMG ID]", end = "[END-IMG ID]";
        return;
    case mpkCountries:
        head = "[COUNTRIES]", end = "[END-COUNTRIES]";
        return;
    case mpkRegions:
        head = "[REGIONS]", end = "[END-REGIONS]";
        return;
    case mpkCities:
        head = "[CITIES]", end = "[END-CITIES]";
        return;
    case mpkPolygon:
        head = "[POLYGON]", end = "[END]";
        return;
    case mpkPolyline:
        head = "[POLYLINE]", end = "[END]";
        return;
    case mpkPoint:
        head = "[POI]", end = "[END]";
        return;
    case mpkDistrict:
        head = "[DISTRICT]", end = "[END-DISTRICT]";
        return;
    default:
        head = end = nullptr;
        return;
    }
}

// The next line [Start, End) without its end.
bool nextLine(TMPFile &F, qsizetype &Start, qsizetype &End)
{
    const qsizetype size = F.Data.size();
    if (F.Pos >= size)
        return false;
    const char *d = F.Data.constData();
    Start = F.Pos;
    const void *nl = std::memchr(d + Start, '\n', std::size_t(size - Start));
    End = nl ? static_cast<const char *>(nl) - d : size;
    F.Pos = nl ? End + 1 : size;
    if (End > Start && d[End - 1] == '\r')
        --End;
    return true;
}

// Whether the bytes upper-cased begin with Upper (ASCII capitals): the code
// page has no letter outside ASCII whose capital is an ASCII one.
bool startsUpper(QByteArrayView Bytes, QByteArrayView Upper)
{
    if (Bytes.size() < Upper.size())
        return false;
    for (qsizetype i = 0; i < Upper.size(); ++i) {
        char c = Bytes[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != Upper[i])
            return false;
    }
    return true;
}

QString keyText(TMPFile &F, QByteArrayView Raw)
{
    if (Raw.isEmpty())
        return QString();
    for (const auto &[bytes, text] : F.KeyTexts)
        if (bytes == Raw)
            return text;
    QString k = fromAnsi(Raw.data(), Raw.size()).toUpper();
    if (F.KeyTexts.size() < 64) // a file of ever new keys gets no longer search
        F.KeyTexts.emplace_back(Raw.toByteArray(), k);
    return k;
}

void addValue(TMPFile &F, qsizetype Pos, QByteArrayView Value)
{
    F.Lines.push_back({Pos, Value.data() - F.Data.constData(), Value.size()});
    if (F.OutOpen)
        F.Values << fromAnsi(Value.data(), Value.size());
    ++F.LineCount;
}

void addKeyValue(TMPFile &F, qsizetype Start, qsizetype End)
{
    const char *d = F.Data.constData();
    const QByteArrayView line(d + Start, End - Start);
    const qsizetype eq = line.indexOf('=');
    if (eq >= 0) {
        F.Keys << keyText(F, trimmedAnsi(line.first(eq)));
        addValue(F, Start, trimmedAnsi(line.sliced(eq + 1)));
    } else {
        F.Keys << QString();
        addValue(F, Start, trimmedAnsi(line));
    }
}

void putLine(TMPFile &F, const QString &s)
{
    F.Out += toAnsi(s);
    F.Out += "\r\n";
}

} // namespace

bool IsMPFile(const QString &FileName)
{
    return QFileInfo(FileName).suffix().toUpper() == u"MP";
}

bool OpenMPFile(TMPFile &F, const QString &FileName, int Mode)
{
    F = TMPFile();
    if (Mode == 1) {
        F.OutOpen = true;
        return true;
    }
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    F.Data = f.readAll();
    F.InOpen = true;
    F.OutOpen = Mode == 2;
    return true;
}

void SeekMPFile(TMPFile &F, qsizetype Pos)
{
    F.Pos = std::clamp<qsizetype>(Pos, 0, F.Data.size());
}

int MPLineNumber(const TMPFile &F, qsizetype Pos)
{
    const qsizetype end = std::clamp<qsizetype>(Pos, 0, F.Data.size());
    if (end < F.CountedPos || F.CountedPos > F.Data.size()) {
        F.CountedPos = 0;
        F.CountedLines = 0;
    }
    F.CountedLines +=
        int(std::count(F.Data.constBegin() + F.CountedPos, F.Data.constBegin() + end, '\n'));
    F.CountedPos = end;
    return F.CountedLines + 1;
}

QByteArrayView MPValueBytes(const TMPFile &F, qsizetype I)
{
    if (I < 0 || I >= qsizetype(F.Lines.size()))
        return {};
    const TMPFile::Line &l = F.Lines[std::size_t(I)];
    return QByteArrayView(F.Data.constData() + l.ValuePos, l.ValueSize);
}

// Lines are looked at as bytes: only a record's keys, and its values when
// the file is rewritten, become text.
bool ReadMPRecord(TMPFile &F, bool SkipLoose)
{
    if (!F.InOpen)
        return false;
    F.RecordPos = int(std::min<qsizetype>(F.Pos, INT_MAX));
    F.Keys.clear();
    F.Values.clear();
    F.Lines.clear();
    F.Others.clear();
    F.PartKind = mpkUndefined;
    F.LineCount = 0;
    bool known = false;
    qsizetype start = 0, end = 0;
    while (nextLine(F, start, end)) {
        const QByteArrayView line(F.Data.constData() + start, end - start);
        if (known) {
            if (startsUpper(line, "[END"))
                return true;
            addKeyValue(F, start, end);
            continue;
        }
        // Headers begin with "[", one-line districts with ".": a comment
        // of a file being read is passed over unread.
        const char first = line.isEmpty() ? '\0' : line.front();
        if (first == '[') {
            bool header = false;
            for (const Header &h : ReadHeaders)
                if (line.size() == qsizetype(std::strlen(h.Text)) && startsUpper(line, h.Text)) {
                    F.PartKind = h.Kind;
                    known = header = true;
                    break;
                }
            if (header)
                continue;
        } else if (first == '.' && startsUpper(line, ".DISTRICT_")) {
            F.PartKind = mpkDistrict;
            F.Keys << QStringLiteral(".DISTRICT");
            addValue(F, start, trimmedAnsi(line.sliced(10, std::min<qsizetype>(3, line.size() - 10))));
            F.LineCount = 1;
            return true;
        }
        if (SkipLoose)
            continue;
        if (F.LineCount > 0 || line.contains('[')) {
            addKeyValue(F, start, end);
            if (startsUpper(line, "[END"))
                return true;
            continue;
        }
        F.Others << fromAnsi(line.data(), line.size());
    }
    return false;
}

bool WriteMPRecord(TMPFile &F)
{
    if (!F.OutOpen)
        return false;
    for (const QString &o : std::as_const(F.Others))
        putLine(F, o);
    if (F.PartKind == mpkDistrict && F.LineCount == 1 && F.Keys.value(0) == u".DISTRICT") {
        putLine(F, QStringLiteral(".DISTRICT_") + F.Values.value(0));
        return true;
    }
    const char *head = nullptr, *end = nullptr;
    headerOf(F.PartKind, head, end);
    if (head)
        putLine(F, QLatin1String(head));
    for (qsizetype i = 0; i < F.Keys.size(); ++i)
        putLine(F, F.Keys[i].isEmpty() ? F.Values[i] : F.Keys[i] + u'=' + F.Values[i]);
    if (end)
        putLine(F, QLatin1String(end));
    return true;
}

void CloseMPFile(TMPFile &F)
{
    F = TMPFile();
}

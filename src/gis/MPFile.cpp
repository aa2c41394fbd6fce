#include "gis/MPFile.h"

#include "platform/core/AnsiText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

// The next line without its end, and its start.
bool nextLine(TMPFile &F, QString &line, qsizetype &start)
{
    if (F.Pos >= F.Data.size())
        return false;
    start = F.Pos;
    qsizetype nl = F.Data.indexOf('\n', F.Pos);
    qsizetype end = nl < 0 ? F.Data.size() : nl;
    F.Pos = nl < 0 ? F.Data.size() : nl + 1;
    if (end > start && F.Data[end - 1] == '\r')
        --end;
    line = fromAnsi(F.Data.constData() + start, end - start);
    return true;
}

void addKeyValue(TMPFile &F, const QString &line, qsizetype pos)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq >= 0) {
        F.Keys << line.left(eq).trimmed().toUpper();
        F.Values << line.mid(eq + 1).trimmed();
    } else {
        F.Keys << QString();
        F.Values << line.trimmed();
    }
    F.LinePos.push_back(pos);
    ++F.LineCount;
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

bool ReadMPRecord(TMPFile &F, bool SkipLoose)
{
    if (!F.InOpen)
        return false;
    F.RecordPos = int(std::min<qsizetype>(F.Pos, INT_MAX));
    F.Keys.clear();
    F.Values.clear();
    F.LinePos.clear();
    F.Others.clear();
    F.PartKind = mpkUndefined;
    F.LineCount = 0;
    bool known = false;
    QString line;
    qsizetype start = 0;
    while (nextLine(F, line, start)) {
        if (known) {
            if (line.startsWith(u"[END", Qt::CaseInsensitive))
                return true;
            addKeyValue(F, line, start);
            continue;
        }
        const QString u = line.toUpper();
        bool header = false;
        for (const Header &h : ReadHeaders)
            if (u == QLatin1String(h.Text)) {
                F.PartKind = h.Kind;
                known = header = true;
                break;
            }
        if (header)
            continue;
        if (u.startsWith(u".DISTRICT_")) {
            F.PartKind = mpkDistrict;
            F.Keys << QStringLiteral(".DISTRICT");
            F.Values << line.mid(10, 3).trimmed();
            F.LinePos.push_back(start);
            F.LineCount = 1;
            return true;
        }
        if (SkipLoose)
            continue;
        if (F.LineCount > 0 || line.contains(u'[')) {
            addKeyValue(F, line, start);
            if (u.startsWith(u"[END"))
                return true;
            continue;
        }
        F.Others << line;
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

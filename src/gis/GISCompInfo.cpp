/*
 * Reads two INI tables from the program folder into global containers and answers lookups from
 * them. One table maps a control type and type code to an element class, colours, address prefix
 * and tag; the other gives two codes per district. Each load replaces the earlier contents, so a
 * pointer returned by a finder holds only until the next load. A malformed component row is
 * dropped by itself, and its fault text is kept for the caller.
 */
#include "gis/GISCompInfo.h"

#include "platform/core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

std::map<QString, TCompInfo> GISCompInfo;
QStringList GISCompInfoFaults;
std::vector<TDistrictData> GISDistrictData;

namespace
{

// Falls back to the current folder when no application object exists, because applicationDirPath
// needs one.
QString programFile(const QString &Name)
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(Name);
}

bool toInt(const QString &S, int &Value)
{
    bool ok = false;
    Value = S.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// For example, "N-12=TGISComp;3,5,;AB,750" gives key N-12, class TGISComp, colours 3 and 5,
// Color_MID left at -1, prefix AB and Kind 750.
bool ParseCompInfo(const QString &Line, QString &Key, TCompInfo &Row, QString &Fault)
{
    const int eq = Line.indexOf(QLatin1Char('='));
    Key = (eq < 0 ? Line : Line.left(eq)).trimmed();
    const QString value = eq < 0 ? QString() : Line.mid(eq + 1).trimmed();
    Row = TCompInfo{};
    const int s1 = value.indexOf(QLatin1Char(';'));
    Row.ClassName = (s1 < 0 ? value : value.left(s1)).trimmed();
    const QString rest = s1 < 0 ? QString() : value.mid(s1 + 1);
    const int s2 = rest.indexOf(QLatin1Char(';'));
    const QString colours = (s2 < 0 ? rest : rest.left(s2)).trimmed();
    const QString tail = s2 < 0 ? QString() : rest.mid(s2 + 1).trimmed();
    auto bad = [&](const QString &What) {
        Fault = QStringLiteral("GISComp.ini: неверное число (%1) в строке %2").arg(What, Key);
        return false;
    };
    const QStringList c = colours.split(QLatin1Char(','));
    if (c.size() < 2 || !toInt(c[0], Row.Color_ON))
        return bad(c.value(0).trimmed());
    if (!toInt(c[1], Row.Color_OFF))
        return bad(c[1].trimmed());
    // The third colour is optional. Without the test for blank text, a trailing comma would reject
    // the whole row.
    if (c.size() > 2 && !c[2].trimmed().isEmpty() && !toInt(c[2], Row.Color_MID))
        return bad(c[2].trimmed());
    const int comma = tail.indexOf(QLatin1Char(','));
    Row.TMA_Pref = comma < 0 ? tail : tail.left(comma);
    // A tail without a comma leaves this text empty, so the row is rejected: the number after the
    // prefix is mandatory.
    const QString kind = comma < 0 ? QString() : tail.mid(comma + 1);
    if (!toInt(kind, Row.Kind))
        return bad(kind.trimmed());
    Fault.clear();
    return true;
}

void LoadCompInfo(const QString &FileName)
{
    GISCompInfo.clear();
    GISCompInfoFaults.clear();
    if (!QFileInfo::exists(FileName))
        return;
    TMemIniFile ini(FileName);
    QStringList lines;
    ini.ReadSectionValues(QStringLiteral("COMP_INFO"), lines);
    for (const QString &line : lines) {
        QString key, fault;
        TCompInfo row;
        if (!ParseCompInfo(line, key, row, fault)) {
            GISCompInfoFaults << fault;
            continue;
        }
        // Of rows whose keys differ only in case, the last one read wins. CompInfoKey builds its
        // keys with capital letters, so lookups match this spelling.
        GISCompInfo[key.toUpper()] = row;
    }
}

QString CompInfoFileName()
{
    return programFile(QStringLiteral("GISComp.ini"));
}

QString CompInfoKey(TControlType ControlType, int Kind)
{
    return (ControlType == ctCommun ? QStringLiteral("C-") : QStringLiteral("N-")) + QString::number(Kind);
}

const TCompInfo *FindCompInfo(TControlType ControlType, int Kind)
{
    const auto it = GISCompInfo.find(CompInfoKey(ControlType, Kind));
    return it == GISCompInfo.end() ? nullptr : &it->second;
}

QString MapElementTMA(const QString &Prefix, int ObjNum)
{
    if (ObjNum < 0)
        return {};
    // Prefix "AB" with 42 gives "AB000042", which has the eight characters needed; 1234567 with
    // the same prefix gives nine and so an empty text.
    const QString t = Prefix + QStringLiteral("%1").arg(ObjNum, 6, 10, QLatin1Char('0'));
    return t.size() == MapElementTMALength ? t : QString();
}

QString DistrictDataFileName()
{
    return programFile(QStringLiteral("Districts.ini"));
}

void LoadDistrictData(const QString &FileName, int DistrictCount)
{
    // The table gets its full size before the file is looked for, so without a file valid district
    // numbers still find an entry of zeros. A negative count is taken as 0.
    GISDistrictData.assign(std::size_t(std::max(0, DistrictCount)), TDistrictData{});
    if (!QFileInfo::exists(FileName))
        return;
    TMemIniFile ini(FileName);
    for (int i = 0; i < DistrictCount; ++i) {
        const QString s = QString::number(i + 1);
        GISDistrictData[std::size_t(i)] = {ini.ReadInteger(s, QStringLiteral("Division"), 0),
                                           ini.ReadInteger(s, QStringLiteral("CP"), 0)};
    }
}

const TDistrictData *DistrictDataOf(int DistrictNum)
{
    if (DistrictNum < 1 || DistrictNum > int(GISDistrictData.size()))
        return nullptr;
    return &GISDistrictData[std::size_t(DistrictNum - 1)];
}

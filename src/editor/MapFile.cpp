#include "editor/MapFile.h"

#include "foundation/vexUtils.h"
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <sys/stat.h>

namespace
{

const QString kDateFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

} // namespace

QString MapDateTimeToStr(TDateTime DT)
{
    return DateTimeToQt(DT).toString(kDateFormat);
}

bool MapStrToDateTime(const QString &Text, TDateTime &DT)
{
    QDateTime d = QDateTime::fromString(Text.trimmed(), kDateFormat);
    if (!d.isValid())
        d = QDateTime::fromString(Text.trimmed(), QStringLiteral("d.M.yyyy h:m:s"));
    if (!d.isValid())
        return false;
    DT = DateTimeFromQt(d);
    return true;
}

TDateTime MapNow()
{
    return DateTimeFromQt(QDateTime::currentDateTime());
}

TMapFile::TMapFile(const QString &FileName) : TCustomIniFile(FileName)
{
    LoadValues();
}

TMapFile::~TMapFile() = default;

void TMapFile::Clear()
{
    FSections.clear();
}

TMapFile::TSection *TMapFile::findSection(const QString &Name)
{
    for (TSection &s : FSections)
        if (s.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const TMapFile::TSection *TMapFile::findSection(const QString &Name) const
{
    return const_cast<TMapFile *>(this)->findSection(Name);
}

int TMapFile::findKeyLine(const TSection &S, const QString &Ident)
{
    for (int i = 0; i < S.Lines.size(); ++i) {
        const QString &line = S.Lines[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(Ident, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TMapFile::TSection &TMapFile::AddSection(const QString &Name)
{
    FSections.push_back({Name, {}});
    return FSections.back();
}

QString TMapFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    const TSection *s = findSection(Section);
    if (!s)
        return Default;
    const int i = findKeyLine(*s, Ident);
    if (i < 0)
        return Default;
    const QString &line = s->Lines[i];
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

void TMapFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    TSection *s = findSection(Section);
    if (!s)
        s = &AddSection(Section);
    const QString line = Ident + QLatin1Char('=') + Value;
    const int i = findKeyLine(*s, Ident);
    if (i >= 0)
        s->Lines[i] = line;
    else
        s->Lines.append(line);
}

void TMapFile::ReadSection(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    if (const TSection *s = findSection(Section))
        for (const QString &line : s->Lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            Strings.append(eq >= 0 ? line.left(eq) : line);
        }
}

void TMapFile::ReadSections(QStringList &Strings) const
{
    Strings.clear();
    for (const TSection &s : FSections)
        Strings.append(s.Name);
}

void TMapFile::ReadSectionValues(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    if (const TSection *s = findSection(Section))
        Strings = s->Lines;
}

void TMapFile::ReadSectionsString(const QString &Ident, const QString &Default, QStringList &Strings) const
{
    Strings.clear();
    for (const TSection &s : FSections)
        Strings.append(ReadString(s.Name, Ident, Default));
}

void TMapFile::EraseSection(const QString &Section)
{
    for (auto it = FSections.begin(); it != FSections.end(); ++it)
        if (it->Name.compare(Section, Qt::CaseInsensitive) == 0) {
            FSections.erase(it);
            return;
        }
}

void TMapFile::DeleteKey(const QString &Section, const QString &Ident)
{
    if (TSection *s = findSection(Section)) {
        const int i = findKeyLine(*s, Ident);
        if (i >= 0)
            s->Lines.removeAt(i);
    }
}

QStringList TMapFile::GetStrings() const
{
    QStringList list;
    for (const TSection &s : FSections) {
        list.append(QLatin1Char('[') + s.Name + QLatin1Char(']'));
        list.append(s.Lines);
        list.append(QString());
    }
    return list;
}

void TMapFile::SetStrings(const QStringList &List)
{
    Clear();
    TSection *cur = nullptr;
    for (const QString &line : List) {
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
            cur = &AddSection(line.mid(1, line.size() - 2));
            continue;
        }
        if (cur)
            cur->Lines.append(line);
    }
}

bool TMapFile::UpdateFile()
{
    // Made from a failed read, the catalogue holds only its own entries: they
    // go over the file as it is now, never in its place.
    if (QByteArray fresh; FHold.Reread(FileName(), fresh)) {
        const std::vector<TSection> own = std::move(FSections);
        loadBytes(fresh);
        for (const TSection &s : own) {
            TSection *at = findSection(s.Name);
            if (!at)
                at = &AddSection(s.Name);
            for (const QString &line : s.Lines) {
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                const int i = eq < 0 ? int(at->Lines.indexOf(line)) : findKeyLine(*at, line.left(eq));
                if (i >= 0)
                    at->Lines[i] = line;
                else
                    at->Lines.append(line);
            }
        }
    }
    return FHold.Write(FileName(), ansiLinesBytes(GetStrings()), &FWriteFailure);
}

void TMapFile::LoadValues()
{
    // A catalogue that is there but cannot be read shows no schemes, and its
    // hold keeps it from being written over by what this one holds.
    QByteArray bytes;
    FHold.Read(FileName(), bytes);
    loadBytes(bytes);
}

void TMapFile::loadBytes(const QByteArray &bytes)
{
    Clear();
    // Lines split at CR LF exactly as written; a lone CR or LF also ends one.
    const QString text = fromAnsi(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    SetStrings(lines);
}

void TMapFile::GetMapRec(const QString &Section, TMapRecordType &AMapRec) const
{
    const TMapRecordType def;
    AMapRec.DBFName = Section;
    AMapRec.MnmName = ReadString(Section, QStringLiteral("MnmName"), def.MnmName);
    AMapRec.LongName = ReadString(Section, QStringLiteral("LongName"), def.LongName);
    AMapRec.Color = TColor(ReadInteger(Section, QStringLiteral("Color"), 0));
    AMapRec.Scale = ReadInteger(Section, QStringLiteral("Scale"), def.Scale);
    AMapRec.Width = ReadInteger(Section, QStringLiteral("Width"), def.Width);
    AMapRec.Height = ReadInteger(Section, QStringLiteral("Height"), def.Height);
    if (!MapStrToDateTime(ReadString(Section, QStringLiteral("DateTime"), QString()), AMapRec.DateTime))
        AMapRec.DateTime = MapNow();
    AMapRec.F_Show = ReadBool(Section, QStringLiteral("F_Show"), true);
    AMapRec.MMenu1 = ReadString(Section, QStringLiteral("MMenu1"), QString());
    AMapRec.MMenu2 = ReadString(Section, QStringLiteral("MMenu2"), QString());
}

void TMapFile::SetMapRec(const QString &Section, TMapRecordType &AMapRec)
{
    AMapRec.DateTime = MapNow();
    WriteString(Section, QStringLiteral("MnmName"), AMapRec.MnmName);
    WriteString(Section, QStringLiteral("LongName"), AMapRec.LongName);
    WriteInteger(Section, QStringLiteral("Color"), int(AMapRec.Color));
    WriteInteger(Section, QStringLiteral("Scale"), AMapRec.Scale);
    WriteInteger(Section, QStringLiteral("Width"), AMapRec.Width);
    WriteInteger(Section, QStringLiteral("Height"), AMapRec.Height);
    WriteString(Section, QStringLiteral("DateTime"), MapDateTimeToStr(AMapRec.DateTime));
    WriteBool(Section, QStringLiteral("F_Show"), AMapRec.F_Show);
    WriteString(Section, QStringLiteral("MMenu1"), AMapRec.MMenu1);
    WriteString(Section, QStringLiteral("MMenu2"), AMapRec.MMenu2);
}

bool TMapFile::DeleteFromMap(const QString &Section)
{
    EraseSection(Section);
    return UpdateFile();
}

bool TMapFile::UpdateMapRec(const QString &Section, TMapRecordType &AMapRec)
{
    SetMapRec(Section, AMapRec);
    return UpdateFile();
}

std::shared_ptr<TMapFile> SharedMapFile(const QString &FileName)
{
    static QHash<QString, std::weak_ptr<TMapFile>> files;
    const QFileInfo info(FileName);
    QString dir = info.absoluteDir().canonicalPath();
    if (dir.isEmpty())
        dir = QDir::cleanPath(info.absolutePath());
    const QString key = dir + QLatin1Char('/') + info.fileName();
    if (std::shared_ptr<TMapFile> f = files.value(key).lock())
        return f;
    auto f = std::make_shared<TMapFile>(FileName);
    files.insert(key, f);
    return f;
}

QString SchemeFilePath(const QString &Dir, const QString &Name, const QString &Ext)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String("..") ||
        Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) ||
        Name.contains(QLatin1Char(':')) || Name.contains(QChar(0)))
        return {};
    const QString dir = QDir::cleanPath(QDir(Dir).absolutePath());
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + Name + Ext);
    if (QFileInfo(path).absolutePath() != dir)
        return {};
    return path;
}

bool SchemeFilePresent(const QString &Dir, const QString &Name)
{
    const QString path = SchemeFilePath(Dir, Name, QStringLiteral(".mnm"));
    if (path.isEmpty())
        return false;
    // lstat: the link itself, not where it leads.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return !S_ISDIR(st.st_mode);
    return errno != ENOENT && errno != ENOTDIR;
}

bool SchemeNameTaken(const QString &Dir, const QString &Name)
{
    if (SchemeFilePath(Dir, Name, QStringLiteral(".mnm")).isEmpty())
        return false;
    const QString file = Name + QStringLiteral(".mnm");
    const QStringList present = QDir(Dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &f : present)
        if (f.compare(file, Qt::CaseInsensitive) == 0)
            return true;
    const QString map = QDir(Dir).filePath(QStringLiteral("Map.mmn"));
    if (!QFileInfo::exists(map))
        return false;
    QStringList sections;
    SharedMapFile(map)->ReadSections(sections);
    for (const QString &s : sections)
        if (s.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

#include "editor/MapFile.h"

#include "platform/core/FilePresence.h"

#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"
#include "platform/core/TurnLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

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

namespace
{

// Up to Most digits from At on, then Sep (none at the end); -1 when not so.
int digitsAt(QStringView Text, qsizetype &At, int Most, QChar Sep)
{
    int value = 0, n = 0;
    while (At < Text.size() && Text[At].isDigit() && Text[At].unicode() < 128 && n < Most) {
        value = value * 10 + (Text[At].unicode() - '0');
        ++At;
        ++n;
    }
    if (n == 0 || (Sep.isNull() ? At != Text.size() : At >= Text.size() || Text[At] != Sep))
        return -1;
    ++At;
    return value;
}

// "d.M.yyyy h:m:s" (one or two digits, four for the year) read directly,
// as every record of a catalogue has it: the toolkit's parser costs more
// than the rest of a record's reading.
bool plainDateTime(QStringView Text, TDateTime &DT)
{
    static const QDate epoch(1899, 12, 30);
    qsizetype at = 0;
    const int day = digitsAt(Text, at, 2, QLatin1Char('.'));
    const int month = digitsAt(Text, at, 2, QLatin1Char('.'));
    const qsizetype yearAt = at;
    const int year = digitsAt(Text, at, 4, QLatin1Char(' '));
    if (at - yearAt != 5)
        return false;
    const int hour = digitsAt(Text, at, 2, QLatin1Char(':'));
    const int minute = digitsAt(Text, at, 2, QLatin1Char(':'));
    const int second = digitsAt(Text, at, 2, QChar());
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (day < 0 || month < 0 || year < 0 || hour < 0 || minute < 0 || second < 0 || !date.isValid() ||
        !time.isValid())
        return false;
    // As DateTimeFromQt counts a local date and time.
    const double days = double(epoch.daysTo(date));
    const double frac = time.msecsSinceStartOfDay() / 86400000.0;
    DT = days >= 0 ? days + frac : days - frac;
    return true;
}

} // namespace

bool MapStrToDateTime(const QString &Text, TDateTime &DT)
{
    if (plainDateTime(QStringView(Text).trimmed(), DT))
        return true;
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
    for (const TSection &sec : FSections)
        FTouched.insert(sec.Name.toCaseFolded());
    FSections.clear();
    sectionsChanged();
}

TMapFile::TSection *TMapFile::findSection(const QString &Name)
{
    return const_cast<TSection *>(std::as_const(*this).findSection(Name));
}

const TMapFile::TSection *TMapFile::findSection(const QString &Name) const
{
    // Looked up by name through an index made again after the sections
    // change, so reading every record of the catalogue stays linear; the
    // last name found is kept as spelt, since a record's keys are read one
    // after another.
    if (FIndexed && FLastFound >= 0 && Name == FLastName)
        return &FSections[std::size_t(FLastFound)];
    if (!FIndexed) {
        FIndex.clear();
        FIndex.reserve(qsizetype(FSections.size()));
        for (std::size_t i = 0; i < FSections.size(); ++i)
            if (QString key = FSections[i].Name.toCaseFolded(); !FIndex.contains(key))
                FIndex.insert(key, i); // the first of equal names
        FIndexed = true;
    }
    const auto it = FIndex.constFind(Name.toCaseFolded());
    if (it == FIndex.cend())
        return nullptr;
    FLastName = Name;
    FLastFound = qsizetype(*it);
    return &FSections[*it];
}

void TMapFile::sectionsChanged()
{
    FIndexed = false;
    FLastFound = -1;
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
    if (QString key = Name.toCaseFolded(); FIndexed && !FIndex.contains(key))
        FIndex.insert(key, FSections.size() - 1);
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
    FTouched.insert(Section.toCaseFolded());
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
    FTouched.insert(Section.toCaseFolded());
    for (auto it = FSections.begin(); it != FSections.end(); ++it)
        if (it->Name.compare(Section, Qt::CaseInsensitive) == 0) {
            FSections.erase(it);
            sectionsChanged();
            return;
        }
}

void TMapFile::DeleteKey(const QString &Section, const QString &Ident)
{
    FTouched.insert(Section.toCaseFolded());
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
    FSections = sectionsOf(List);
    sectionsChanged();
}

TMapFile::TSections TMapFile::sectionsOf(const QStringList &List)
{
    TSections sections;
    for (const QString &line : List) {
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
            sections.push_back({line.mid(1, line.size() - 2), {}});
            continue;
        }
        if (!sections.empty())
            sections.back().Lines.append(line);
    }
    return sections;
}

TMapFile::TSections TMapFile::sectionsOf(const QByteArray &Bytes, TFileEnd *End)
{
    // Lines split at CR LF exactly as written; a lone CR or LF also ends one.
    // A catalogue saved in UTF-8 elsewhere reads as what it is.
    const QString text = fileText(Bytes);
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
    const bool cutInLine = start < text.size();
    if (cutInLine)
        lines.append(text.mid(start));
    if (End)
        // A writer ends every section with an empty line.
        *End = cutInLine                                     ? TFileEnd::CutInLine
               : !lines.isEmpty() && !lines.last().isEmpty() ? TFileEnd::CutInSection
                                                             : TFileEnd::Whole;
    return sectionsOf(lines);
}

bool TMapFile::UpdateFile()
{
    // The writers of every machine take turns from the read to the rename:
    // none lays its changes over a file another one is replacing.
    TTurnLock turn(FileName());
    if (!turn.Take(&FWriteFailure))
        return false;
    // A write that fails leaves the catalogue as it was before it: what a
    // caller puts back after it then stays this catalogue's own change.
    TSections sections = FSections, base = FBase;
    const QByteArray baseBytes = FBaseBytes;
    const QString damage = FDamage;
    const bool damagedFile = FDamagedFile;
    const bool changed = takeFile();
    QByteArray bytes;
    bool written = fileBytes(bytes);
    written = written && FHold.Write(FileName(), bytes, &FWriteFailure, [&] {
        if (!turn.Held()) {
            FWriteFailure =
                QStringLiteral("Очередь записи файла \"%1\" перешла к другой программе: файл не записан.")
                    .arg(QDir::toNativeSeparators(FileName()));
            return false;
        }
        return !FDamagedFile || keepDamagedFile();
    });
    // A lock left behind makes other writers wait: said with the write's outcome.
    QString notReleased;
    const bool released = turn.Release(&notReleased);
    if (!written) {
        FSections = std::move(sections);
        sectionsChanged();
        FBase = std::move(base);
        FBaseBytes = baseBytes;
        FDamage = damage; // what this write found, the next one finds again
        FDamagedFile = damagedFile;
        if (!released)
            FWriteFailure += QStringLiteral("\r\n") + notReleased;
        return false;
    }
    FBase = FSections;
    FBaseBytes = bytes;
    FDamagedFile = false;
    FTouched.clear();
    if (changed)
        tellWatchers();
    tellDamage();
    if (!released)
        MessageDlgAtMouse(notReleased, mtWarning, mbOK, 0);
    return true;
}

bool TMapFile::Refresh()
{
    const bool changed = takeFile();
    if (changed)
        tellWatchers();
    tellDamage();
    return changed;
}

bool TMapFile::takeFile()
{
    // A file that is gone has no entries to keep: this catalogue's are
    // written whole again. One that cannot be read is left to the hold,
    // which refuses the write.
    QByteArray fresh;
    if (FHold.Read(FileName(), fresh) != TReadOutcome::Read || fresh == FBaseBytes)
        return false;
    TFileEnd end = TFileEnd::Whole;
    TSections theirs = sectionsOf(fresh, &end);
    // A file no writer leaves (emptied, or cut short) is damage, not
    // another program's deletions.
    TSections now;
    if (end == TFileEnd::Whole && !(theirs.empty() && !FBase.empty())) {
        now = merged(FBase, theirs, FSections, FTouched);
        FBase = std::move(theirs);
        FDamagedFile = false;
    } else {
        noteDamage(end, theirs, true);
        now = keptWhole(FBase, theirs, FSections, FTouched);
        // The base stays the file as last read or written whole.
    }
    FBaseBytes = fresh;
    if (now == FSections)
        return false;
    FSections = std::move(now);
    sectionsChanged();
    return true;
}

void TMapFile::noteDamage(TFileEnd End, TSections &Sections, bool Merging)
{
    QString what = QStringLiteral("файл пуст");
    if (End == TFileEnd::CutInLine)
        what = QStringLiteral("файл обрывается посреди строки");
    else if (End == TFileEnd::CutInSection)
        what = QStringLiteral("файл обрывается внутри раздела");
    if (End != TFileEnd::Whole && !Sections.empty())
        Sections.pop_back(); // the section the cut went through
    QString text = QStringLiteral("Каталог схем \"%1\" поврежден (%2).\n")
                       .arg(QDir::toNativeSeparators(FileName()), what) +
                   (Merging ? QStringLiteral("Схемы, которых в нем нет, не считаются удаленными: каталог "
                                             "записывается целиком.")
                            : QStringLiteral("Из него взяты только целые записи схем."));
    // What a cut file still holds past its last whole entry is only there:
    // its bytes are kept for recovery by hand.
    FDamagedFile = End != TFileEnd::Whole;
    if (FDamagedFile)
        text += QStringLiteral("\nПоврежденный файл будет сохранен как \"%1\" перед записью каталога.")
                    .arg(QDir::toNativeSeparators(BackupFileName(FileName())));
    FDamage = text;
}

bool TMapFile::keepDamagedFile()
{
    const QString aside = BackupFileName(FileName());
    QString why;
    if (keepBackupOfFile(FileName(), aside, &why) == TBackupOutcome::Kept)
        return true;
    FWriteFailure =
        QStringLiteral("Не удалось сохранить поврежденный каталог схем как \"%1\" (%2): каталог не записан.")
            .arg(QDir::toNativeSeparators(aside), why);
    return false;
}

bool TMapFile::fileBytes(QByteArray &Bytes)
{
    // The catalogue's own encoding: a letter it has no byte for is refused,
    // never written as "?".
    Bytes.clear();
    bool whole = true;
    for (const QString &line : GetStrings()) {
        whole = appendAnsi(Bytes, line) && whole;
        Bytes += "\r\n";
    }
    if (whole)
        return true;
    QStringList odd;
    for (const TSection &s : FSections) {
        const QString chars =
            ansiUnrepresentable(s.Name + QLatin1Char('\n') + s.Lines.join(QLatin1Char('\n')));
        if (chars.isEmpty())
            continue;
        const int caption = findKeyLine(s, QStringLiteral("LongName"));
        odd << QStringLiteral("\"%1\" (%2): %3")
                   .arg(caption < 0 ? s.Name : s.Lines[caption].mid(s.Lines[caption].indexOf(u'=') + 1),
                        s.Name, chars);
    }
    FWriteFailure = QStringLiteral("В записях каталога есть знаки, которых нет в его кодировке Windows-1251, "
                                   "каталог не записан:\n") +
                    odd.join(QLatin1Char('\n'));
    return false;
}

void TMapFile::tellDamage()
{
    if (FDamage.isEmpty())
        return;
    const QString text = std::exchange(FDamage, QString());
    MessageDlgAtMouse(text, mtWarning, mbOK, 0);
}

TMapFile::TSections TMapFile::keptWhole(const TSections &Base, const TSections &Theirs, TSections Ours,
                                        const QSet<QString> &Touched)
{
    // Every entry here stays as it is; a whole entry of the file that this
    // catalogue lacks and has not deleted comes after them.
    QSet<QString> skip;
    for (const TSection &s : Ours)
        skip.insert(s.Name.toCaseFolded());
    for (const TSection &s : Base)
        skip.insert(s.Name.toCaseFolded());
    skip.unite(Touched);
    for (const TSection &their : Theirs)
        if (const QString name = their.Name.toCaseFolded(); !skip.contains(name)) {
            skip.insert(name);
            Ours.push_back(their);
        }
    return Ours;
}

namespace
{
// Each name (case folded) with the places it has in a list, in order: the
// merge looks names up by hash, so its cost stays linear in the entries.
QHash<QString, std::vector<std::size_t>> placesOf(const std::vector<QString> &Names)
{
    QHash<QString, std::vector<std::size_t>> at;
    at.reserve(qsizetype(Names.size()));
    for (std::size_t i = 0; i < Names.size(); ++i)
        at[Names[i]].push_back(i);
    return at;
}
} // namespace

std::vector<QString> TMapFile::foldedNames(const TSections &List)
{
    std::vector<QString> names;
    names.reserve(List.size());
    for (const TSection &s : List)
        names.push_back(s.Name.toCaseFolded());
    return names;
}

TMapFile::TSections TMapFile::merged(const TSections &Base, TSections Theirs, const TSections &Ours,
                                     const QSet<QString> &Touched)
{
    const std::vector<QString> baseNames = foldedNames(Base), ourNames = foldedNames(Ours);
    const auto baseAt = placesOf(baseNames), oursAt = placesOf(ourNames);
    TSections result;
    result.reserve(Theirs.size() + Ours.size());
    {
        // Deleted here: an entry the file had, not one another program added.
        QHash<QString, qsizetype> deleted;
        for (const QString &name : baseNames)
            if (!oursAt.contains(name))
                ++deleted[name];
        for (TSection &their : Theirs) {
            const auto d = deleted.find(their.Name.toCaseFolded());
            if (d != deleted.end() && *d > 0)
                --*d;
            else
                result.push_back(std::move(their));
        }
    }
    QHash<QString, std::size_t> resultAt;
    for (std::size_t i = result.size(); i-- > 0;)
        resultAt.insert(result[i].Name.toCaseFolded(), i);
    for (std::size_t i = 0; i < Ours.size(); ++i) {
        const TSection &own = Ours[i];
        const QString &name = ourNames[i];
        if (oursAt.find(name)->front() != i)
            continue; // a later section of the same name is never read
        // Written here, even with what it held: a save of the same record.
        const auto b = baseAt.find(name);
        const TSection *was = b == baseAt.end() ? nullptr : &Base[b->front()];
        if (was && was->Lines == own.Lines && !Touched.contains(name))
            continue;
        if (const auto r = resultAt.find(name); r != resultAt.end())
            overlay(result[*r], own, was);
        else {
            resultAt.insert(name, result.size());
            result.push_back(own);
        }
    }
    // An order made here (the sort) stays; entries from elsewhere follow.
    QStringList baseOrder, ownOrder;
    for (const QString &name : baseNames)
        if (oursAt.contains(name))
            baseOrder << name;
    for (const QString &name : ourNames)
        if (baseAt.contains(name))
            ownOrder << name;
    if (baseOrder == ownOrder)
        return result;
    auto places = placesOf(foldedNames(result));
    QHash<QString, std::size_t> used;
    TSections ordered;
    ordered.reserve(result.size());
    std::vector<bool> taken(result.size(), false);
    for (const QString &name : ourNames) {
        const auto p = places.find(name);
        if (p == places.end())
            continue;
        std::size_t &next = used[name];
        if (next < p->size()) {
            const std::size_t at = (*p)[next++];
            taken[at] = true;
            ordered.push_back(std::move(result[at]));
        }
    }
    for (std::size_t i = 0; i < result.size(); ++i)
        if (!taken[i])
            ordered.push_back(std::move(result[i]));
    return ordered;
}

void TMapFile::overlay(TSection &Their, const TSection &Own, const TSection *Was)
{
    // The entry as it is here wins: each of its lines goes over the file's
    // line of that key, a key deleted here goes; only a key this catalogue
    // never had stays as the file has it.
    const QStringList none;
    const QStringList &was = Was ? Was->Lines : none;
    for (const QString &line : Own.Lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const int i = eq < 0 ? int(Their.Lines.indexOf(line)) : findKeyLine(Their, line.left(eq));
        if (i >= 0)
            Their.Lines[i] = line;
        else
            Their.Lines.append(line);
    }
    for (const QString &line : was) {
        if (Own.Lines.contains(line))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            Their.Lines.removeOne(line);
        else if (findKeyLine(Own, line.left(eq)) < 0)
            if (const int i = findKeyLine(Their, line.left(eq)); i >= 0)
                Their.Lines.removeAt(i);
    }
}

int TMapFile::Watch(std::function<void()> Changed)
{
    FWatchers.emplace_back(++FLastWatch, std::move(Changed));
    return FLastWatch;
}

void TMapFile::Unwatch(int Id)
{
    std::erase_if(FWatchers, [Id](const auto &w) { return w.first == Id; });
}

void TMapFile::tellWatchers()
{
    // A watcher may come or go while they are told.
    const auto watchers = FWatchers;
    for (const auto &w : watchers)
        if (std::any_of(FWatchers.begin(), FWatchers.end(),
                        [&w](const auto &x) { return x.first == w.first; }))
            w.second();
}

void TMapFile::LoadValues()
{
    // A catalogue that is there but cannot be read shows no schemes, and its
    // hold keeps it from being written over by what this one holds.
    QByteArray bytes;
    FHold.Read(FileName(), bytes);
    TFileEnd end = TFileEnd::Whole;
    FSections = sectionsOf(bytes, &end);
    // A file cut short before this first read is damage as at every later
    // one: said once, the cut section no entry, its bytes kept aside.
    FDamage.clear();
    FDamagedFile = false;
    if (end != TFileEnd::Whole)
        noteDamage(end, FSections, false);
    sectionsChanged();
    FBase = FSections;
    FBaseBytes = bytes;
    FTouched.clear();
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
    if (!mayBeThere(map))
        return false;
    QStringList sections;
    SharedMapFile(map)->ReadSections(sections);
    for (const QString &s : sections)
        if (s.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

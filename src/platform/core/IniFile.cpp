/*
 * Keeps ini text in memory as ordered sections and entries, with typed reads and writes built on
 * the virtual string calls. Loading parses the file's lines; saving rebuilds them and writes the
 * whole file through the same hold that read it, so a failed read is known when the write comes.
 * The write-through class compares the file's time and size with its stamp before section and key
 * calls and reloads on a difference. After a change it writes only if the modified flag is set,
 * then stamps anew.
 */
#include "platform/core/IniFile.h"

#include "platform/core/AnsiText.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace
{

// Qt's case-insensitive compare does not depend on the locale, so the same names match on every
// system.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool parseInteger(const QString &text, int &value)
{
    QString t = text.trimmed();
    bool negative = false;
    // The sign comes off before the prefix is looked at, so "-$10" is read as -16.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (!t.isEmpty() && t.at(0).isDigit())
        v = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    if (negative)
        v = -v;
    // Accepts signed and unsigned 32-bit values alike. One above the int range keeps its bits:
    // "$FFFFFFFF" is 4294967295 here and is returned as -1.
    if (v < INT32_MIN || v > UINT32_MAX)
        return false;
    value = int(quint32(v));
    return true;
}

} // namespace
QString normalizePath(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// ---------------------------------------------------------------- TCustomIniFile

TCustomIniFile::TCustomIniFile(const QString &fileName) : FFileName(fileName) {}

TCustomIniFile::~TCustomIniFile() = default;

int TCustomIniFile::ReadInteger(const QString &section, const QString &ident, int def) const
{
    // A missing key is read as an empty text, which parseInteger rejects, so missing and malformed
    // values both end in def.
    int v = def;
    return parseInteger(ReadString(section, ident, QString()), v) ? v : def;
}

void TCustomIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString &section, const QString &ident, bool def) const
{
    // Any number but 0 counts as true; a word such as "yes" is no number and gives def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString &section, const QString &ident, double def) const
{
    const QString s = ReadString(section, ident, QString()).trimmed();
    bool ok = false;
    const double v = s.toDouble(&ok); // QString::toDouble is locale-independent, "."
    return ok ? v : def;
}

void TCustomIniFile::WriteFloat(const QString &section, const QString &ident, double value)
{
    WriteString(section, ident, QString::number(value, 'g', 15).toUpper());
}

bool TCustomIniFile::SectionExists(const QString &section) const
{
    // Asks through the virtual list call, so a class that refreshes before reading answers from
    // the current file here too.
    QStringList sections;
    ReadSections(sections);
    for (const QString &s : sections)
        if (sameName(s, section))
            return true;
    return false;
}

bool TCustomIniFile::ValueExists(const QString &section, const QString &ident) const
{
    QStringList keys;
    ReadSection(section, keys);
    for (const QString &k : keys)
        if (sameName(k, ident))
            return true;
    return false;
}

// ---------------------------------------------------------------- TMemIniFile

TMemIniFile::TMemIniFile(const QString &fileName) : TCustomIniFile(fileName)
{
    reload();
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::reload()
{
    FSections.clear();
    FPreamble.clear();
    // Read as empty; the hold keeps such a file from being replaced.
    QByteArray bytes;
    // Without a file name nothing is read and the object starts out empty.
    if (!FileName().isEmpty()) {
        FHold.Read(FileName(), bytes);
        SetStrings(ansiLines(bytes));
    }
    // Cleared last, because SetStrings marks the content as modified and a fresh load has nothing
    // to save.
    FModified = false;
}

TMemIniFile::Section *TMemIniFile::findSection(const QString &name)
{
    // The pointer leads into the vector: adding or erasing a section makes it invalid, so it must
    // be looked up again after that.
    for (auto &s : FSections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const TMemIniFile::Section *TMemIniFile::findSection(const QString &name) const
{
    // The cast is sound because the other overload only searches and changes nothing.
    return const_cast<TMemIniFile *>(this)->findSection(name);
}

const TMemIniFile::Entry *TMemIniFile::findEntry(const Section &s, const QString &key)
{
    // Comment entries have an empty key and are passed over, so a search for an empty key cannot
    // return one.
    for (const auto &e : s.entries)
        if (!e.comment && sameName(e.key, key))
            return &e;
    return nullptr;
}

QString TMemIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    const Section *s = findSection(section);
    if (!s)
        return def;
    const Entry *e = findEntry(*s, ident);
    if (!e)
        return def;
    // Windows drops one pair of quotes around a value (a quoted path).
    const QString &v = e->value;
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

void TMemIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    Section *s = findSection(section);
    // A new section has no entries, so the loop below finds nothing and the key is appended, which
    // also sets the modified flag.
    if (!s) {
        FSections.push_back(Section{section.trimmed(), {}});
        s = &FSections.back();
    }
    for (auto &e : s->entries) {
        if (!e.comment && sameName(e.key, ident)) {
            // Writing the value already stored leaves the flag as it was, so a write-through
            // object does not touch the disk for it.
            if (e.value != value) {
                e.value = value;
                FModified = true;
            }
            return;
        }
    }
    s->entries.push_back(Entry{ident.trimmed(), value, false});
    FModified = true;
}

void TMemIniFile::ReadSection(const QString &section, QStringList &idents) const
{
    idents.clear();
    if (const Section *s = findSection(section))
        for (const auto &e : s->entries)
            if (!e.comment)
                idents << e.key;
}

void TMemIniFile::ReadSections(QStringList &sections) const
{
    sections.clear();
    for (const auto &s : FSections)
        sections << s.name;
}

void TMemIniFile::ReadSectionValues(const QString &section, QStringList &values) const
{
    values.clear();
    // Values are listed as stored, with the enclosing quotes that ReadString would drop.
    if (const Section *s = findSection(section))
        for (const auto &e : s->entries)
            if (!e.comment)
                values << e.key + QLatin1Char('=') + e.value;
}

void TMemIniFile::EraseSection(const QString &section)
{
    for (auto it = FSections.begin(); it != FSections.end(); ++it) {
        if (sameName(it->name, section)) {
            // Comments inside the section go with it. The erase invalidates the iterator, so the
            // loop must end here.
            FSections.erase(it);
            FModified = true;
            return;
        }
    }
}

void TMemIniFile::DeleteKey(const QString &section, const QString &ident)
{
    Section *s = findSection(section);
    if (!s)
        return;
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (!it->comment && sameName(it->key, ident)) {
            s->entries.erase(it);
            FModified = true;
            return;
        }
    }
}

bool TMemIniFile::UpdateFile()
{
    // Made from a failed read, this object holds only the keys written to it
    // since: they go over the file as it is now, never in its place.
    if (QByteArray fresh; FHold.Reread(FileName(), fresh)) {
        // Moved out first, since SetStrings empties FSections before it parses the fresh lines.
        const std::vector<Section> own = std::move(FSections);
        SetStrings(ansiLines(fresh));
        // With A=1 and B=2 in the fresh file and B=3 held here, the result is A=1 and B=3.
        // Comments held here are not carried over.
        for (const Section &s : own)
            for (const Entry &e : s.entries)
                if (!e.comment)
                    WriteString(s.name, e.key, e.value);
    }
    if (!FHold.Write(FileName(), ansiLinesBytes(GetStrings()))) {
        // The callers have no box of their own for it.
        FHold.TellRefused(FileName());
        return false;
    }
    // Reached only after a good write; after a failed one the changes still count as unsaved.
    FModified = false;
    return true;
}

void TMemIniFile::Clear()
{
    // Only memory is emptied; the file keeps its content until UpdateFile runs.
    FPreamble.clear();
    FSections.clear();
    FModified = true;
}

QStringList TMemIniFile::GetStrings() const
{
    QStringList lines = FPreamble;
    for (const auto &s : FSections) {
        lines << QLatin1Char('[') + s.name + QLatin1Char(']');
        // A comment goes out as its raw line, while a key is rebuilt without spaces around the
        // sign: "a = 1" is saved as "a=1".
        for (const auto &e : s.entries)
            lines << (e.comment ? e.value : e.key + QLatin1Char('=') + e.value);
        // One blank line closes each section. SetStrings skips blank lines inside sections, so
        // they do not pile up over repeated saves.
        lines << QString();
    }
    return lines;
}

void TMemIniFile::SetStrings(const QStringList &lines)
{
    FPreamble.clear();
    FSections.clear();
    // Points into FSections and is set again after each push_back, which may move the elements.
    Section *current = nullptr;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (!current && !(line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))) {
            FPreamble << raw; // a header comment belongs to no key but stays in the file
            continue;
        }
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A header seen before continues its earlier section, so keys from both places end up
            // in one list.
            current = findSection(name);
            if (!current) {
                FSections.push_back(Section{name, {}});
                current = &FSections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Tested before the split, so "; a=b" stays a comment and does not become a key.
        if (line.startsWith(QLatin1Char(';')) || eq < 0) {
            current->entries.push_back(Entry{QString(), raw, true});
            continue;
        }
        // Split at the first sign only: "a=b=c" gives the key "a" and the value "b=c".
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (findEntry(*current, key))
            continue; // the first of duplicate keys wins, as on Windows
        current->entries.push_back(Entry{key, value, false});
    }
    FModified = true;
}

// ---------------------------------------------------------------- TIniFile

TIniFile::TIniFile(const QString &fileName) : TMemIniFile(fileName)
{
    stamp();
}

namespace
{

// What a look tells of the file: its time and size, or that there is no
// such file; none when the look fails, and the file then counts as changed.
std::optional<std::pair<qint64, qint64>> lookAt(const QString &fileName)
{
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0)
        return std::pair<qint64, qint64>(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                         qint64(st.st_size));
    // No real file has the size -1, so a missing file differs from an empty one, yet equals itself
    // and causes no reload at each call.
    if (errno == ENOENT || errno == ENOTDIR)
        return std::pair<qint64, qint64>(0, -1);
    return std::nullopt;
}

} // namespace

void TIniFile::stamp() const
{
    FStamp = lookAt(FileName());
}

void TIniFile::writeThrough()
{
    if (!Modified())
        return;
    if (!UpdateFile()) {
        // The cache must not answer a value the file does not hold.
        reload();
        // Stamped before the throw, so that later reads compare with the state just reloaded.
        stamp();
        throw EIniFileException(QStringLiteral("Unable to write to ") + FileName());
    }
    // The write changed the file's time; without a new stamp the next refresh would take it for
    // another writer's.
    stamp();
}

void TIniFile::refresh() const
{
    // A file that could not be read, or looked at, is read again: the read
    // decides what it holds.
    const auto now = lookAt(FileName());
    if (Unreadable() || !now || !FStamp || *now != *FStamp) {
        const_cast<TIniFile *>(this)->reload();
        // The look taken before the read is kept: a change made while reading then differs from
        // the stamp and is picked up by the next call.
        FStamp = now;
    }
}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    refresh();
    return TMemIniFile::ReadString(section, ident, def);
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    // The whole file is written back, so another writer's changes must be loaded first or this
    // write would undo them.
    refresh();
    TMemIniFile::WriteString(section, ident, value);
    writeThrough();
}

void TIniFile::ReadSection(const QString &section, QStringList &idents) const
{
    refresh();
    TMemIniFile::ReadSection(section, idents);
}

void TIniFile::ReadSections(QStringList &sections) const
{
    refresh();
    TMemIniFile::ReadSections(sections);
}

void TIniFile::ReadSectionValues(const QString &section, QStringList &values) const
{
    refresh();
    TMemIniFile::ReadSectionValues(section, values);
}

void TIniFile::EraseSection(const QString &section)
{
    refresh();
    // Erasing a section that is not there leaves the modified flag alone, and no write follows
    // from it.
    TMemIniFile::EraseSection(section);
    writeThrough();
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    // Refreshed first for the same reason as in WriteString: the lines saved afterwards are all
    // taken from memory.
    refresh();
    TMemIniFile::DeleteKey(section, ident);
    writeThrough();
}

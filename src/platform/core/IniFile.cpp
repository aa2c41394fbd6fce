#include "platform/core/IniFile.h"

#include "platform/core/AnsiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool parseInteger(const QString &text, int &value)
{
    QString t = text.trimmed();
    bool negative = false;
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
    if (v < INT32_MIN || v > UINT32_MAX)
        return false;
    value = int(quint32(v));
    return true;
}

} // namespace

QStringList readAnsiLines(const QString &fileName, bool *ok)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    const QByteArray bytes = f.readAll();
    if (ok)
        *ok = true;
    QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : fromAnsi(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeAnsiLines(const QString &fileName, const QStringList &lines, QString *why)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += toAnsi(line);
        out += "\r\n";
    }
    return writeFileWhole(fileName, out, why);
}

namespace
{

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString deviceSaid(const QString &reason)
{
    return QStringLiteral("Ошибка устройства: %1.").arg(reason);
}

// Whether the error a file reports means only that the disk ran out of room
// (full, a quota, a size limit), or none was reported with a write that fell
// short. The toolkit keeps only the system's text of an error, so the text is
// what tells them apart.
bool roomRanOut(const QFileDevice &file)
{
    if (file.error() == QFileDevice::NoError || file.error() == QFileDevice::ResourceError)
        return true;
    const QString said = file.errorString();
    if (said.isEmpty() || said == QFile().errorString())
        return true;
    for (const int e : {ENOSPC, EDQUOT, EFBIG})
        if (said == systemText(e))
            return true;
    return false;
}

TDeviceCalls deviceCalls;

} // namespace

void setDeviceCallsForTests(const TDeviceCalls &calls)
{
    deviceCalls = calls;
}

QString deviceErrorText(int error)
{
    return deviceSaid(systemText(error));
}

bool syncToDevice(QFileDevice &file, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!file.flush())
        return fail(deviceSaid(file.errorString()));
    const int fd = file.handle();
    if (fd < 0)
        return fail(deviceErrorText(EBADF));
    if ((deviceCalls.Sync ? deviceCalls.Sync : ::fsync)(fd) != 0)
        return fail(deviceErrorText(errno));
    // A share writes back at every close and reports there what the last
    // close would: a second handle is closed to hear it while the file's own
    // still stands for the rename.
    const int second = ::dup(fd);
    if (second < 0)
        return fail(deviceErrorText(errno));
    if ((deviceCalls.Close ? deviceCalls.Close : ::close)(second) != 0 && errno != EINTR)
        return fail(deviceErrorText(errno));
    return true;
}

bool writeFileWhole(const QString &fileName, const QByteArray &bytes, QString *why,
                    const std::function<bool()> &beforeReplace)
{
    QString reason;
    if (!why)
        why = &reason;
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !allOnDisk(f, bytes.size())) {
        *why = writeFailureText(f, bytes.size());
        if (why->isEmpty())
            *why = f.errorString();
        return false;
    }
    if (!syncToDevice(f, why))
        return false; // the temporary file goes with f
    why->clear();
    if (beforeReplace && !beforeReplace())
        return false;
    if (!f.commit()) {
        *why = f.errorString();
        return false;
    }
    return true;
}

bool allOnDisk(QFileDevice &file, qint64 size)
{
    if (!file.flush())
        return false;
    // A short write on a full disk is not always an error of the device.
    return file.size() == size;
}

QString writeFailureText(QFileDevice &file, qint64 asked)
{
    if (file.isOpen() && file.handle() >= 0) {
        file.flush();
        struct stat st;
        if (::fstat(file.handle(), &st) == 0 && st.st_size < asked) {
            if (!roomRanOut(file))
                return deviceSaid(file.errorString());
            const qint64 written = st.st_size;
            struct statvfs fs;
            const bool full = ::fstatvfs(file.handle(), &fs) == 0 &&
                              qint64(fs.f_bavail) * qint64(fs.f_frsize) < asked - written;
            return (full ? QStringLiteral("Нет места на диске: записано %1 байт из %2.")
                         : QStringLiteral("Файл записан не целиком: записано %1 байт из %2."))
                .arg(written)
                .arg(asked);
        }
    }
    return file.error() == QFileDevice::NoError ? QString() : file.errorString();
}

namespace
{

// A whole copy of Source under the new name To, on disk before it is used,
// readable by no more than the source is.
bool copyWhole(const QString &source, const QString &to, QString *why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    struct stat from;
    if (::fstat(in.handle(), &from) != 0) {
        *why = systemText(errno);
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        *why = in.errorString();
        return false;
    }
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *why = out.errorString();
        return false;
    }
    // The source's mode, before a byte is in: a group that differs from the
    // source's gets nothing. A file system without modes keeps its own.
    mode_t mode = from.st_mode & 0777;
    struct stat made;
    if (::fchown(out.handle(), from.st_uid, from.st_gid) != 0)
        (void)!::fchown(out.handle(), uid_t(-1), from.st_gid);
    if (::fstat(out.handle(), &made) != 0 || made.st_gid != from.st_gid)
        mode &= ~mode_t(S_IRWXG);
    (void)::fchmod(out.handle(), mode);
    if (out.write(bytes) != bytes.size() || !allOnDisk(out, bytes.size())) {
        *why = writeFailureText(out, bytes.size());
        if (why->isEmpty())
            *why = out.errorString();
        out.close();
        QFile::remove(to);
        return false;
    }
    if (!syncToDevice(out, why)) {
        out.close();
        QFile::remove(to);
        return false;
    }
    return true;
}

} // namespace

TBackupOutcome keepBackupCopy(const QString &file, const QString &backup, QString *why)
{
    QString reason;
    if (!why)
        why = &reason;
    const QString source = QFileInfo(file).canonicalFilePath(); // a link's target
    if (source.isEmpty()) {
        *why = systemText(ENOENT);
        return TBackupOutcome::NotMade;
    }
    // The backup is made under a name of its own and then takes the
    // backup's name, so the earlier backup goes only when this one is whole.
    const QByteArray from = QFile::encodeName(source);
    QString tmp;
    bool made = false;
    int error = 0;
    for (int attempt = 0; attempt < 16 && !made; ++attempt) {
        tmp = backup +
              QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        made = ::link(from.constData(), QFile::encodeName(tmp).constData()) == 0;
        error = made ? 0 : errno;
        if (error != EEXIST)
            break;
    }
    if (!made) {
        // A share or a file system without hard links, or the file on
        // another one than its link: a copy serves.
        if (error == EEXIST || !copyWhole(source, tmp, why)) {
            if (error == EEXIST)
                *why = systemText(error);
            return TBackupOutcome::NotMade;
        }
    }
    const QByteArray tmpName = QFile::encodeName(tmp);
    if (::rename(tmpName.constData(), QFile::encodeName(backup).constData()) != 0) {
        const int e = errno;
        ::unlink(tmpName.constData());
        *why = systemText(e);
        const QFileInfo old(backup);
        return old.exists() && !old.isDir() ? TBackupOutcome::OldBackupStays : TBackupOutcome::NotMade;
    }
    // Two names of one file: rename leaves both, and the spare one goes.
    ::unlink(tmpName.constData());
    return TBackupOutcome::Kept;
}

namespace
{

// Where a save file puts the new content of a name: a link's target,
// followed as far as it goes even when it is not there.
QString finalTarget(const QString &file)
{
    QFileInfo name(file);
    for (int depth = 0; depth < 128 && name.isSymLink(); ++depth)
        name.setFile(name.symLinkTarget());
    return name.filePath();
}

int renameFile(const QByteArray &from, const QByteArray &to)
{
    return (deviceCalls.Rename ? deviceCalls.Rename : ::rename)(from.constData(), to.constData());
}

// The name a file waits under while it is set aside: its own and eight hex digits.
QString asideName(const QString &file)
{
    return file + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

TFileAside::TFileAside(const QString &file)
{
    FTarget = finalTarget(file);
    int error = 0;
    if (takeAway(FTarget, &error))
        return;
    struct stat st;
    if (FTarget != file && ::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // The target stays where it is: the link goes in its place.
        const int targetError = error;
        if (takeAway(file, &error)) {
            FTargetWhy = systemText(targetError);
            return;
        }
    }
    FWhy = systemText(error);
}

bool TFileAside::takeAway(const QString &name, int *error)
{
    FName = name;
    const QByteArray from = QFile::encodeName(name);
    struct stat st;
    if (::lstat(from.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return true; // nothing there to take away
    *error = EEXIST;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString aside = asideName(name);
        const QByteArray to = QFile::encodeName(aside);
        if (::lstat(to.constData(), &st) == 0)
            continue; // a name in use is never replaced
        if (renameFile(from, to) != 0) {
            *error = errno;
            return false;
        }
        FAside = aside;
        return true;
    }
    return false;
}

TFileAside::~TFileAside()
{
    PutBack();
}

void TFileAside::Drop()
{
    // One that stays is removed by the next RemoveLeftBehind.
    if (!FAside.isEmpty())
        ::unlink(QFile::encodeName(FAside).constData());
    FAside.clear();
}

bool TFileAside::PutBack(QString *why)
{
    if (FAside.isEmpty())
        return true;
    // Tried once: a later try could put the old file over a new one written
    // meanwhile (a box shown after a failure runs the event loop).
    const QString aside = FAside;
    FAside.clear();
    if (renameFile(QFile::encodeName(aside), QFile::encodeName(FName)) == 0)
        return true;
    if (why)
        *why = QDir::toNativeSeparators(FName) + QStringLiteral("\r\n") + systemText(errno);
    return false;
}

void TFileAside::RemoveLeftBehind(const QString &file)
{
    QStringList names{file};
    const QString target = finalTarget(file);
    if (target != file)
        names << target;
    for (const QString &name : names) {
        const QFileInfo info(name);
        const QRegularExpression left(QStringLiteral("^") + QRegularExpression::escape(info.fileName()) +
                                      QStringLiteral("\\.[0-9a-f]{8}$"));
        const QDir dir = info.absoluteDir();
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            if (!left.match(entry).hasMatch())
                continue;
            const QByteArray path = QFile::encodeName(dir.filePath(entry));
            struct stat st;
            // A link left there goes itself, not what it leads to.
            if (::lstat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
                ::unlink(path.constData());
        }
    }
}

bool removeThroughLink(const QString &file)
{
    const QString target = finalTarget(file);
    const QByteArray to = QFile::encodeName(target);
    struct stat st;
    if (::lstat(to.constData(), &st) != 0)
        return true; // nothing there
    if (!S_ISDIR(st.st_mode) && (::unlink(to.constData()) == 0 || errno == ENOENT))
        return true;
    if (target == file)
        return false;
    return ::unlink(QFile::encodeName(file).constData()) == 0;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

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
    int v = def;
    return parseInteger(ReadString(section, ident, QString()), v) ? v : def;
}

void TCustomIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString &section, const QString &ident, bool def) const
{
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
    if (!FileName().isEmpty())
        SetStrings(readAnsiLines(FileName()));
    FModified = false;
}

TMemIniFile::Section *TMemIniFile::findSection(const QString &name)
{
    for (auto &s : FSections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const TMemIniFile::Section *TMemIniFile::findSection(const QString &name) const
{
    return const_cast<TMemIniFile *>(this)->findSection(name);
}

const TMemIniFile::Entry *TMemIniFile::findEntry(const Section &s, const QString &key)
{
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
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

void TMemIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        FSections.push_back(Section{section.trimmed(), {}});
        s = &FSections.back();
    }
    for (auto &e : s->entries) {
        if (!e.comment && sameName(e.key, ident)) {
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
    if (const Section *s = findSection(section))
        for (const auto &e : s->entries)
            if (!e.comment)
                values << e.key + QLatin1Char('=') + e.value;
}

void TMemIniFile::EraseSection(const QString &section)
{
    for (auto it = FSections.begin(); it != FSections.end(); ++it) {
        if (sameName(it->name, section)) {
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
    if (!writeAnsiLines(FileName(), GetStrings()))
        return false;
    FModified = false;
    return true;
}

void TMemIniFile::Clear()
{
    FPreamble.clear();
    FSections.clear();
    FModified = true;
}

QStringList TMemIniFile::GetStrings() const
{
    QStringList lines = FPreamble;
    for (const auto &s : FSections) {
        lines << QLatin1Char('[') + s.name + QLatin1Char(']');
        for (const auto &e : s.entries)
            lines << (e.comment ? e.value : e.key + QLatin1Char('=') + e.value);
        lines << QString();
    }
    return lines;
}

void TMemIniFile::SetStrings(const QStringList &lines)
{
    FPreamble.clear();
    FSections.clear();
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
            current = findSection(name);
            if (!current) {
                FSections.push_back(Section{name, {}});
                current = &FSections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char(';')) || eq < 0) {
            current->entries.push_back(Entry{QString(), raw, true});
            continue;
        }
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

void TIniFile::stamp() const
{
    const QFileInfo fi(FileName());
    FStamp = fi.exists() ? fi.lastModified() : QDateTime();
    FSize = fi.exists() ? fi.size() : -1;
}

void TIniFile::writeThrough()
{
    if (!Modified())
        return;
    if (!UpdateFile()) {
        // The cache must not answer a value the file does not hold.
        reload();
        stamp();
        throw EIniFileException(QStringLiteral("Unable to write to ") + FileName());
    }
    stamp();
}

void TIniFile::refresh() const
{
    const QFileInfo fi(FileName());
    const QDateTime m = fi.exists() ? fi.lastModified() : QDateTime();
    const qint64 size = fi.exists() ? fi.size() : -1;
    if (m != FStamp || size != FSize) {
        const_cast<TIniFile *>(this)->reload();
        stamp();
    }
}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    refresh();
    return TMemIniFile::ReadString(section, ident, def);
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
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
    TMemIniFile::EraseSection(section);
    writeThrough();
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    refresh();
    TMemIniFile::DeleteKey(section, ident);
    writeThrough();
}

// Files and system queries.

#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/core/AnsiText.h"
#include "platform/core/FilePresence.h"
#include "platform/core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a preprocessor without __has_feature could not parse the call, even
// behind a defined() in the same condition.
#define MNEMO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Both definitions are identical, so a compiler that meets both conditions accepts the second one.
#define MNEMO_ASAN 1
#endif
#ifdef MNEMO_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes(); // the sanitizer runtime's own count
#endif

namespace
{

constexpr qint64 kTextBufferSize = 64 * 1024;

// The date-time text of the ini files: "dd.mm.yyyy h:mm:ss", the time left
// out at midnight.
QString dateTimeText(const QDateTime &dt)
{
    const QString date = dt.date().toString(QStringLiteral("dd.MM.yyyy"));
    // The comparison includes milliseconds: half a second past midnight still writes "0:00:00".
    if (dt.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + dt.time().toString(QStringLiteral("H:mm:ss"));
}

} // namespace

QString BackupFileName(const QString &FileName)
{
    // The extension starts at the last point of the name part.
    const qsizetype slash =
        std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype point = FileName.lastIndexOf(QLatin1Char('.'));
    // Without a point or a separator both positions are -1 and land here too. A point in a folder
    // name does not count: "a.d/name" gives "a.d/name.~".
    if (point <= slash)
        return FileName + QStringLiteral(".~");
    return FileName.left(point) + QStringLiteral(".~") + FileName.mid(point + 1, 2);
}

bool MakeBackupFile(const QString &FileName)
{
    // The file keeps its name until its new content replaces it whole, so a
    // save cut short never leaves the name without a file; a link keeps
    // being a link, and the backup beside it holds the old content. A file
    // that cannot be looked at gets its backup like any other, or the save
    // stops.
    const QString backup = BackupFileName(FileName);
    switch (keepBackupOfFile(FileName, backup)) {
    case TBackupOutcome::Kept:
        return true;
    case TBackupOutcome::OldBackupStays:
        MessageDlgAtMouse(QStringLiteral("Не смог удалить резервную копию файла \"") + backup +
                              QStringLiteral("\"."),
                          mtError, mbOK, 0);
        return false;
    // This outcome leaves the switch for the message below, which names the file itself and not
    // its backup.
    case TBackupOutcome::NotMade:
        break;
    }
    MessageDlgAtMouse(QStringLiteral("Не смог создать резервную копию файла \"") + FileName +
                          QStringLiteral("\"."),
                      mtError, mbOK, 0);
    return false;
}

TDateTime GetFileDateTime(const QString &FileName, int Mode)
{
    const QFileInfo info(FileName); // a link is followed to its target
    if (!info.exists())
        return 0;
    const TDateTime dt = DateTimeFromQt(info.lastModified());
    // A time 10.7 seconds into a minute gives 10 in Mode 0 and 11 in Mode 1.
    switch (Mode) {
    case 0:
        return TruncToSecond(dt);
    case 1:
        return RoundToSecond(dt);
    default:
        return dt;
    }
}

qint64 GetFileSizeByName(const QString &FileName)
{
    QFile file(FileName);
    // The file is opened and not merely looked up, so a missing or unreadable one raises an error
    // instead of passing for an empty file.
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(file.errorString());
    const qint64 size = file.size();
    file.close();
    return size;
}

// ---------------------------------------------------------------- TTextFile

TTextFile::TTextFile() = default;
TTextFile::TTextFile(const QString &FileName) : FFileName(FileName) {}
TTextFile::~TTextFile() = default;

void TTextFile::AssignFile(const QString &FileName)
{
    CloseFile();
    FFileName = FileName;
}

void TTextFile::Reset()
{
    // The old file and buffer go first, and FFile is set only after a successful open. A failed
    // Reset therefore leaves the object closed, with Pos 0.
    CloseFile();
    auto file = std::make_unique<QFile>(FFileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EInOutError(file->errorString());
    FFile = std::move(file);
}

void TTextFile::CloseFile()
{
    // Destroying the QFile closes it. FFileName stays, so Reset can open the same file again.
    FFile.reset();
    FBuf.clear();
    FBufPos = 0;
    FBufStart = 0;
}

bool TTextFile::IsOpen() const
{
    return FFile != nullptr;
}

bool TTextFile::fill()
{
    if (!FFile)
        throw EInOutError(QStringLiteral("File not open"));
    // Call this only when the buffer is used up, as unread bytes would be skipped. The start moves
    // by the old buffer's size before the new one replaces it: a file of 100000 bytes has starts
    // 0, 65536 and 100000, the last with an empty buffer. Further calls at the end add 0, so Pos
    // stays right.
    FBufStart += FBuf.size();
    FBuf = FFile->read(kTextBufferSize);
    FBufPos = 0;
    // An empty read is also how the end of the file shows, so the error state decides between the
    // two.
    if (FBuf.isNull() && FFile->error() != QFileDevice::NoError)
        throw EInOutError(FFile->errorString());
    return !FBuf.isEmpty();
}

bool TTextFile::Eof()
{
    if (FBufPos < FBuf.size())
        return false;
    // This may load the next block, but Pos stays the same. With no file open, fill raises
    // EInOutError.
    return !fill();
}

QByteArray TTextFile::ReadLnBytes()
{
    QByteArray line;
    for (;;) {
        // The last line may lack a line break and is returned as it is. At the end of the file the
        // result is empty, just like a blank line, so callers ask Eof first.
        if (FBufPos >= FBuf.size() && !fill())
            return line;
        const char *data = FBuf.constData();
        qsizetype i = FBufPos;
        while (i < FBuf.size() && data[i] != '\r' && data[i] != '\n')
            ++i;
        line.append(data + FBufPos, i - FBufPos);
        FBufPos = i;
        // Stopping inside the buffer means a line break was found. Otherwise the piece is kept in
        // line and the next block continues it, so a line may be longer than the buffer.
        if (i < FBuf.size())
            break;
    }
    // The line break: CR LF, LF or CR.
    const bool cr = FBuf.at(FBufPos) == '\r';
    ++FBufPos;
    // The CR may be the last byte of a block, so the next block is loaded to look for its LF.
    // Without that, the LF would count as an extra empty line.
    if (cr && (FBufPos < FBuf.size() || fill()) && FBuf.at(FBufPos) == '\n')
        ++FBufPos;
    return line;
}

QString TTextFile::ReadLn()
{
    return fromAnsi(ReadLnBytes());
}

void TTextFile::Seek(qint64 Pos)
{
    if (!FFile)
        throw EInOutError(QStringLiteral("File not open"));
    // The buffer is dropped only after the seek has succeeded.
    if (!FFile->seek(Pos))
        throw EInOutError(FFile->errorString());
    FBuf.clear();
    FBufPos = 0;
    FBufStart = Pos;
}

qint64 TextFilePos(TTextFile &F)
{
    return F.Pos();
}
void TextFileSeek(TTextFile &F, qint64 Pos)
{
    F.Seek(Pos);
}

int FindTextLine(TTextFile &F, const QString &S)
{
    // The search moves F: on a match it stays open just after the found line, so reading can go on
    // from there. An empty S finds the first empty line.
    F.Reset();
    int n = 0;
    while (!F.Eof()) {
        ++n;
        if (F.ReadLn() == S)
            return n;
    }
    return 0;
}

int FindTextLine(const QString &FileName, const QString &S)
{
    TTextFile f(FileName);
    return FindTextLine(f, S);
}

// ---------------------------------------------------------------- ini values

void WriteIniVariant(const QString &FileName, const QString &Section, const QString &Ident,
                     const QVariant &Value)
{
    // Values are set in ini first and reach the file with UpdateFile below.
    TMemIniFile ini(FileName);
    switch (Value.typeId()) {
    case QMetaType::Int:
        ini.WriteInteger(Section, Ident, Value.toInt());
        break;
    case QMetaType::Double:
        ini.WriteFloat(Section, Ident, Value.toDouble());
        break;
    case QMetaType::QDateTime:
        ini.WriteString(Section, Ident, dateTimeText(Value.toDateTime().toLocalTime()));
        break;
    case QMetaType::QDate:
        // Midnight is added so that dateTimeText leaves the time out.
        ini.WriteString(Section, Ident, dateTimeText(QDateTime(Value.toDate(), QTime(0, 0))));
        break;
    case QMetaType::QString:
        ini.WriteString(Section, Ident, Value.toString());
        break;
    case QMetaType::QByteArray:
        ini.WriteString(Section, Ident, fromAnsi(Value.toByteArray()));
        break;
    default:
        // Types such as bool and 64-bit integers end here too, before UpdateFile, so the file is
        // not written.
        return;
    }
    if (!ini.UpdateFile())
        throw EIniFileException(QStringLiteral("Unable to write to ") + FileName);
}

// ---------------------------------------------------------------- system queries

QString GetExeDir()
{
    QString dir = QCoreApplication::applicationDirPath();
    // The size check keeps a root folder "/" from becoming empty.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString GetDefaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

std::size_t GetAllocatedMemory()
{
#ifdef MNEMO_ASAN
    // The sanitizer's allocator replaces malloc's, whose statistics then stay at zero.
    return __sanitizer_get_current_allocated_bytes();
#else
    // mallinfo2 counts in size_t, where the fields of the older mallinfo are int and wrap on large
    // heaps.
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd; // heap blocks in use plus mapped large blocks
#endif
}

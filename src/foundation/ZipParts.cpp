/*
 * Reads and writes single parts of zip packages. Each read goes through one chunked loop that
 * enforces the size limit, with the other readers collecting its pieces or reducing its result to
 * a yes or no. Writing builds the whole package in a buffer first and touches the target only once
 * that has succeeded.
 */
#include "foundation/ZipParts.h"

#include "platform/core/IniFile.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

TZipPartRead ReadZipPartChunks(const QString &ZipPath, const QString &Part,
                               const std::function<bool(const QByteArray &)> &Chunk, qint64 Limit)
{
    QuaZip zip(ZipPath);
    if (!zip.open(QuaZip::mdUnzip))
        return TZipPartRead::Damaged;
    if (!zip.setCurrentFile(Part))
        return TZipPartRead::Missing;
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return TZipPartRead::Damaged;
    // The bytes read count, not the size the header states: a reader that
    // stops early (a row limit) never reaches the bound.
    constexpr qint64 step = 256 * 1024;
    qint64 total = 0;
    QByteArray piece;
    for (;;) {
        piece.resize(step);
        // Asks for up to one byte past the limit, to tell a full part from an oversized one. With
        // Limit 10, a part of 10 bytes reads 10, then 0, and is Ok; one of 11 reads 11 and is
        // TooLarge.
        const qint64 n = f.read(piece.data(), qMin(step, Limit - total + 1));
        if (n < 0)
            return TZipPartRead::Damaged;
        if (n == 0)
            break;
        total += n;
        if (total > Limit)
            return TZipPartRead::TooLarge;
        piece.resize(n);
        if (!Chunk(piece))
            return TZipPartRead::Stopped;
    }
    // The checksum result is known only on closing, so the error is read after it.
    f.close();
    return f.getZipError() == UNZ_OK ? TZipPartRead::Ok : TZipPartRead::Damaged;
}

TZipPartRead ReadZipPartBounded(const QString &ZipPath, const QString &Part, QByteArray &Data, qint64 Limit)
{
    Data.clear();
    const TZipPartRead r = ReadZipPartChunks(
        ZipPath, Part,
        [&Data](const QByteArray &piece) {
            Data += piece;
            return true;
        },
        Limit);
    // Pieces gathered before a failure are dropped: the caller gets the complete part or nothing.
    if (r != TZipPartRead::Ok)
        Data.clear();
    return r;
}

bool ReadZipPart(const QString &ZipPath, const QString &Part, QByteArray &Data)
{
    return ReadZipPartBounded(ZipPath, Part, Data) == TZipPartRead::Ok;
}

QString ZipPartTooLargeText(const QString &ZipPath, const QString &Part, qint64 Limit)
{
    return QStringLiteral("Файл %1 не прочитан: часть %2 больше %3 МБ")
        .arg(QDir::toNativeSeparators(ZipPath), Part)
        .arg(Limit / (1024 * 1024));
}

bool WriteZipParts(const QString &Path, const std::vector<std::pair<QString, QByteArray>> &Parts, QString *Error)
{
    // The package is made in memory and goes to the disk whole, in place of
    // the old one in one step: a crash or a full disk leaves the old package.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    bool ok = true;
    {
        // The archive lives in an inner block so that it is finished and gone before the bytes are
        // used.
        QuaZip zip(&buffer);
        ok = zip.open(QuaZip::mdCreate);
        for (const auto &[name, data] : Parts) {
            if (!ok)
                break;
            QuaZipNewInfo info(name);
            info.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            QuaZipFile f(&zip);
            // An empty part passes, as 0 bytes written equals its size. Closing flushes the
            // compressor, so its error is checked afterwards.
            ok = f.open(QIODevice::WriteOnly, info) && f.write(data) == data.size();
            f.close();
            ok = ok && f.getZipError() == ZIP_OK;
        }
        if (zip.isOpen())
            zip.close();
        // Closing writes the central directory and can fail too; an earlier failure stays in ok.
        ok = ok && zip.getZipError() == ZIP_OK;
    }
    QString why;
    // Not called when packing failed, so the target is untouched and the message names only the
    // path.
    ok = ok && writeFileWhole(Path, bytes, &why);
    if (!ok && Error)
        *Error = QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(Path) +
                 (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why);
    return ok;
}

#pragma once

// Zip packages of parts (.vsdx, .xlsx): parts read with a size bound, a whole
// package written through a temporary file beside the target and renamed over
// it, so a failed write keeps the old file.

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

// The most bytes one part may inflate to: a hostile package is refused before
// it exhausts memory.
constexpr qint64 ZipPartSizeLimit = 128 * 1024 * 1024;

enum class TZipPartRead { Ok, Missing, TooLarge, Damaged, Stopped };

// Feeds Part of the zip at ZipPath to Chunk piece by piece; Chunk returns false
// to stop reading (Stopped). More than Limit bytes give TooLarge.
TZipPartRead ReadZipPartChunks(const QString &ZipPath, const QString &Part,
                               const std::function<bool(const QByteArray &)> &Chunk,
                               qint64 Limit = ZipPartSizeLimit);
// Reads one part of a zip package whole, at most Limit bytes.
TZipPartRead ReadZipPartBounded(const QString &ZipPath, const QString &Part, QByteArray &Data,
                                qint64 Limit = ZipPartSizeLimit);
// False when the zip or the part is missing, damaged or above the limit.
bool ReadZipPart(const QString &ZipPath, const QString &Part, QByteArray &Data);
// The message for a part above the limit.
QString ZipPartTooLargeText(const QString &ZipPath, const QString &Part, qint64 Limit = ZipPartSizeLimit);
// Writes the parts into a new zip at Path through a temporary file beside it;
// parts get ordinary file permissions (rw-r--r--).
bool WriteZipParts(const QString &Path, const std::vector<std::pair<QString, QByteArray>> &Parts,
                   QString *Error = nullptr);

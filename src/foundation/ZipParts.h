#pragma once

// Zip packages of parts (.vsdx, .xlsx): one part read, a whole package
// written through a temporary file beside the target, so a failed write
// keeps the old file.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Reads one part of a zip package; false when the zip or the part is missing.
bool ReadZipPart(const QString &ZipPath, const QString &Part, QByteArray &Data);
// Writes the parts into a new zip at Path through a temporary file beside it.
bool WriteZipParts(const QString &Path, const std::vector<std::pair<QString, QByteArray>> &Parts,
                   QString *Error = nullptr);

#pragma once

// What the fuzz targets share. Each target file defines the three functions
// below; the same file builds a libFuzzer program (scripts/fuzz) and a replay
// program the test run uses on the seeds and on tests/fuzz/regress/<target>.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

// Inputs written by the program's own writers.
std::vector<QByteArray> FuzzSeeds();
// libFuzzer dictionary entries of the target beyond the shared ones (already
// quoted and escaped, e.g. "\"Left\"").
QStringList FuzzDictionary();
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size);

namespace fuzz
{

// Once per process: an offscreen application, the program's start-up
// registrations and a dialog answerer that answers every question with Yes
// or Yes to all (a read goes on past the errors it offers to ignore).
void init();

// A folder of the process for the files a reader must find on disk.
QString workDir();
// Writes Bytes to Name in workDir() and returns the full path.
QString writeFile(const QString &Name, const QByteArray &Bytes);

// Dictionary entries: a quoted word; the word with a one-byte length before
// it (names in the binary component stream); integers near the ends of the
// 32-bit and 64-bit ranges in decimal and as binary stream values.
QString quoted(const QByteArray &Word);
QStringList nameEntries(const QString &Name);
QStringList extremeIntegers();
// Class, property and enumeration member names of every registered class.
QStringList registryNames();

} // namespace fuzz

// A binary scheme (.mnm file, or the server's STREAM once unpacked) read into
// the editor canvas and painted.

#include "SchemeFuzz.h"

std::vector<QByteArray> FuzzSeeds()
{
    return fuzz::schemeSeeds();
}

QStringList FuzzDictionary()
{
    return fuzz::schemeDictionary();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    TMyMemoryStream ms;
    ms.SetBytes(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    fuzz::readAndPaint(ms);
    return 0;
}

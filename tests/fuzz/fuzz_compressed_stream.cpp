// A compressed scheme stream (the server's STREAM, a compressed .mnm): the
// header and zlib data unpacked, then read as a scheme.

#include "editor/Compressor.h"
#include "SchemeFuzz.h"

std::vector<QByteArray> FuzzSeeds()
{
    std::vector<QByteArray> out;
    for (const QByteArray &b : fuzz::schemeSeeds()) {
        TMemoryStream s(b);
        CompressMemStream(&s, 0);
        out.push_back(s.Bytes());
    }
    return out;
}

QStringList FuzzDictionary()
{
    return fuzz::schemeDictionary() << fuzz::quoted("ZLIB") << fuzz::quoted("\x78\x9c");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    TMyMemoryStream ms;
    ms.SetBytes(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    if (CompressMemStream(&ms, 1) == crError)
        return 0;
    fuzz::readAndPaint(ms);
    return 0;
}

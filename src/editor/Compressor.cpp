#include "editor/Compressor.h"

#include "foundation/ErrorOra.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace
{

int zlibLevel(TCompressionLevel level)
{
    switch (level) {
    case TCompressionLevel::clNone:
        return Z_NO_COMPRESSION;
    case TCompressionLevel::clFastest:
        return Z_BEST_SPEED;
    case TCompressionLevel::clMax:
        return Z_BEST_COMPRESSION;
    case TCompressionLevel::clDefault:
        break;
    }
    return Z_DEFAULT_COMPRESSION;
}

// Deflate cannot expand data by more than about 1032 to 1; a size field
// beyond that is a lie and must not be allocated.
constexpr std::int64_t MaxInflateRatio = 1040;

} // namespace

int TMemoryStreamCompressor::ReadHeader()
{
    FHeader = TStreamCompressHeader{};
    std::uint8_t raw[sizeof(TStreamCompressHeader)] = {};
    const int n = int(FData->Read(raw, sizeof raw));
    auto field = [&](int at) {
        return std::int32_t(std::uint32_t(raw[at]) | (std::uint32_t(raw[at + 1]) << 8) |
                            (std::uint32_t(raw[at + 2]) << 16) | (std::uint32_t(raw[at + 3]) << 24));
    };
    FHeader.Signature = field(0);
    FHeader.Count = field(4);
    FHeader.Reserved = field(8);
    if (n < 4 || FHeader.Signature != StreamCompressSignature)
        FCompressResult = crUnknown;
    return n;
}

int TMemoryStreamCompressor::WriteHeader(std::int32_t Count)
{
    FHeader.Signature = StreamCompressSignature;
    FHeader.Count = Count;
    FHeader.Reserved = 0;
    QByteArray raw;
    for (std::int32_t v : {FHeader.Signature, FHeader.Count, FHeader.Reserved})
        for (int i = 0; i < 4; ++i)
            raw.append(char(std::uint8_t(std::uint32_t(v) >> (8 * i))));
    return int(FData->Write(raw.constData(), raw.size()));
}

void TMemoryStreamCompressor::StreamCompress(TCompressionLevel CompressionLevel)
{
    FCompressResult = crError;
    try {
        const QByteArray input = FData->Bytes();
        uLongf outLen = compressBound(uLong(input.size()));
        QByteArray compressed(qsizetype(outLen), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef *>(compressed.data()), &outLen,
                      reinterpret_cast<const Bytef *>(input.constData()), uLong(input.size()),
                      zlibLevel(CompressionLevel)) != Z_OK)
            return;
        compressed.truncate(qsizetype(outLen));
        if (std::int64_t(compressed.size()) + 12 < input.size() &&
            input.size() <= std::numeric_limits<std::int32_t>::max()) {
            FData->Clear();
            if (WriteHeader(std::int32_t(input.size())) < 12)
                return;
            if (FData->Write(compressed.constData(), compressed.size()) < compressed.size())
                return;
        }
        FCompressResult = crOk;
    } catch (...) {
        FCompressResult = crError;
    }
}

void TMemoryStreamCompressor::StreamDeCompress()
{
    FCompressResult = crError;
    try {
        FData->SetPosition(0);
        const int headerBytes = ReadHeader();
        if (FCompressResult == crUnknown)
            return;
        if (headerBytes < int(sizeof(TStreamCompressHeader)))
            return; // "ZLIB" without a whole header: nothing sound to give back
        const std::int64_t rest = FData->Size() - FData->Position();
        if (rest < 0 || FHeader.Count < 0)
            return;
        const QByteArray packed = FData->Bytes().mid(qsizetype(FData->Position()));
        if (std::int64_t(FHeader.Count) > std::int64_t(packed.size()) * MaxInflateRatio + 1024)
            return;
        QByteArray out(qsizetype(FHeader.Count), Qt::Uninitialized);
        if (FHeader.Count > 0) {
            z_stream z{};
            if (inflateInit(&z) != Z_OK)
                return;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
            z.avail_in = uInt(packed.size());
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            int rc = Z_OK;
            while (z.avail_out > 0 && rc == Z_OK)
                rc = inflate(&z, Z_NO_FLUSH);
            inflateEnd(&z);
            // Short data or a broken stream; bytes beyond Count are ignored.
            if (z.avail_out > 0 || (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR))
                return;
        }
        FData->SetBytes(out);
        FCompressResult = crOk;
    } catch (...) {
        FCompressResult = crError;
    }
}

TCompressResult CompressMemStream(TMemoryStream *Stream, std::uint8_t Mode)
{
    try {
        TMemoryStreamCompressor compressor(Stream);
        if (Mode == 0)
            compressor.StreamCompress(TCompressionLevel::clDefault);
        else if (Mode == 1)
            compressor.StreamDeCompress();
        return compressor.CompressResult();
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Ошибка %1 при сжатии/восстановлении потока.").arg(Mode),
                         QString::fromUtf8(e.what()));
        return crError;
    }
}

#pragma once

// Compresses an in-memory stream in place with zlib behind a 12-byte header
// ("ZLIB", uncompressed size, reserved). Data is kept compressed only when
// that makes it smaller, so readers accept the plain form too.

#include "platform/vcl/Streaming.h"

#include <cstdint>

#pragma pack(push, 1)
struct TStreamCompressHeader {
    std::int32_t Signature = 0; // $42494C5A, the bytes "ZLIB"
    std::int32_t Count = 0;     // size of the uncompressed data
    std::int32_t Reserved = 0;
};
#pragma pack(pop)
static_assert(sizeof(TStreamCompressHeader) == 12);

constexpr std::int32_t StreamCompressSignature = 0x42494C5A;

enum TCompressResult { crError, crOk, crUnknown };
// zlib's levels none, fastest, default and maximum.
// Scoped: the colour names clNone and clDefault are taken.
enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

class TMemoryStreamCompressor
{
public:
    explicit TMemoryStreamCompressor(TMemoryStream *AData) : FData(AData) {}

    // Replaces the content by its compressed form when that is smaller.
    void StreamCompress(TCompressionLevel CompressionLevel);
    // Replaces the content by the decompressed data when it has the header;
    // crUnknown and no change without it.
    void StreamDeCompress();
    TCompressResult CompressResult() const { return FCompressResult; }

private:
    int ReadHeader();
    int WriteHeader(std::int32_t Count);

    TMemoryStream *FData;
    TStreamCompressHeader FHeader;
    TCompressResult FCompressResult = crError;
};

// Mode 0 compresses at the default level, 1 decompresses; any other mode does
// nothing and gives crError. The stream's position afterwards is undefined.
TCompressResult CompressMemStream(TMemoryStream *Stream, std::uint8_t Mode);

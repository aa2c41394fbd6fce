// The compressed stream: header, the store-plain rule and hostile input.

#include "editor/Compressor.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

// A fixed seed gives the same bytes on each run, and the standard defines the output of mt19937 on
// every platform.
QByteArray randomBytes(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (char &c : b)
        c = char(rng());
    return b;
}

// Sends data through a stream and back: mode 0 compresses, mode 1 restores. The bytes are taken
// back after a failure too, so a test can check that they were left alone.
TCompressResult run(QByteArray &data, std::uint8_t mode)
{
    TMemoryStream s(data);
    const TCompressResult r = CompressMemStream(&s, mode);
    data = s.Bytes();
    return r;
}

// Builds the 12-byte header: the tag, the plain size with the lowest byte first, and four zero
// bytes. The cast to unsigned keeps the shifts well defined for a count of -1.
QByteArray header(qint32 count)
{
    QByteArray h("ZLIB");
    for (qint32 v : {count, 0})
        for (int i = 0; i < 4; ++i)
            h.append(char(quint32(v) >> (8 * i)));
    return h;
}

QByteArray zlibOf(const QByteArray &plain)
{
    return qCompress(plain).mid(4);
} // qCompress adds a size

} // namespace

TEST(Compressor, EmptyStream)
{
    QByteArray data;
    EXPECT_EQ(run(data, 0), crOk);
    EXPECT_TRUE(data.isEmpty());
    // An empty stream is stored without a header, so restoring finds no tag and reports unknown
    // rather than an error.
    EXPECT_EQ(run(data, 1), crUnknown);
}

TEST(Compressor, RandomDataStaysPlain)
{
    const QByteArray input = randomBytes(100, 1);
    QByteArray data = input;
    // Random bytes don't shrink, and the header would add 12 more, so the stream keeps its input.
    EXPECT_EQ(run(data, 0), crOk);
    EXPECT_EQ(data, input);
    EXPECT_EQ(run(data, 1), crUnknown);
    EXPECT_EQ(data, input);
}

TEST(Compressor, RepeatedByteCompressesBehindTheHeader)
{
    const QByteArray input(10000, 'a');
    QByteArray data = input;
    EXPECT_EQ(run(data, 0), crOk);
    // 10000 is 0x2710, stored as 10 27 00 00. The length 14 is given because the literal contains
    // zero bytes.
    EXPECT_TRUE(data.startsWith(QByteArray("\x5A\x4C\x49\x42\x10\x27\x00\x00\x00\x00\x00\x00\x78\x9C", 14)));
    EXPECT_LT(data.size(), 100);
    EXPECT_EQ(run(data, 1), crOk);
    EXPECT_EQ(data, input);
}

TEST(Compressor, EqualSizeStaysPlain)
{
    // Find a length whose compressed size plus the header equals it exactly.
    for (int n = 1; n < 400; ++n) {
        // Half random and half repeated bytes: the first part hardly shrinks, the second nearly
        // vanishes, so some length lands exactly on the limit.
        QByteArray input = randomBytes(n / 2, unsigned(n)) + QByteArray(n - n / 2, 'q');
        if (zlibOf(input).size() + 12 != input.size())
            continue;
        QByteArray data = input;
        EXPECT_EQ(run(data, 0), crOk);
        // Compression has to win by at least one byte; at equal size the plain form is kept.
        EXPECT_EQ(data, input) << n;
        return;
    }
    GTEST_SKIP() << "no input of that exact size found";
}

TEST(Compressor, EveryInputRoundTrips)
{
    // The lengths surround the limits of the format: 3 and 4 the tag, 11 to 13 the header.
    for (int n : {0, 1, 3, 4, 11, 12, 13, 50, 1000, 70000}) {
        for (const QByteArray &input : {randomBytes(n, unsigned(n)), QByteArray(n, 'x'),
                                        QByteArray("ZLIB").repeated(n / 4 + 1).left(n)}) {
            QByteArray data = input;
            ASSERT_EQ(run(data, 0), crOk);
            // Taken from the outcome, so the test doesn't have to repeat the size rule.
            const bool leftPlain = data == input;
            const TCompressResult r = run(data, 1);
            if (leftPlain && input.startsWith("ZLIB")) {
                // Plain data that looks compressed cannot be told apart; it must
                // fail rather than turn into something else.
                EXPECT_EQ(r, crError) << n;
                continue;
            }
            EXPECT_EQ(r, leftPlain ? crUnknown : crOk) << n;
            EXPECT_EQ(data, input) << n;
        }
    }
}

TEST(Compressor, ShortHeaderIsAnError)
{
    QByteArray data("ZLIB\x00\x00", 6);
    // The tag is there but the header breaks off after 6 of its 12 bytes, so this is an error and
    // not unknown data.
    EXPECT_EQ(run(data, 1), crError);
}

TEST(Compressor, OtherFormatsAreNeverTakenForCompressed)
{
    for (QByteArray input : {QByteArray("\xFF\x0A\x00TMSB\x00", 9), QByteArray("BM\x36\x00\x00\x00", 6)}) {
        QByteArray data = input;
        EXPECT_EQ(run(data, 1), crUnknown);
        EXPECT_EQ(data, input);
    }
}

TEST(Compressor, BrokenCompressedDataIsAnError)
{
    const QByteArray plain(5000, 'k');
    // The header promises 6000 bytes while the stream yields 5000.
    QByteArray tooShort = header(6000) + zlibOf(plain);
    EXPECT_EQ(run(tooShort, 1), crError);

    QByteArray corrupt = header(5000) + zlibOf(plain);
    // Byte 20 lies behind the 12-byte header, inside the compressed stream.
    corrupt[20] = char(corrupt[20] ^ 0x55);
    EXPECT_EQ(run(corrupt, 1), crError);

    QByteArray truncated = header(5000) + zlibOf(plain).left(6);
    EXPECT_EQ(run(truncated, 1), crError);

    // A size no deflate stream of this length can produce: refused, not allocated.
    QByteArray huge = header(0x7FFFFFFF) + zlibOf(plain);
    EXPECT_EQ(run(huge, 1), crError);
    QByteArray negative = header(-1) + zlibOf(plain);
    EXPECT_EQ(run(negative, 1), crError);
}

TEST(Compressor, CountZeroGivesAnEmptyStream)
{
    QByteArray data = header(0) + zlibOf("anything");
    // The count decides: nothing is kept, although the stream holds eight characters.
    EXPECT_EQ(run(data, 1), crOk);
    EXPECT_TRUE(data.isEmpty());
}

TEST(Compressor, BytesBeyondCountAreIgnored)
{
    QByteArray data = header(10) + zlibOf(QByteArray(100, 'm'));
    // The stream holds 100 bytes and the header asks for 10; the surplus is dropped without an
    // error.
    EXPECT_EQ(run(data, 1), crOk);
    EXPECT_EQ(data, QByteArray(10, 'm'));
}

TEST(Compressor, UnknownModeDoesNothing)
{
    const QByteArray input(1000, 'z');
    QByteArray data = input;
    EXPECT_EQ(run(data, 2), crError);
    EXPECT_EQ(data, input);
}

// The 80-bit extended codec of stream values.

#include "platform/vcl/Extended80.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

std::vector<std::uint8_t> ext(double v)
{
    std::vector<std::uint8_t> b(ExtendedSize);
    doubleToExtended(v, b.data());
    return b;
}

std::uint64_t bitsOf(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

double roundTrip(double v)
{
    std::uint8_t b[ExtendedSize];
    doubleToExtended(v, b);
    return extendedToDouble(b);
}

} // namespace

TEST(Extended80, KnownEncodings)
{
    using B = std::vector<std::uint8_t>;
    EXPECT_EQ(ext(1.0), (B{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    EXPECT_EQ(ext(-2.0), (B{0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}));
    EXPECT_EQ(ext(0.5), (B{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F}));
    EXPECT_EQ(ext(0.0), (B{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ext(-0.0), (B{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}));
    EXPECT_EQ(ext(std::numeric_limits<double>::infinity()), (B{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}));
    // 0.1: the double's 53 bits, then zeros.
    EXPECT_EQ(ext(0.1), (B{0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}));
}

TEST(Extended80, EveryDoubleRoundTripsExactly)
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  1.0 / 3.0,
                                  123456.789,
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min() / 3,
                                  std::numeric_limits<double>::epsilon(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    std::mt19937_64 rng(42);
    for (int i = 0; i < 200000; ++i)
        values.push_back(std::bit_cast<double>(rng())); // every exponent, denormals and NaNs included
    for (double v : values) {
        const double back = roundTrip(v);
        if (std::isnan(v))
            EXPECT_EQ(bitsOf(back), bitsOf(v)) << "NaN payload";
        else
            ASSERT_EQ(bitsOf(back), bitsOf(v)) << v;
    }
}

TEST(Extended80, WiderValuesRoundToNearestEven)
{
    auto make = [](std::uint64_t mantissa, unsigned exponent) {
        std::uint8_t b[ExtendedSize];
        for (int i = 0; i < 8; ++i)
            b[i] = std::uint8_t(mantissa >> (8 * i));
        b[8] = std::uint8_t(exponent);
        b[9] = std::uint8_t(exponent >> 8);
        return extendedToDouble(b);
    };
    const std::uint64_t one = std::uint64_t(1) << 63;
    // 1 + half an ulp of double: a tie, stays at the even 1.0.
    EXPECT_EQ(make(one | 0x400, 0x3FFF), 1.0);
    // just above the tie rounds up.
    EXPECT_EQ(make(one | 0x401, 0x3FFF), std::nextafter(1.0, 2.0));
    // 1 + 1.5 ulp: a tie at an odd last bit, rounds up to even.
    EXPECT_EQ(make(one | 0xC00, 0x3FFF), 1.0 + 2 * std::numeric_limits<double>::epsilon());
    // All ones rounds up to 2.
    EXPECT_EQ(make(~std::uint64_t(0), 0x3FFF), 2.0);
    // Far beyond double: infinity; far below: zero.
    EXPECT_TRUE(std::isinf(make(one, 0x3FFF + 2000)));
    EXPECT_EQ(make(one, 0x3FFF - 2000), 0.0);
    // Half of the smallest denormal rounds to even (zero); a bit more rounds up.
    EXPECT_EQ(make(one, 0x3FFF - 1075), 0.0);
    EXPECT_EQ(make(one | 1, 0x3FFF - 1075), std::numeric_limits<double>::denorm_min());
}

#if defined(__x86_64__) || defined(__i386__)
// The x87 unit's own conversions are the reference where the machine has one.
TEST(Extended80, MatchesTheX87Unit)
{
    static_assert(std::numeric_limits<long double>::digits == 64);
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        const double v = std::bit_cast<double>(rng());
        if (std::isnan(v))
            continue;
        const long double wide = v;
        std::uint8_t expected[ExtendedSize];
        std::memcpy(expected, &wide, ExtendedSize);
        std::uint8_t got[ExtendedSize];
        doubleToExtended(v, got);
        ASSERT_EQ(std::memcmp(expected, got, ExtendedSize), 0) << v;

        // A random normal extended (integer bit set), narrowed by the unit.
        std::uint8_t raw[16] = {};
        const std::uint64_t m = rng() | (std::uint64_t(1) << 63);
        const std::uint64_t e = rng() % 0x7FFF;
        std::memcpy(raw, &m, 8);
        raw[8] = std::uint8_t(e);
        raw[9] = std::uint8_t((e >> 8) | ((rng() & 1) << 7));
        long double x;
        std::memcpy(&x, raw, sizeof x);
        const double narrowed = double(x);
        ASSERT_EQ(bitsOf(extendedToDouble(raw)), bitsOf(narrowed)) << i;
    }
}
#endif

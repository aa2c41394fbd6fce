/*
 * Converts between double bit patterns and the ten-byte form with integer operations alone, so the
 * host's floating-point rounding mode plays no part. Writing splits the double into sign, exponent
 * and fraction and hands a rebuilt significand to store. Reading gathers the significand,
 * normalises it, rounds it to double precision and lets fromBits add the sign. No state is kept
 * between calls.
 */
#include "platform/vcl/Extended80.h"

#include <bit>
#include <cstring>

namespace
{

constexpr int ExtBias = 16383;
constexpr int DblBias = 1023;
constexpr std::uint64_t IntegerBit = std::uint64_t(1) << 63;
constexpr std::uint64_t FracMask52 = (std::uint64_t(1) << 52) - 1;

void store(std::uint8_t out[ExtendedSize], bool negative, int exponent, std::uint64_t mantissa)
{
    for (int i = 0; i < 8; ++i)
        out[i] = std::uint8_t(mantissa >> (8 * i));
    const unsigned top = (negative ? 0x8000u : 0u) | unsigned(exponent & 0x7FFF);
    out[8] = std::uint8_t(top);
    out[9] = std::uint8_t(top >> 8);
}

double fromBits(bool negative, std::uint64_t bits)
{
    return std::bit_cast<double>(bits | (negative ? std::uint64_t(1) << 63 : 0));
}

} // namespace

void doubleToExtended(double value, std::uint8_t out[ExtendedSize])
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exp = int((bits >> 52) & 0x7FF);
    const std::uint64_t frac = bits & FracMask52;

    if (exp == 0x7FF) { // infinity or NaN, payload kept in the top fraction bits
        store(out, negative, 0x7FFF, IntegerBit | (frac << 11));
    } else if (exp != 0) {
        // Rebiasing cannot leave the 15-bit range. For 1.0, exp is 1023 and frac 0, so the
        // exponent field becomes 16383 and the significand is IntegerBit alone.
        store(out, negative, exp - DblBias + ExtBias, IntegerBit | (frac << 11));
    } else if (frac == 0) {
        store(out, negative, 0, 0);
    } else {                                         // denormal double: a normal extended
        // The highest set bit moves up to the integer bit. The smallest denormal has frac 1, so
        // top is 0, the exponent field is 15309 and the shift is 63.
        const int top = 63 - std::countl_zero(frac); // 0..51
        store(out, negative, top - 1074 + ExtBias, frac << (63 - top));
    }
}

double extendedToDouble(const std::uint8_t in[ExtendedSize])
{
    std::uint64_t m = 0;
    for (int i = 7; i >= 0; --i)
        m = (m << 8) | in[i];
    const unsigned top = unsigned(in[8]) | (unsigned(in[9]) << 8);
    const bool negative = (top & 0x8000u) != 0;
    const int e = int(top & 0x7FFF);

    if (e == 0x7FFF) {
        // The integer bit is ignored here; a fraction of zero means infinity.
        if ((m & ~IntegerBit) == 0)
            return fromBits(negative, std::uint64_t(0x7FF) << 52);
        std::uint64_t frac = (m >> 11) & FracMask52;
        if (frac == 0)
            frac = std::uint64_t(1) << 51; // a NaN whose payload sits below double precision
        return fromBits(negative, (std::uint64_t(0x7FF) << 52) | frac);
    }
    if (m == 0)
        return fromBits(negative, 0);

    // value = m * 2^(e' - 16383 - 63), e' = 1 for the extended denormals.
    const int lz = std::countl_zero(m);
    // Zero was returned above; for it the count would be 64, and a shift that wide is undefined.
    m <<= lz;
    int E = (e == 0 ? 1 : e) - ExtBias - lz; // value = 1.f * 2^E, m normalised

    if (E > DblBias)
        return fromBits(negative, std::uint64_t(0x7FF) << 52);

    if (E >= 1 - DblBias) {
        // Keeps 53 bits. Of the 11 dropped, 0x400 is exactly half, and a tie rounds up only when
        // the kept value is odd.
        std::uint64_t keep = m >> 11;
        const std::uint64_t rem = m & 0x7FF;
        if (rem > 0x400 || (rem == 0x400 && (keep & 1)))
            ++keep;
        // Rounding up 53 one-bits gives 2^53, which needs halving and the next exponent.
        if (keep >> 53) {
            keep >>= 1;
            ++E;
            if (E > DblBias)
                return fromBits(negative, std::uint64_t(0x7FF) << 52);
        }
        return fromBits(negative, (std::uint64_t(E + DblBias) << 52) | (keep & FracMask52));
    }

    // Denormal result: the significand shifted right by s bits, rounded.
    const int s = 11 + (1 - DblBias - E);
    // From 65 places on, the value is below half the smallest denormal, so zero is the rounded
    // result. The test also keeps the 128-bit shift below its width.
    if (s >= 66)
        return fromBits(negative, 0);
    const unsigned __int128 wide = static_cast<unsigned __int128>(m) << 64;
    const unsigned __int128 shifted = wide >> s; // 64 guard bits below the kept ones
    std::uint64_t keep = std::uint64_t(shifted >> 64);
    const std::uint64_t rem = std::uint64_t(shifted);
    const std::uint64_t half = std::uint64_t(1) << 63;
    if (rem > half || (rem == half && (keep & 1)))
        ++keep; // may carry into the smallest normal, which the encoding absorbs
    return fromBits(negative, keep);
}

#pragma once

// The 10-byte x87 extended floating-point format of stream values (vaExtended):
// little-endian 64-bit significand with an explicit integer bit, then 15 bits
// of exponent (bias 16383) and the sign bit.
//
// Every double converts to it exactly and back to the same double (payloads of
// NaNs included); other extended values round to the nearest double, ties to
// even, overflowing to infinity and underflowing through the denormals to zero.

#include <cstdint>

constexpr int ExtendedSize = 10;

void doubleToExtended(double value, std::uint8_t out[ExtendedSize]);
double extendedToDouble(const std::uint8_t in[ExtendedSize]);

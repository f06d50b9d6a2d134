// Decimal text to 80-bit numbers and back, exact on every back end: the nearest number to any
// decimal literal, and any count of correctly rounded significant digits of a number.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/number/ext80_bits.h"

// The nearest Ext80 (ties to even) to digits * 10^exponent, where digits holds only '0'..'9'
// (any length, leading zeros allowed; empty or all zeros gives +0). Beyond the largest finite
// number the result is +infinity; below the smallest denormal, +0.
Ext80Bits DecimalToExt80(std::string_view digits, std::int32_t exponent);

// Writes the first count (1..kMaxDecimalDigits) significant digits of a finite, nonzero value's
// magnitude, correctly rounded to nearest (ties to even), as characters to digits and returns
// the decimal exponent E of the first one: |value| ~ d1.d2d3... * 10^E. The sign is ignored;
// unnormals and pseudo-denormals count by the value their fields denote.
inline constexpr int kMaxDecimalDigits = 40;
int Ext80ToDecimalDigits(Ext80Bits value, int count, char* digits);

// What the tests of the decimal conversions reach beyond the public functions: the careful
// paths alone, in exact big integers, to hold the fast attempts against. Same contracts as
// DecimalToExt80 and Ext80ToDecimalDigits.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/number/ext80_bits.h"

namespace decimal_conversion_internal {

Ext80Bits DecimalToExt80Careful(std::string_view digits, std::int32_t exponent);
int Ext80ToDecimalDigitsCareful(Ext80Bits value, int count, char* digits);

}  // namespace decimal_conversion_internal

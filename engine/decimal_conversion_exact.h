// The exact big-integer paths of the decimal conversions alone, for the tests that hold the
// fast paths against them. Same contracts as DecimalToExt80 and Ext80ToDecimalDigits.
#pragma once

#include "decimal_conversion.h"

Ext80Bits DecimalToExt80Exactly(std::string_view digits, std::int32_t exponent);
int Ext80ToDecimalDigitsExactly(Ext80Bits value, int count, char* digits);

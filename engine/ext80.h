// Ext80: the x87 80-bit extended-precision number every engine value is made of,
// with helpers to build a value from its bit fields and to read them back.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

using Ext80 = long double;

static_assert(std::numeric_limits<Ext80>::digits == 64,
              "Ext80 must be the x87 80-bit format with a 64-bit significand");
static_assert(std::numeric_limits<Ext80>::max_exponent == 16384 && sizeof(Ext80) == 16,
              "Ext80 must be the x87 80-bit format stored in 16 bytes");

// The in-memory layout of an Ext80 on x86-64: significand (explicit integer bit), then the
// 16-bit word of sign and biased exponent, then six bytes of padding.
struct Ext80Fields {
  std::uint64_t Significand;
  std::uint16_t SignExponent;
  std::uint16_t Padding[3];
};
static_assert(sizeof(Ext80Fields) == sizeof(Ext80));

constexpr Ext80 MakeExt80(std::uint16_t signExponent, std::uint64_t significand) {
  return std::bit_cast<Ext80>(Ext80Fields{significand, signExponent, {0, 0, 0}});
}

constexpr std::uint16_t SignExponentOf(Ext80 value) {
  return std::bit_cast<Ext80Fields>(value).SignExponent;
}

constexpr std::uint64_t SignificandOf(Ext80 value) {
  return std::bit_cast<Ext80Fields>(value).Significand;
}

constexpr std::uint16_t BiasedExponentOf(Ext80 value) { return SignExponentOf(value) & 0x7FFF; }

constexpr bool SignBitOf(Ext80 value) { return (SignExponentOf(value) & 0x8000) != 0; }

// The fields of an 80-bit extended number as plain integers, the one decoder that takes them
// apart, and the fault flags arithmetic raises: the common ground of both arithmetic back ends,
// the elementary functions and the decimal conversions, which work on integers alone.
#pragma once

#include <bit>
#include <cstdint>

struct Ext80Bits {
  std::uint16_t SignExponent = 0;  // sign bit, then the biased exponent (bias 16383)
  std::uint64_t Significand = 0;   // with its explicit integer bit on top

  friend constexpr bool operator==(const Ext80Bits&, const Ext80Bits&) = default;
};

// Fault flags, at the places the x87 status word keeps them. The engine reads only the first
// three; the others are raised where they are cheap to know.
enum FaultFlag : unsigned {
  kFaultInvalid    = 0x01,
  kFaultZeroDivide = 0x04,
  kFaultOverflow   = 0x08,
  kFaultUnderflow  = 0x10,
  kFaultInexact    = 0x20,
};

inline constexpr std::uint16_t kExt80Bias = 16383;
inline constexpr std::uint16_t kExt80ExponentMask = 0x7FFF;
inline constexpr std::uint64_t kExt80IntegerBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kExt80QuietBit = std::uint64_t{1} << 62;

// The quiet not-a-number an invalid operation gives when no operand is one ("indefinite").
inline constexpr Ext80Bits kExt80Indefinite{0xFFFF, 0xC000000000000000};

// What an 80-bit pattern holds, as the x87 unit reads it. The unit computes with zeros,
// denormals, pseudo-denormals (exponent zero, integer bit set) and normal numbers, and refuses
// unnormals (integer bit clear above exponent zero) and pseudo-infinities and pseudo-NaNs
// (integer bit clear at the top exponent) as invalid operands.
enum class Ext80Class {
  kZero,
  kDenormal,  // a pseudo-denormal too: both weigh 2^(1 - bias - 63) per unit
  kNormal,
  kInfinity,
  kQuietNaN,
  kSignallingNaN,
  kUnnormal,
  kPseudoNaN,  // a pseudo-infinity too
};

// The fields of an 80-bit pattern taken apart. A denormal, normal or unnormal other than zero
// is Significand * 2^(Exponent - 63) with Significand's top bit set; otherwise Significand holds
// the pattern's own and Exponent is 0.
struct DecodedExt80 {
  Ext80Class Class;
  bool Negative;
  int Exponent;  // unbiased: the weight of Significand's top bit
  std::uint64_t Significand;
};

constexpr DecodedExt80 DecodeExt80(Ext80Bits x) {
  const bool negative = (x.SignExponent & 0x8000) != 0;
  const int biased = x.SignExponent & kExt80ExponentMask;
  const std::uint64_t s = x.Significand;
  const bool integerBit = (s & kExt80IntegerBit) != 0;
  if (biased == kExt80ExponentMask) {
    if (!integerBit) return {Ext80Class::kPseudoNaN, negative, 0, s};
    if (s == kExt80IntegerBit) return {Ext80Class::kInfinity, negative, 0, s};
    return {(s & kExt80QuietBit) != 0 ? Ext80Class::kQuietNaN : Ext80Class::kSignallingNaN,
            negative, 0, s};
  }
  if (biased == 0) {
    if (s == 0) return {Ext80Class::kZero, negative, 0, 0};
    // The exponent zero counts as one, with or without the integer bit.
    const int shift = std::countl_zero(s);
    return {Ext80Class::kDenormal, negative, 1 - kExt80Bias - shift, s << shift};
  }
  if (!integerBit) {
    if (s == 0) return {Ext80Class::kUnnormal, negative, 0, 0};
    const int shift = std::countl_zero(s);
    return {Ext80Class::kUnnormal, negative, biased - kExt80Bias - shift, s << shift};
  }
  return {Ext80Class::kNormal, negative, biased - kExt80Bias, s};
}

// A number the arithmetic computes with, other than zero: a denormal or a normal number.
constexpr bool IsNonzeroNumber(Ext80Class c) {
  return c == Ext80Class::kDenormal || c == Ext80Class::kNormal;
}

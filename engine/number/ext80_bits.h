// The fields of an 80-bit extended number as plain integers, and the fault flags arithmetic
// raises: the common ground of both arithmetic back ends, the engine's own elementary
// functions and its decimal conversions, which work on integers alone.
#pragma once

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

// Ext80: the 80-bit extended-precision number every engine value is made of, on one of two back
// ends chosen at build time, and the functions both offer: bit fields in and out, Abs, Trunc,
// Sqrt and the truncating conversion to a 32-bit integer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/number/ext80_bits.h"

// The native back end is the x87 unit's long double; every other target, and any build that
// asks for it, computes the same results in integers.
#if defined(VELKARO_PORTABLE_EXT80) && VELKARO_PORTABLE_EXT80
#define VELKARO_NATIVE_EXT80 0
#elif (defined(__x86_64__) || defined(__i386__)) && defined(__LDBL_MANT_DIG__) && \
    __LDBL_MANT_DIG__ == 64
#define VELKARO_NATIVE_EXT80 1
#else
#define VELKARO_NATIVE_EXT80 0
#endif

#if VELKARO_NATIVE_EXT80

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
  unsigned char Padding[6];  // bytes, which a constant bit_cast may leave indeterminate
};
static_assert(sizeof(Ext80Fields) == sizeof(Ext80));

constexpr Ext80 MakeExt80(std::uint16_t signExponent, std::uint64_t significand) {
  return std::bit_cast<Ext80>(Ext80Fields{significand, signExponent, {}});
}

// At run time each field is read on its own: the x87 unit stores 10 bytes, and reading 16 back
// at once waits for the store to drain (a stall that cost a tenth of a literal's reading).
constexpr std::uint16_t SignExponentOf(Ext80 value) {
  if (std::is_constant_evaluated()) return std::bit_cast<Ext80Fields>(value).SignExponent;
  std::uint16_t word;
  std::memcpy(&word, reinterpret_cast<const unsigned char*>(&value) + 8, sizeof word);
  return word;
}

constexpr std::uint64_t SignificandOf(Ext80 value) {
  if (std::is_constant_evaluated()) return std::bit_cast<Ext80Fields>(value).Significand;
  std::uint64_t significand;
  std::memcpy(&significand, &value, sizeof significand);
  return significand;
}

// The compiler's own x87 code for each: fabs, frndint toward zero, fsqrt, fistp toward zero.
inline Ext80 Abs(Ext80 x) { return __builtin_fabsl(x); }
inline Ext80 Trunc(Ext80 x) { return __builtin_truncl(x); }
inline Ext80 Sqrt(Ext80 x) { return __builtin_sqrtl(x); }
inline std::int32_t ToInt32(Ext80 x) { return static_cast<std::int32_t>(x); }

// An Ext80 at rest (in a token, on the parse stack, in a table): its significand and its
// sign-and-exponent word, laid out as the x87 unit stores them. Copies move the two fields with
// integer instructions; the x87 unit loads the value straight from its place (fldt) only for an
// arithmetic step, and stores a result there once (fstpt). An 80-bit load and store per copy
// cost several times an integer move, and a 16-byte copy of a place the unit has just written
// would wait for its 10-byte store to drain.
class Ext80Slot {
 public:
  constexpr Ext80Slot() = default;
  constexpr Ext80Slot(Ext80 value) {  // a slot stands wherever a value may
    if (std::is_constant_evaluated()) {
      Significand = SignificandOf(value);
      SignExponent = SignExponentOf(value);
    } else {
      asm("fstpt %0" : "=m"(*this) : "t"(value) : "st");
    }
  }
  constexpr Ext80Slot(const Ext80Slot& other)
      : Significand(other.Significand), SignExponent(other.SignExponent) {}
  constexpr Ext80Slot& operator=(const Ext80Slot& other) {
    Significand = other.Significand;
    SignExponent = other.SignExponent;
    return *this;
  }
  Ext80Slot& operator=(Ext80 value) {  // a result goes straight to its place
    asm("fstpt %0" : "=m"(*this) : "t"(value) : "st");
    return *this;
  }
  operator Ext80() const {  // read wherever a value is
    Ext80 value;
    asm("fldt %1" : "=t"(value) : "m"(*this));
    return value;
  }
  constexpr Ext80Bits Bits() const { return {SignExponent, Significand}; }

 private:
  std::uint64_t Significand = 0;
  std::uint16_t SignExponent = 0;
};
static_assert(sizeof(Ext80Slot) == sizeof(Ext80));

#else

#include "engine/number/portable_ext80.h"

using Ext80 = PortableExt80;

constexpr Ext80 MakeExt80(std::uint16_t signExponent, std::uint64_t significand) {
  return PortableExt80(Ext80Bits{signExponent, significand});
}

constexpr std::uint16_t SignExponentOf(Ext80 value) { return value.SignExponentBits(); }
constexpr std::uint64_t SignificandOf(Ext80 value) { return value.SignificandBits(); }

// Abs, Trunc, Sqrt and ToInt32 are PortableExt80's own.

// An Ext80 at rest: the portable number is integers already, and is kept as it is.
class Ext80Slot {
 public:
  constexpr Ext80Slot() = default;
  constexpr Ext80Slot(Ext80 value) : Value(value) {}  // a slot stands wherever a value may
  constexpr operator Ext80() const { return Value; }  // read wherever a value is
  constexpr Ext80Bits Bits() const { return {Value.SignExponentBits(), Value.SignificandBits()}; }

 private:
  Ext80 Value = 0;
};

#endif

constexpr std::uint16_t BiasedExponentOf(Ext80 value) {
  return SignExponentOf(value) & kExt80ExponentMask;
}

constexpr bool SignBitOf(Ext80 value) { return (SignExponentOf(value) & 0x8000) != 0; }

constexpr Ext80Bits BitsOf(Ext80 value) { return {SignExponentOf(value), SignificandOf(value)}; }

constexpr Ext80 FromBits(Ext80Bits bits) { return MakeExt80(bits.SignExponent, bits.Significand); }

constexpr bool IsInfinity(Ext80 value) {
  return BiasedExponentOf(value) == kExt80ExponentMask && SignificandOf(value) == kExt80IntegerBit;
}

// PortableExt80: the x87 80-bit extended number in plain integers, computing exactly what the
// x87 unit computes with a 64-bit significand, rounding to nearest-even and every fault masked,
// and raising the same fault flags into a per-thread sticky status.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/number/ext80_bits.h"
#include "engine/number/wide_integer.h"

class PortableExt80;

namespace portable_ext80 {

using wide_integer::LeadingZeros;
using wide_integer::U128;

inline constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;  // the round bit of a tail

// Faults raised by this thread's operations since the status was last cleared.
inline thread_local unsigned tRaisedFaults = 0;

inline void Raise(unsigned faults) { tRaisedFaults |= faults; }

// A biased exponent 1..7FFE with the integer bit set: the only operands of the fast paths.
constexpr bool IsNormal(std::uint16_t signExponent, std::uint64_t significand) {
  return static_cast<unsigned>((signExponent & kExt80ExponentMask) - 1) < 0x7FFEu &&
         (significand & kExt80IntegerBit) != 0;
}

// The value high.tail * 2^(exponent - bias - 63), with high's top bit set and tail the bits
// below it (any lower nonzero bit already folded into its last one), rounded to an 80-bit
// number: to nearest-even, into denormals below the normal range, infinity above it.
constexpr Ext80Bits RoundSlowly(bool negative, std::int32_t exponent, std::uint64_t high,
                                std::uint64_t tail, unsigned& faults);

constexpr Ext80Bits Round(bool negative, std::int32_t exponent, std::uint64_t high,
                          std::uint64_t tail, unsigned& faults) {
  // Below 7FFE a carry out of the significand still leaves a finite normal number.
  if (exponent < 1 || exponent >= 0x7FFE) [[unlikely]]
    return RoundSlowly(negative, exponent, high, tail, faults);
  if (tail != 0) {
    faults |= kFaultInexact;
    if ((tail > kHalf || (tail == kHalf && (high & 1))) && ++high == 0) {
      high = kExt80IntegerBit;
      ++exponent;
    }
  }
  return {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent), high};
}

constexpr Ext80Bits RoundSlowly(bool negative, std::int32_t exponent, std::uint64_t high,
                                std::uint64_t tail, unsigned& faults) {
  const std::uint16_t sign = negative ? 0x8000 : 0;
  const bool roundsUp = tail > kHalf || (tail == kHalf && (high & 1));
  if (exponent >= 1) {
    if (roundsUp && ++high == 0) {
      high = kExt80IntegerBit;
      ++exponent;
    }
    if (tail != 0) faults |= kFaultInexact;
    if (exponent >= 0x7FFF) {
      faults |= kFaultOverflow | kFaultInexact;
      return {static_cast<std::uint16_t>(sign | 0x7FFF), kExt80IntegerBit};
    }
    return {static_cast<std::uint16_t>(sign | exponent), high};
  }
  // The x87 unit calls a result tiny when it is below the normal range after rounding to 64
  // bits with an unbounded exponent; a tiny result underflows only when it is also inexact.
  const bool tiny = !(exponent == 0 && high == ~std::uint64_t{0} && roundsUp);
  U128 m = (U128{high} << 64) | tail;
  const int shift = 1 - exponent;
  if (shift >= 128) {
    m = m != 0;
  } else {
    const bool lost = (m << (128 - shift)) != 0;
    m = (m >> shift) | lost;
  }
  high = static_cast<std::uint64_t>(m >> 64);
  tail = static_cast<std::uint64_t>(m);
  if (tail > kHalf || (tail == kHalf && (high & 1))) ++high;  // may reach the normal range
  if (tail != 0) faults |= tiny ? kFaultInexact | kFaultUnderflow : kFaultInexact;
  return {static_cast<std::uint16_t>(sign | (high >> 63)), high};
}

// The cores work on finite nonzero operands given as sign, exponent (below 1 for denormals)
// and a significand with its top bit set.
struct Finite {
  bool Negative;
  std::int32_t Exponent;
  std::uint64_t Significand;
};

constexpr Finite FiniteOf(std::uint16_t signExponent, std::uint64_t significand) {
  return {(signExponent & 0x8000) != 0, signExponent & kExt80ExponentMask, significand};
}

constexpr Ext80Bits AddFinite(Finite a, Finite b, unsigned& faults) {
  if (a.Exponent < b.Exponent || (a.Exponent == b.Exponent && a.Significand < b.Significand)) {
    const Finite larger = b;
    b = a;
    a = larger;
  }
  const bool subtract = a.Negative != b.Negative;
  if (subtract && a.Exponent == b.Exponent && a.Significand == b.Significand)
    return {0, 0};  // an exact cancellation is +0 when rounding to nearest
  // Two spare bits on top take the carry; 62 below keep a difference exact up to where a
  // folded sticky bit cannot reach the rounding.
  const U128 larger = U128{a.Significand} << 62;
  U128 smaller = U128{b.Significand} << 62;
  const std::int32_t distance = a.Exponent - b.Exponent;
  if (distance >= 127) {
    smaller = 1;
  } else if (distance > 0) {
    const bool lost = (smaller << (128 - distance)) != 0;
    smaller = (smaller >> distance) | lost;
  }
  U128 sum = subtract ? larger - smaller : larger + smaller;
  const int zeros = LeadingZeros(sum);
  sum <<= zeros;
  return Round(a.Negative, a.Exponent + 2 - zeros, static_cast<std::uint64_t>(sum >> 64),
               static_cast<std::uint64_t>(sum), faults);
}

constexpr Ext80Bits MultiplyFinite(Finite a, Finite b, unsigned& faults) {
  U128 product = U128{a.Significand} * b.Significand;
  std::int32_t exponent = a.Exponent + b.Exponent - kExt80Bias + 1;
  if ((product >> 127) == 0) {
    product <<= 1;
    --exponent;
  }
  return Round(a.Negative != b.Negative, exponent, static_cast<std::uint64_t>(product >> 64),
               static_cast<std::uint64_t>(product), faults);
}

constexpr Ext80Bits DivideFinite(Finite a, Finite b, unsigned& faults) {
  // The quotient of the significands scaled to [2^63, 2^64), and its tail from the remainder.
  const bool below = a.Significand < b.Significand;
  const U128 numerator = U128{a.Significand} << (below ? 64 : 63);
  const auto quotient = static_cast<std::uint64_t>(numerator / b.Significand);
  const auto remainder = static_cast<std::uint64_t>(numerator - U128{quotient} * b.Significand);
  std::uint64_t tail = 0;
  if (remainder != 0) {
    const std::uint64_t rest = b.Significand - remainder;  // 2r against d without overflow
    tail = remainder > rest ? kHalf | 1 : (remainder == rest ? kHalf : 1);
  }
  const std::int32_t exponent = a.Exponent - b.Exponent + kExt80Bias - (below ? 1 : 0);
  return Round(a.Negative != b.Negative, exponent, quotient, tail, faults);
}

// The integer square root of n in [2^126, 2^128): the largest r with r * r <= n.
constexpr std::uint64_t IntegerSquareRoot(U128 n) {
  std::uint64_t root = 0;
  for (std::uint64_t bit = kHalf; bit != 0; bit >>= 1) {
    const std::uint64_t trial = root | bit;
    if (U128{trial} * trial <= n) root = trial;
  }
  return root;
}

constexpr Ext80Bits SquareRootFinite(Finite a, unsigned& faults) {
  // An even power of two outside, the significand shifted so its root has 64 bits.
  const std::int32_t unbiased = a.Exponent - kExt80Bias;
  const int shift = ((unbiased - 63 - 63) & 1) == 0 ? 63 : 64;
  const U128 n = U128{a.Significand} << shift;
  const std::uint64_t root = IntegerSquareRoot(n);
  const U128 remainder = n - U128{root} * root;
  // The exact root lies above root + 1/2 exactly when the remainder exceeds root; it is never
  // exactly halfway.
  const std::uint64_t tail = remainder == 0 ? 0 : (remainder > root ? kHalf | 1 : 1);
  const std::int32_t exponent = (unbiased - 63 - shift) / 2 + 63 + kExt80Bias;
  return Round(false, exponent, root, tail, faults);
}

constexpr Ext80Bits FromMagnitude(bool negative, std::uint64_t magnitude) {
  if (magnitude == 0) return {0, 0};
  const int zeros = std::countl_zero(magnitude);
  return {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (kExt80Bias + 63 - zeros)),
          magnitude << zeros};
}

template <std::integral Integer>
constexpr Ext80Bits FromInteger(Integer value) {
  if constexpr (std::is_signed_v<Integer>) {
    if (value < 0) return FromMagnitude(true, 0 - static_cast<std::uint64_t>(value));
  }
  return FromMagnitude(false, static_cast<std::uint64_t>(value));
}

// The host's long double, exactly when it is the x87 format, else rounded to nearest-even.
template <typename Host>
constexpr Ext80Bits FromHost(Host host) {
  using Limits = std::numeric_limits<Host>;
  if constexpr (Limits::digits == 64) {
    struct Fields {
      std::uint64_t Significand;
      std::uint16_t SignExponent;
      unsigned char Padding[6];  // bytes, which a constant bit_cast may leave indeterminate
    };
    const auto fields = std::bit_cast<Fields>(host);
    return {fields.SignExponent, fields.Significand};
  } else {
    // IEEE binary128 (or binary64 where long double is a double): a sign, a biased exponent and
    // a fraction below an implicit integer bit.
    constexpr int kFractionBits = Limits::digits - 1;
    constexpr int kExponentBits = Limits::digits == 113 ? 15 : 11;
    constexpr std::int32_t kHostBias = (1 << (kExponentBits - 1)) - 1;
    U128 bits;
    if constexpr (Limits::digits == 113) {
      bits = std::bit_cast<U128>(host);
    } else {
      static_assert(Limits::digits == 53, "long double of an unknown format");
      bits = std::bit_cast<std::uint64_t>(host);
    }
    const bool negative = ((bits >> (kFractionBits + kExponentBits)) & 1) != 0;
    const auto biased =
        static_cast<std::int32_t>((bits >> kFractionBits) & ((1u << kExponentBits) - 1));
    const U128 fraction = bits & ((U128{1} << kFractionBits) - 1);
    const std::uint16_t sign = negative ? 0x8000 : 0;
    if (biased == (1 << kExponentBits) - 1) {
      if (fraction == 0) return {static_cast<std::uint16_t>(sign | 0x7FFF), kExt80IntegerBit};
      const auto payload = static_cast<std::uint64_t>(fraction << (127 - kFractionBits) >> 64);
      return {static_cast<std::uint16_t>(sign | 0x7FFF), kExt80IntegerBit | payload};
    }
    if (biased == 0 && fraction == 0) return {sign, 0};
    U128 m = biased == 0 ? fraction : fraction | (U128{1} << kFractionBits);
    const int zeros = LeadingZeros(m);
    m <<= zeros;
    // The top bit of m weighs 2^(biased' - host bias), biased' being 1 for a denormal.
    const std::int32_t exponent =
        (biased == 0 ? 1 : biased) - kHostBias + kExt80Bias + 127 - kFractionBits - zeros;
    unsigned faults = 0;
    return RoundSlowly(negative, exponent, static_cast<std::uint64_t>(m >> 64),
                       static_cast<std::uint64_t>(m), faults);
  }
}

// The out-of-line paths: operands that are not all normal numbers.
Ext80Bits AddSlowly(Ext80Bits a, Ext80Bits b, bool subtract, unsigned& faults);
Ext80Bits MultiplySlowly(Ext80Bits a, Ext80Bits b, unsigned& faults);
Ext80Bits DivideSlowly(Ext80Bits a, Ext80Bits b, unsigned& faults);
Ext80Bits SquareRootSlowly(Ext80Bits a, unsigned& faults);

enum class Order { kLess, kEqual, kGreater, kUnordered };
// signalling: the ordered relations raise invalid for any not-a-number, equality only for a
// signalling one (both for an unsupported encoding), as the compilers' fcomi and fucomi do.
Order CompareSlowly(Ext80Bits a, Ext80Bits b, bool signalling);

}  // namespace portable_ext80

// Aligned like the x87 long double, so that structures keep one layout on both back ends.
class alignas(16) PortableExt80 {
 public:
  PortableExt80() = default;

  // Integers convert exactly, as the x87 unit loads them.
  template <std::integral Integer>
  constexpr PortableExt80(Integer value)  // NOLINT: numbers mix freely with integers
      : PortableExt80(portable_ext80::FromInteger(value)) {}

  // For tests' literal tables only: the host's long double (see FromHost).
  constexpr PortableExt80(long double host)  // NOLINT: tables are written as literals
      : PortableExt80(portable_ext80::FromHost<long double>(host)) {}

  constexpr explicit PortableExt80(Ext80Bits bits)
      : Significand(bits.Significand), SignExponent(bits.SignExponent) {}

  constexpr Ext80Bits Bits() const { return {SignExponent, Significand}; }
  constexpr std::uint16_t SignExponentBits() const { return SignExponent; }
  constexpr std::uint64_t SignificandBits() const { return Significand; }

  friend PortableExt80 operator+(PortableExt80 a, PortableExt80 b) { return Add(a, b, false); }
  friend PortableExt80 operator-(PortableExt80 a, PortableExt80 b) { return Add(a, b, true); }

  friend PortableExt80 operator*(PortableExt80 a, PortableExt80 b) {
    using namespace portable_ext80;
    unsigned faults = 0;
    const Ext80Bits r =
        IsNormal(a.SignExponent, a.Significand) && IsNormal(b.SignExponent, b.Significand)
            ? MultiplyFinite(a.Finite(), b.Finite(), faults)
            : MultiplySlowly(a.Bits(), b.Bits(), faults);
    return Raised(r, faults);
  }

  friend PortableExt80 operator/(PortableExt80 a, PortableExt80 b) {
    using namespace portable_ext80;
    unsigned faults = 0;
    const Ext80Bits r =
        IsNormal(a.SignExponent, a.Significand) && IsNormal(b.SignExponent, b.Significand)
            ? DivideFinite(a.Finite(), b.Finite(), faults)
            : DivideSlowly(a.Bits(), b.Bits(), faults);
    return Raised(r, faults);
  }

  // Only the sign changes, whatever the operand, as fchs does.
  friend constexpr PortableExt80 operator-(PortableExt80 a) {
    a.SignExponent ^= 0x8000;
    return a;
  }
  friend constexpr PortableExt80 operator+(PortableExt80 a) { return a; }

  PortableExt80& operator+=(PortableExt80 b) { return *this = *this + b; }
  PortableExt80& operator-=(PortableExt80 b) { return *this = *this - b; }
  PortableExt80& operator*=(PortableExt80 b) { return *this = *this * b; }
  PortableExt80& operator/=(PortableExt80 b) { return *this = *this / b; }

  friend bool operator==(PortableExt80 a, PortableExt80 b) {
    return Compare(a, b, false) == portable_ext80::Order::kEqual;
  }
  friend bool operator!=(PortableExt80 a, PortableExt80 b) { return !(a == b); }
  friend bool operator<(PortableExt80 a, PortableExt80 b) {
    return Compare(a, b, true) == portable_ext80::Order::kLess;
  }
  friend bool operator>(PortableExt80 a, PortableExt80 b) {
    return Compare(a, b, true) == portable_ext80::Order::kGreater;
  }
  friend bool operator<=(PortableExt80 a, PortableExt80 b) {
    const portable_ext80::Order order = Compare(a, b, true);
    return order == portable_ext80::Order::kLess || order == portable_ext80::Order::kEqual;
  }
  friend bool operator>=(PortableExt80 a, PortableExt80 b) {
    const portable_ext80::Order order = Compare(a, b, true);
    return order == portable_ext80::Order::kGreater || order == portable_ext80::Order::kEqual;
  }

  friend PortableExt80 Sqrt(PortableExt80 a) {
    using namespace portable_ext80;
    unsigned faults = 0;
    const Ext80Bits r = IsNormal(a.SignExponent, a.Significand) && a.SignExponent < 0x8000
                            ? SquareRootFinite(a.Finite(), faults)
                            : SquareRootSlowly(a.Bits(), faults);
    return Raised(r, faults);
  }

  // The sign bit cleared, whatever the operand, as fabs does.
  friend constexpr PortableExt80 Abs(PortableExt80 a) {
    a.SignExponent &= kExt80ExponentMask;
    return a;
  }

  friend PortableExt80 Trunc(PortableExt80 a);   // as frndint rounding toward zero
  friend std::int32_t ToInt32(PortableExt80 a);  // as fistp to 32 bits rounding toward zero

 private:
  constexpr portable_ext80::Finite Finite() const {
    return portable_ext80::FiniteOf(SignExponent, Significand);
  }

  static PortableExt80 Raised(Ext80Bits r, unsigned faults) {
    if (faults != 0) portable_ext80::Raise(faults);
    return PortableExt80(r);
  }

  static PortableExt80 Add(PortableExt80 a, PortableExt80 b, bool subtract) {
    using namespace portable_ext80;
    unsigned faults = 0;
    Ext80Bits r;
    if (IsNormal(a.SignExponent, a.Significand) && IsNormal(b.SignExponent, b.Significand)) {
      portable_ext80::Finite right = b.Finite();
      right.Negative ^= subtract;
      r = AddFinite(a.Finite(), right, faults);
    } else {
      r = AddSlowly(a.Bits(), b.Bits(), subtract, faults);
    }
    return Raised(r, faults);
  }

  static portable_ext80::Order Compare(PortableExt80 a, PortableExt80 b, bool signalling) {
    using namespace portable_ext80;
    if (!IsNormal(a.SignExponent, a.Significand) || !IsNormal(b.SignExponent, b.Significand))
        [[unlikely]]
      return CompareSlowly(a.Bits(), b.Bits(), signalling);
    // Normal numbers order by sign, then by exponent and significand as one unsigned key.
    const bool negative = a.SignExponent >= 0x8000;
    if (negative != (b.SignExponent >= 0x8000)) return negative ? Order::kLess : Order::kGreater;
    const U128 keyA = (U128{a.SignExponent} << 64) | a.Significand;
    const U128 keyB = (U128{b.SignExponent} << 64) | b.Significand;
    if (keyA == keyB) return Order::kEqual;
    return (keyA < keyB) != negative ? Order::kLess : Order::kGreater;
  }

  std::uint64_t Significand = 0;   // with its explicit integer bit on top
  std::uint16_t SignExponent = 0;  // sign bit, then the biased exponent
};

static_assert(sizeof(PortableExt80) == 16 && std::is_trivially_copyable_v<PortableExt80>);

// The limits of the format, as the x87 long double's, so that generic code reads them alike.
template <>
class std::numeric_limits<PortableExt80> {
  static constexpr PortableExt80 Of(std::uint16_t signExponent, std::uint64_t significand) {
    return PortableExt80(Ext80Bits{signExponent, significand});
  }

 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_signaling_NaN = true;
  static constexpr std::float_denorm_style has_denorm = std::denorm_present;
  static constexpr bool has_denorm_loss = true;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
  static constexpr bool is_iec559 = true;
  static constexpr bool is_bounded = true;
  static constexpr bool is_modulo = false;
  static constexpr int digits = 64;
  static constexpr int digits10 = 18;
  static constexpr int max_digits10 = 21;
  static constexpr int radix = 2;
  static constexpr int min_exponent = -16381;
  static constexpr int min_exponent10 = -4931;
  static constexpr int max_exponent = 16384;
  static constexpr int max_exponent10 = 4932;
  static constexpr bool traps = false;
  static constexpr bool tinyness_before = false;

  static constexpr PortableExt80 min() { return Of(0x0001, 0x8000000000000000); }
  static constexpr PortableExt80 max() { return Of(0x7FFE, 0xFFFFFFFFFFFFFFFF); }
  static constexpr PortableExt80 lowest() { return Of(0xFFFE, 0xFFFFFFFFFFFFFFFF); }
  static constexpr PortableExt80 epsilon() { return Of(0x3FC0, 0x8000000000000000); }
  static constexpr PortableExt80 round_error() { return Of(0x3FFE, 0x8000000000000000); }
  static constexpr PortableExt80 infinity() { return Of(0x7FFF, 0x8000000000000000); }
  static constexpr PortableExt80 quiet_NaN() { return Of(0x7FFF, 0xC000000000000000); }
  static constexpr PortableExt80 signaling_NaN() { return Of(0x7FFF, 0xA000000000000000); }
  static constexpr PortableExt80 denorm_min() { return Of(0x0000, 0x0000000000000001); }
};

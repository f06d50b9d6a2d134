// Sine, cosine and arc tangent of 80-bit numbers in integers alone, correctly rounded: the value
// is computed in N-limb fixed point with a proven error bound, and when that interval straddles
// a rounding boundary of the 64-bit significand it is computed again with more limbs.
#include <array>
#include <bit>
#include <cstdint>

#include "engine/number/elementary.h"
#include "engine/number/internal/sin_cos_atan.h"
#include "engine/number/sin_cos_atan_tables.h"
#include "engine/number/wide_integer.h"

namespace {

using namespace wide_integer;
using std::uint64_t;

constexpr int kFastLimbs = 2;
constexpr int kCarefulLimbs = trig_tables::kLimbs;

// The series' lengths and the reduction's limbs of 2/pi at each precision: every omitted term
// lies below 2^-(64N+8). The fast sine and cosine use short series on a table (see below).
template <int N>
struct Terms;
template <>
struct Terms<kFastLimbs> {
  static constexpr int kLastOdd = 9;  // (2^-14)^10 < 2^-136, h below 2^-7
  static constexpr int kTwoOverPiLimbs = 3;
};
template <>
struct Terms<kCarefulLimbs> {
  static constexpr int kLastFactorial = 79;  // 80! > 2^392
  static constexpr int kLastOdd = 28;
  static constexpr int kTwoOverPiLimbs = 9;
};
static_assert(Terms<kCarefulLimbs>::kLastFactorial <= trig_tables::kLastFactorial);
static_assert(Terms<kCarefulLimbs>::kLastOdd <= trig_tables::kLastOdd);
static_assert(Terms<kCarefulLimbs>::kTwoOverPiLimbs < trig_tables::kTwoOverPiLimbs);

thread_local uint64_t CarefulPathCount = 0;

// The leading N limbs of a generated constant.
template <int N>
[[gnu::always_inline]] inline Limbs<N> FromTable(const uint64_t (&limbs)[trig_tables::kLimbs]) {
  Limbs<N> f;
  for (int i = 0; i < N; ++i) f.Limb[i] = limbs[i];
  return f;
}

// A positive number m 2^exp with 1/2 <= m < 1 (m zero for zero).
template <int N>
struct Num {
  Limbs<N> Mantissa;
  int Exponent;
};

template <int N>
[[gnu::always_inline]] inline Num<N> Normalize(const Limbs<N>& f, int exp) {
  const int shift = LeadingZeros(f);
  if (shift == 64 * N) return {f, 0};
  return {ShiftLeft(f, shift), exp - shift};
}

// z = m^2 2^(2 exp) as a fraction (exp <= 0), below the exact square by at most two units.
template <int N>
[[gnu::always_inline]] inline Limbs<N> Square(const Num<N>& r) {
  const int shift = -2 * r.Exponent;
  if (shift >= 64 * N) return Zero<N>();
  return ShiftRight(Mul(r.Mantissa, r.Mantissa), shift);
}

// Horner's scheme for c_first - z (c_{first+2} - z (c_{first+4} - ...)) over a table of positive
// coefficients falling fast enough that every partial sum stays positive.
template <int N>
Limbs<N> AlternatingSeries(const Limbs<N>& z, const uint64_t (*table)[trig_tables::kLimbs],
                           int first, int last, int step) {
  Limbs<N> t = FromTable<N>(table[last]);
  for (int n = last - step; n >= first; n -= step)
    t = Difference(FromTable<N>(table[n]), Mul(z, t));
  return t;
}

// The last term the short series on z = r^2 < 2^(2e) need, e <= -7: the first one left out,
// z^(J+1)/(first + 2J)! relative to the result, lies below 2^-126 (15! still fits 64 bits).
// None fits within six terms: -1.
constexpr int ShortSeriesLast(int first, int e) {
  for (int last = 0; last <= 5; ++last) {
    const int omitted = last + 1;
    uint64_t factorial = 1;
    for (int n = 2; n <= first + 2 * omitted; ++n) factorial *= static_cast<uint64_t>(n);
    if (2 * e * (omitted + 1) - (static_cast<int>(std::bit_width(factorial)) - 1) <= -126)
      return last;
  }
  return -1;
}
static_assert(ShortSeriesLast(3, -7) == 5 && ShortSeriesLast(2, -7) == 5);

// The sine's (first = 3) or cosine's (first = 2) last term for r < 2^e, by -e clamped to 7..64.
template <int First>
constexpr auto kShortSeriesLast = [] {
  std::array<int8_t, 65> last{};
  for (int i = 0; i <= 64; ++i)
    last[i] = static_cast<int8_t>(ShortSeriesLast(First, -(i < 7 ? 7 : i)));
  return last;
}();

// The sine's fast precision below 2^-7 settles for 2^-108 relative: the rounding test then fails
// on about one argument in 2^40. Its Horner steps from j on may be taken in 64 bits when their
// error, 2.3 2^-64, times z^(j+1) < 2^(2e(j+1)) in r z t stays below that: the first such j.
constexpr int FirstNarrowStep(int e) {
  int j = 0;
  while (2 * e * (j + 1) - 62 > -108) ++j;
  return j;
}
static_assert(FirstNarrowStep(-7) == 3 && FirstNarrowStep(-23) == 0);
constexpr uint64_t kCoarseSineError = (uint64_t{1} << 21) + 40;
constexpr auto kSineNarrowStep = [] {
  std::array<int8_t, 65> narrow{};
  for (int i = 0; i <= 64; ++i) narrow[i] = static_cast<int8_t>(FirstNarrowStep(-(i < 7 ? 7 : i)));
  return narrow;
}();

// The short series below 2^-7 (z < 2^-14): the terms 1/(First + 2j)! for j = 0..last by Horner's
// scheme, the partial sum from j = narrow on in 64 bits (within 2.3 2^-64: the table's, z's and
// the product's truncations) and the steps below it in 128 bits (each within 3 units).
template <int First>
[[gnu::always_inline]] inline Limbs<2> ShortFactorialSeries(const Limbs<2>& z, int last,
                                                            int narrow) {
  int j = last;
  Limbs<2> t;
  if (j >= narrow) {
    uint64_t tail = trig_tables::kInverseFactorial[First + 2 * j][0];
    while (j > narrow) {
      --j;
      tail = trig_tables::kInverseFactorial[First + 2 * j][0] -
             static_cast<uint64_t>((U128{z.Limb[0]} * tail) >> 64);
    }
    t = {{tail, 0}};
  } else {
    t = FromTable<2>(trig_tables::kInverseFactorial[First + 2 * j]);
  }
  while (j > 0) {
    --j;
    t = Difference(FromTable<2>(trig_tables::kInverseFactorial[First + 2 * j]), Mul(z, t));
  }
  return t;
}

// sin r = r (1 - z (1/3! - z (1/5! - ...))), z = r^2, for 0 < r < pi/4 + a little (the fast
// precision: below 2^-7): within 24 units of the result's last limb (each Horner step adds at
// most three, shrunk by z < 0.62), and 8 more for the terms the short series leave out; the
// fast precision's 64-bit steps add up to 2^-108 relative, 2^21 units.
template <int N>
[[gnu::always_inline]] inline Num<N> SinNear0(const Num<N>& r) {
  const Limbs<N> z = Square(r);
  Limbs<N> t;
  if constexpr (N == kFastLimbs) {
    const int i = -r.Exponent > 64 ? 64 : -r.Exponent;
    t = ShortFactorialSeries<3>(z, kShortSeriesLast<3>[i], kSineNarrowStep[i]);
  } else {
    t = AlternatingSeries(z, trig_tables::kInverseFactorial, 3, Terms<N>::kLastFactorial, 2);
  }
  return Normalize(Difference(r.Mantissa, Mul(r.Mantissa, Mul(z, t))), r.Exponent);
}

// cos r = 1 - z (1/2! - z (1/4! - ...)): within 8 units, and 4 more for the terms left out.
template <int N>
[[gnu::always_inline]] inline Num<N> CosNear0(const Num<N>& r) {
  const Limbs<N> z = Square(r);
  Limbs<N> t;
  if constexpr (N == kFastLimbs) {
    t = ShortFactorialSeries<2>(z, kShortSeriesLast<2>[-r.Exponent > 64 ? 64 : -r.Exponent], 6);
  } else {
    t = AlternatingSeries(z, trig_tables::kInverseFactorial, 2, Terms<N>::kLastFactorial - 1, 2);
  }
  const Limbs<N> w = Mul(z, t);
  if (IsZero(w)) {
    Limbs<N> one = Zero<N>();
    one.Limb[0] = uint64_t{1} << 63;
    return {one, 1};
  }
  return {Difference(Zero<N>(), w), 0};
}

constexpr uint64_t kCoarseTableError = (uint64_t{1} << 18) + 16;

// The fast precision's sin r or cos r for 1/128 < r < pi/4, within the returned number of units
// of the result's last limb: r = a + b with a = k/64 from the tables and |b| <= 1/128, where two
// short series run side by side: sin(a+b) = sin a - sin a (1 - cos b) + cos a sin b, and
// cos(a+b) = cos a - cos a (1 - cos b) - sin a sin b.
uint64_t SinOrCosByTable(const Num<2>& r, int k, bool cosine, Num<2>& result) {
  const Limbs<2> rFixed = ShiftRight(r.Mantissa, -r.Exponent);  // within a unit
  Limbs<2> a = Zero<2>();
  a.Limb[0] = static_cast<uint64_t>(k) << 58;
  Limbs<2> b = rFixed;
  const bool bNegative = Sub(b, a) != 0;
  if (bNegative) b = Difference(a, rFixed);
  const Limbs<2> sinA = FromTable<2>(trig_tables::kSinOfStep[k]);
  const Limbs<2> cosA = FromTable<2>(trig_tables::kCosOfStep[k]);
  Limbs<2> sum = cosine ? cosA : sinA;
  if (!IsZero(b)) {
    const Limbs<2> z = Mul(b, b);
    const Limbs<2> s = ShortFactorialSeries<3>(z, 4, 2);
    const Limbs<2> c = ShortFactorialSeries<2>(z, 4, 3);
    const Limbs<2> sinB = Difference(b, Mul(b, Mul(z, s)));
    const Limbs<2> oneMinusCosB = Mul(z, c);
    Sub(sum, Mul(sum, oneMinusCosB));
    const Limbs<2> cross = Mul(cosine ? sinA : cosA, sinB);
    if (bNegative != cosine)
      Sub(sum, cross);
    else
      Add(sum, cross);
  }
  // b within 1, z within 3, the series' 128-bit steps within 9, sin b and 1 - cos b within 3, the
  // tables within 1 each, the products within 2 each: 16 units, at 2^-7 and more. The fast
  // precision settles for 2^-110 beside: the sine's series from 1/7! on in 64 bits (2.3 2^-64
  // times z^2, then b z: 2^-111.8), the cosine's from 1/8! on (times z^4: 2^-118.8), the terms
  // b^13/13! and b^12/12! left out (2^-123.5 and 2^-112.8).
  result = Normalize(sum, 0);
  return (kCoarseTableError << LeadingZeros(sum)) + 1;
}

// sin r or cos r for 0 < r < pi/4, within the returned number of units of its last limb.
template <int N>
uint64_t SinOrCosNear0(const Num<N>& r, bool cosine, Num<N>& result) {
  if constexpr (N == kFastLimbs) {
    if (r.Exponent >= -6) {
      // r 64 rounded
      const auto k = static_cast<int>(((r.Mantissa.Limb[0] >> (57 - r.Exponent)) + 1) >> 1);
      if (k != 0) return SinOrCosByTable(r, k, cosine, result);
    }
  }
  if (cosine) {
    result = CosNear0(r);
    return 40;
  }
  result = SinNear0(r);
  return N == kFastLimbs ? kCoarseSineError : 40;
}

// The arc tangent's series factor t = 1/3 - z (1/5 - z (1/7 - ...)) in the fast precision for
// z < 2^-14 + a little, within 4 units: the partial sums from 1/11 on reach the result shrunk by
// z^5 < 2^-69, so that their 64-bit errors, a few units of 2^-64, end below 2^-130; the terms
// from z^9 on are left out (below 2^-139 relative).
Limbs<2> ShortOddSeries(const Limbs<2>& z) {
  static_assert(Terms<kFastLimbs>::kLastOdd == 9);
  const uint64_t z64 = z.Limb[0];
  uint64_t tail = trig_tables::kInverseOdd[9][0];
  for (int j = 8; j >= 5; --j)
    tail = trig_tables::kInverseOdd[j][0] - static_cast<uint64_t>((U128{z64} * tail) >> 64);
  Limbs<2> t{{tail, 0}};
  t = Difference(FromTable<2>(trig_tables::kInverseOdd[4]), Mul(z, t));
  t = Difference(FromTable<2>(trig_tables::kInverseOdd[3]), Mul(z, t));
  t = Difference(FromTable<2>(trig_tables::kInverseOdd[2]), Mul(z, t));
  return Difference(FromTable<2>(trig_tables::kInverseOdd[1]), Mul(z, t));
}

// Beside the table the arc tangent's fast precision settles for some 2^-110 absolute: its result,
// above atan 2^-7 > 2^-7.01, is then known to 2^-103 relative, and the rounding test fails on
// about one argument in 2^36.
constexpr uint64_t kCoarseAtanError = uint64_t{1} << 19;

// t = 1/3 - z (1/5 - z (1/7 - ...)) for z < 2^-13.9 to 2^-90 only, enough for q z t beside the
// table (q below 2^-6): the partial sum from 1/7 on in 64 bits (within 2.3 2^-64, shrunk by
// z^2 < 2^-27.8 in t); the terms from z^7/17 on are left out (below 2^-101).
Limbs<2> CoarseOddSeries(const Limbs<2>& z) {
  const uint64_t z64 = z.Limb[0];
  uint64_t tail = trig_tables::kInverseOdd[7][0];
  for (int j = 6; j >= 3; --j)
    tail = trig_tables::kInverseOdd[j][0] - static_cast<uint64_t>((U128{z64} * tail) >> 64);
  const Limbs<2> t = Difference(FromTable<2>(trig_tables::kInverseOdd[2]), Mul(z, {{tail, 0}}));
  return Difference(FromTable<2>(trig_tables::kInverseOdd[1]), Mul(z, t));
}

// atan h = h (1 - z (1/3 - z (1/5 - ...))) for 0 < h < 2^-7 + a little: within 16 units.
template <int N>
[[gnu::always_inline]] inline Num<N> ArcTanNear0(const Num<N>& h) {
  const Limbs<N> z = Square(h);
  Limbs<N> t;
  if constexpr (N == kFastLimbs) {
    t = ShortOddSeries(z);
  } else {
    t = AlternatingSeries(z, trig_tables::kInverseOdd, 1, Terms<N>::kLastOdd, 1);
  }
  return Normalize(Difference(h.Mantissa, Mul(h.Mantissa, Mul(z, t))), h.Exponent);
}

struct Rounding {
  bool Proven;
  Ext80Bits Value;
  unsigned Faults;
};

// The 80-bit number nearest to m 2^exp (ties to even), subnormals included.
template <int N>
Rounding RoundToExt80(const Num<N>& v, bool negative) {
  int biased = v.Exponent - 1 + kExt80Bias;
  Limbs<N> m = v.Mantissa;
  bool tiny = false;
  if (biased <= 0) {
    m = ShiftRight(m, 1 - biased, true);
    biased = 0;
    tiny = true;
  }
  uint64_t significand = m.Limb[0];
  const uint64_t half = uint64_t{1} << 63;
  uint64_t below = 0;
  for (int i = 2; i < N; ++i) below |= m.Limb[i];
  const uint64_t guard = m.Limb[1];
  const bool up = guard > half || (guard == half && (below != 0 || (significand & 1) != 0));
  if (up && ++significand == 0) {
    significand = half;
    ++biased;
  }
  if (biased == 0 && (significand & half) != 0) biased = 1;  // rounded up into the normals
  const bool inexact = guard != 0 || below != 0;
  unsigned faults = kFaultInexact;
  if (tiny && inexact) faults |= kFaultUnderflow;
  const auto signExponent = static_cast<uint16_t>(biased | (negative ? 0x8000 : 0));
  return {true, {signExponent, significand}, faults};
}

// Rounds v, known within `error` units of its last limb, when both ends of that interval round
// alike; otherwise the rounding is not proven.
template <int N>
[[gnu::always_inline]] inline Rounding RoundProven(const Num<N>& v, uint64_t error, bool negative) {
  if constexpr (N == 2) {
    // The usual case in a glance: a normal result whose last limb stays, over the whole interval,
    // clear of the tie at 2^63 and of the carries at 0 and 2^64.
    const uint64_t guard = v.Mantissa.Limb[1], half = uint64_t{1} << 63;
    if (v.Exponent - 1 + kExt80Bias >= 2 && error < (uint64_t{1} << 62)) {
      const bool down = guard >= error && guard < half - error;
      const bool up = guard > half + error && guard <= ~uint64_t{0} - error;
      if (down || up) {
        uint64_t significand = v.Mantissa.Limb[0] + (up ? 1 : 0);
        int biased = v.Exponent - 1 + kExt80Bias;
        if (significand == 0) {
          significand = half;
          ++biased;
        }
        const auto signExponent = static_cast<uint16_t>(biased | (negative ? 0x8000 : 0));
        return {true, {signExponent, significand}, kFaultInexact};
      }
    }
  }
  Limbs<N> e = Zero<N>();
  e.Limb[N - 1] = error;
  Num<N> high = v, low = v;
  if (Add(high.Mantissa, e) != 0) {
    high.Mantissa = ShiftRight(high.Mantissa, 1, true);
    high.Mantissa.Limb[0] |= uint64_t{1} << 63;
    ++high.Exponent;
  }
  Sub(low.Mantissa, e);
  low = Normalize(low.Mantissa, low.Exponent);
  const Rounding a = RoundToExt80(low, negative), b = RoundToExt80(high, negative);
  Rounding r = RoundToExt80(v, negative);
  r.Proven = a.Value == b.Value;
  return r;
}

// An 80-bit argument taken apart: m 2^Exp2 exactly, the significand normalized.
struct Argument {
  Ext80Class Class;
  bool Negative;
  uint64_t Significand;  // integer bit set for a number
  int Exp2;
};

Argument Decode(Ext80Bits x) {
  const DecodedExt80 d = DecodeExt80(x);
  return {d.Class, d.Negative, d.Significand, d.Exponent - 63};
}

// The results that need no computation: faults and not-a-numbers.
RoundedResult Invalid() { return {kExt80Indefinite, kFaultInvalid}; }

RoundedResult Quieted(Ext80Bits x) {
  const bool signalling = (x.Significand & kExt80QuietBit) == 0;
  return {{x.SignExponent, x.Significand | kExt80QuietBit}, signalling ? kFaultInvalid : 0u};
}

// |x| = q pi/2 + r with |r| <= pi/4: q mod 4, the sign of r and |r| within `error` units.
template <int N>
struct Reduced {
  bool Usable;
  int QuarterTurns;
  bool Negative;
  Num<N> R;
  uint64_t Error;
};

// Payne and Hanek's reduction for pi/4 < x = m 2^exp2 < 2^63 (-64 <= exp2 <= -1): the product of
// m with the leading limbs of 2/pi holds x 2/pi exactly but for the table's truncation; the
// quadrant is the two bits above the point.
template <int N>
Reduced<N> ReduceByQuarterTurns(uint64_t m, int exp2) {
  constexpr int kL = Terms<N>::kTwoOverPiLimbs;  // L in the comments
  Limbs<kL + 1> p;  // p.Limb[0] the integer part of m 2/pi, then L fraction limbs
  uint64_t carry = 0;
  for (int j = kL - 1; j >= 0; --j) {
    const U128 t = U128{m} * trig_tables::kTwoOverPi[j] + carry;
    p.Limb[j + 1] = static_cast<uint64_t>(t);
    carry = static_cast<uint64_t>(t >> 64);
  }
  p.Limb[0] = carry;
  const int s = -exp2;  // x 2/pi = p 2^-s
  int q = static_cast<int>(s == 64 ? 0 : (p.Limb[0] >> s) & 3);
  Limbs<kL + 1> f = ShiftLeft(p, 64 - s);
  bool negative = false;
  if ((f.Limb[0] >> 63) != 0) {  // past the half: measure from the next quarter turn
    f = Difference(Zero<kL + 1>(), f);
    q = (q + 1) & 3;
    negative = true;
  }
  const int zeros = LeadingZeros(f);
  // The truncation error in units of the mantissa's last limb: x 2^(-64L) < 2^(exp2 + 64 - 64L)
  // in f is 2^(exp2 + 64 - 64(L-N) + zeros) units, and one more for the limbs cut off.
  const int errorExponent = exp2 + 64 - 64 * (kL - N) + zeros;
  if (zeros >= 64 * (kL + 1) || errorExponent > 40) return {false, 0, false, {}, 0};
  const uint64_t fError = (errorExponent < 0 ? 1 : uint64_t{1} << errorExponent) + 1;
  Limbs<N> fm;  // the leading N limbs of f shifted left by `zeros`
  const int limbs = zeros / 64, rest = zeros % 64;
  for (int i = 0; i < N; ++i) {
    const int from = i + limbs;
    const uint64_t next = from + 1 <= kL && rest != 0 ? f.Limb[from + 1] >> (64 - rest) : 0;
    fm.Limb[i] = from <= kL ? (f.Limb[from] << rest) | next : 0;
  }
  // r = f pi/2 = (fm pi/4) 2^(1 - zeros): fm's error shrunk by pi/4, pi/4's truncation and the
  // product's add 3 units, and normalizing may double them.
  const Num<N> r = Normalize(Mul(fm, FromTable<N>(trig_tables::kQuarterPi)), 1 - zeros);
  return {true, q, negative, r, 2 * (fError + 3)};
}

// sin x (cosine: quarterTurnsAhead = 1, as cos x = sin(x + pi/2)) for a number 0 < |x| < 2^63.
template <int N>
Rounding SinOfNumber(const Argument& x, int quarterTurnsAhead, bool negate) {
  Reduced<N> red;
  // Below pi/4 (0xC90FDAA22168C234 2^-64 is pi/4 truncated) x is its own reduced argument.
  if (x.Exp2 < -64 || (x.Exp2 == -64 && x.Significand <= 0xC90FDAA22168C234)) {
    Limbs<N> m = Zero<N>();
    m.Limb[0] = x.Significand;
    red = {true, 0, false, {m, x.Exp2 + 64}, 0};
  } else {
    red = ReduceByQuarterTurns<N>(x.Significand, x.Exp2);
    if (!red.Usable) return {false, {}, 0};
  }
  const int q = (red.QuarterTurns + quarterTurnsAhead) & 3;
  const bool odd = (q & 1) != 0;
  Num<N> v;
  const uint64_t evaluationError = SinOrCosNear0(red.R, odd, v);
  bool negative = negate != (q >= 2);
  if (!odd && red.Negative) negative = !negative;
  // The error of r, relative, passes to sin r and cos r at most doubled in units (|r cot r| and
  // |r tan r| stay below 1 there, and the two mantissas may sit a factor 2 apart).
  return RoundProven(v, evaluationError + 4 * red.Error, negative);
}

// atan c + atan h for c = k/64 from the table, with h = q 2^exp (q a fraction) of either sign.
template <int N>
[[gnu::always_inline]] inline Limbs<N> AtanOfStepPlus(int k, const Limbs<N>& q, int exp,
                                                      bool hNegative) {
  Limbs<N> a = FromTable<N>(trig_tables::kAtanOfStep[k]);
  if (!IsZero(q)) {
    Limbs<N> f;
    if constexpr (N == kFastLimbs) {
      // In fixed point throughout, |h| at most 2^-7 + a little: atan h = 2^exp (q - q z t) with
      // z = h^2 = q^2 2^(2 exp). Beside q's own error, q - q z t is within 2^18 + 3 units: t
      // within 2^-90 times q z < 2^-19.9, and the products' few units. The last shift adds one.
      const Limbs<2> z = ShiftRight(Mul(q, q), -2 * exp);
      f = ShiftRight(Difference(q, Mul(q, Mul(z, CoarseOddSeries(z)))), -exp);
    } else {
      const Num<N> atanH = ArcTanNear0(Normalize(q, exp));
      f = ShiftRight(atanH.Mantissa, -atanH.Exponent);
    }
    if (hNegative)
      Sub(a, f);
    else
      Add(a, f);
  }
  return a;
}

// atan t for 0 < t = m 2^e <= 1 (m with its integer bit in the top limb, exact): the series
// below 2^-7; above, atan t = atan c + atan h with c = k/64 near t and h = (t - c)/(1 + t c).
// Gives the result directly or atan t as a fraction within `error` units.
template <int N>
bool ArcTanUpToOne(const Limbs<N>& m, int e, bool negative, Rounding& direct, Limbs<N>& a,
                   uint64_t& error) {
  if (e == 1) {  // t = 1
    a = FromTable<N>(trig_tables::kAtanOfStep[trig_tables::kAtanSteps]);
    error = 1;
    return false;
  }
  int k = 0;
  if (e >= -6) {
    k = static_cast<int>(((m.Limb[0] >> (57 - e)) + 1) >> 1);  // t 64 rounded
    if (k > 63) k = 63;  // keeps c a fraction; h stays near 2^-7 all the same
  }
  if (k == 0) {
    direct = RoundProven(ArcTanNear0(Num<N>{m, e}), 32, negative);
    return true;
  }
  // t, c and (1 + t c)/2 = 1/2 + t k/128 (a divisor with its top bit set) all fit 128 bits
  // exactly: t = m 2^(e - 64) with -6 <= e <= 0, and m k < 2^70.
  const U128 significand = m.Limb[0], tWide = significand << (64 + e);
  const U128 cWide = U128{static_cast<uint64_t>(k)} << 122;
  const bool hNegative = tWide < cWide;
  const Limbs<N> d = FromLeading128<N>(hNegative ? cWide - tWide : tWide - cWide);
  const Limbs<N> b =
      FromLeading128<N>((U128{1} << 127) + ((significand * static_cast<uint64_t>(k)) << (57 + e)));
  // The quotient 2h within a unit (say 2); atan h, its shift and the table add 3, or far more in
  // the coarse fast precision.
  a = AtanOfStepPlus(k, Div(d, b), -1, hNegative);
  error = N == kFastLimbs ? kCoarseAtanError : 6;
  return false;
}

// atan(1/t) for t = m 2^e > 1 as a fraction within `error` units: the series on 1/t from 128
// on; below, atan c + atan h with c = k/64 near 1/t and h = (1 - c t)/(t + c), where t, c t and
// t + c are exact, so that the quotient is the one rounding.
template <int N>
Limbs<N> ArcTanOfInverse(const Limbs<N>& m, int e, uint64_t& error) {
  if (e >= 8) {
    Limbs<N> quarter = Zero<N>();
    quarter.Limb[0] = uint64_t{1} << 62;
    const Num<N> s = Normalize(Div(quarter, m), 2 - e);  // 1/(4m) in (1/4, 1/2], within 4 units
    const Num<N> atanS = ArcTanNear0(s);
    error = 2;
    return ShiftRight(atanS.Mantissa, -atanS.Exponent);
  }
  // k = 64/t rounded, from a 32-bit quotient: close enough to keep |h| near 2^-7.
  const uint64_t twice = (uint64_t{1} << (39 - e)) / (m.Limb[0] >> 32);
  const auto k = static_cast<int>((twice + 1) >> 1);
  // t/256, c t/256 and (t + c)/256 fit 128 bits exactly: t = m 2^(e - 64) with 1 <= e <= 7, and
  // m k < 2^70.
  const U128 significand = m.Limb[0], tWide = significand << (56 + e);
  const U128 ctWide = (significand * static_cast<uint64_t>(k)) << (50 + e),
             oneWide = U128{1} << 120;
  const bool hNegative = oneWide < ctWide;
  const Limbs<N> numerator = FromLeading128<N>(hNegative ? ctWide - oneWide : oneWide - ctWide);
  const Limbs<N> denominator = FromLeading128<N>(tWide + (U128{static_cast<uint64_t>(k)} << 114));
  const int shift = LeadingZeros(denominator);
  // The quotient within a unit; atan h and the table add 4, or far more in the coarse fast
  // precision.
  error = N == kFastLimbs ? kCoarseAtanError : 5;
  return AtanOfStepPlus(k, Div(ShiftLeft(numerator, shift), ShiftLeft(denominator, shift)), 0,
                        hNegative);
}

template <int N>
Rounding ArcTanOfNumber(const Argument& x) {
  Limbs<N> m = Zero<N>();
  m.Limb[0] = x.Significand;
  const int e = x.Exp2 + 64;  // |x| = m 2^e
  uint64_t error = 0;
  if (e <= 0 || (e == 1 && x.Significand == kExt80IntegerBit)) {
    Rounding direct;
    Limbs<N> a;
    if (ArcTanUpToOne(m, e, x.Negative, direct, a, error)) return direct;
    return RoundProven(Normalize(a, 0), (error << LeadingZeros(a)) + 1, x.Negative);
  }
  // pi/2 - a = 2 (pi/4 - a/2)
  const Limbs<N> a = ArcTanOfInverse(m, e, error);
  Limbs<N> r = FromTable<N>(trig_tables::kQuarterPi);
  Sub(r, ShiftRight(a, 1));
  return RoundProven(Normalize(r, 1), ((error + 3) << LeadingZeros(r)) + 1, x.Negative);
}

template <typename Attempt>
RoundedResult Ziv(bool carefulOnly, Attempt attempt) {
  if (!carefulOnly) {
    const Rounding fast = attempt.template operator()<kFastLimbs>();
    // Field by field: copied whole, the result was read back wider than it had just been
    // written, and the processor stalled on it.
    if (fast.Proven) return {{fast.Value.SignExponent, fast.Value.Significand}, fast.Faults};
  }
  ++CarefulPathCount;
  // 384 bits leave some 250 beyond the 64-bit significand for any margin a hard case needs;
  // were that ever not enough, this nearest value is still the best at hand.
  const Rounding careful = attempt.template operator()<kCarefulLimbs>();
  return {careful.Value, careful.Faults};
}

RoundedResult SinOrCos(Ext80Bits x, bool carefulOnly, bool cosine) {
  const Argument a = Decode(x);
  switch (a.Class) {
    case Ext80Class::kUnnormal:
    case Ext80Class::kPseudoNaN:
    case Ext80Class::kInfinity: return Invalid();
    case Ext80Class::kQuietNaN:
    case Ext80Class::kSignallingNaN: return Quieted(x);
    case Ext80Class::kZero:
      if (cosine) return {{kExt80Bias, kExt80IntegerBit}, 0};
      return {x, 0};
    case Ext80Class::kDenormal:
    case Ext80Class::kNormal: break;
  }
  if (a.Exp2 >= 0) return {{0, 0}, 0};  // |x| >= 2^63: the engine's rule for lost phases
  const bool negate = !cosine && a.Negative;
  return Ziv(carefulOnly, [&]<int N>() { return SinOfNumber<N>(a, cosine ? 1 : 0, negate); });
}

RoundedResult ArcTan(Ext80Bits x, bool carefulOnly) {
  const Argument a = Decode(x);
  switch (a.Class) {
    case Ext80Class::kUnnormal:
    case Ext80Class::kPseudoNaN: return Invalid();
    case Ext80Class::kQuietNaN:
    case Ext80Class::kSignallingNaN: return Quieted(x);
    case Ext80Class::kZero: return {x, 0};
    case Ext80Class::kInfinity: {
      // pi/2 rounded to nearest.
      const auto signExponent = static_cast<uint16_t>((x.SignExponent & 0x8000) | kExt80Bias);
      return {{signExponent, 0xC90FDAA22168C235}, kFaultInexact};
    }
    case Ext80Class::kDenormal:
    case Ext80Class::kNormal: break;
  }
  return Ziv(carefulOnly, [&]<int N>() { return ArcTanOfNumber<N>(a); });
}

}  // namespace

RoundedResult SinBits(Ext80Bits x) { return SinOrCos(x, false, false); }
RoundedResult CosBits(Ext80Bits x) { return SinOrCos(x, false, true); }
RoundedResult ArcTanBits(Ext80Bits x) { return ArcTan(x, false); }

namespace sin_cos_atan_internal {

RoundedResult SinBitsCareful(Ext80Bits x) { return SinOrCos(x, true, false); }
RoundedResult CosBitsCareful(Ext80Bits x) { return SinOrCos(x, true, true); }
RoundedResult ArcTanBitsCareful(Ext80Bits x) { return ArcTan(x, true); }
std::uint64_t CarefulPathRuns() { return CarefulPathCount; }

}  // namespace sin_cos_atan_internal

// e^x and ln x on bit fields, correctly rounded: a 128-bit fixed-point fast path with a proven
// error bound, and when that bound cannot settle the rounding, a careful path in 384-bit
// fixed point. Integers only, so every processor gives the same bits.
#include <array>
#include <bit>
#include <cstdint>

#include "engine/number/elementary.h"
#include "engine/number/internal/exp_ln.h"
#include "engine/number/exp_ln_tables.h"
#include "engine/number/wide_integer.h"

namespace {

using namespace wide_integer;

constexpr int kBias = 16383;
constexpr int kMaxBiased = 0x7FFE;
constexpr Ext80Bits kOne{0x3FFF, kExt80IntegerBit};
constexpr Ext80Bits kPlusInfinity{0x7FFF, kExt80IntegerBit};
constexpr Ext80Bits kMinusInfinity{0xFFFF, kExt80IntegerBit};

thread_local std::uint64_t CarefulPathCount = 0;

constexpr S128 Signed(const Limbs128& l) { return static_cast<S128>(Make128(l.High, l.Low)); }

// ---- Rounding an approximation whose error is bounded ----

// value * 2^scale lies within error * 2^scale of the exact result.
struct Approximation {
  bool Negative;
  U128 Value;  // not zero
  int Scale;
  U128 Error;
};

// value = (high * 2^64 + low) * 2^scale, cut to 128 bits; the bits cut off leave a sticky bit.
Approximation FromWide(bool negative, U128 high, std::uint64_t low, int scale, U128 error) {
  if ((high >> 64) == 0) return {negative, (high << 64) | low, scale, error};
  const int cut = 64 - std::countl_zero(static_cast<std::uint64_t>(high >> 64));  // 1..64
  U128 value = cut == 64 ? high : (high << (64 - cut)) | (low >> cut);
  const std::uint64_t lost = cut == 64 ? low : low & ((std::uint64_t{1} << cut) - 1);
  if (lost != 0) value |= 1;
  return {negative, value, scale + cut, (error >> cut) + 2};
}

RoundedResult Overflow(std::uint16_t sign) {
  return {{static_cast<std::uint16_t>(sign | 0x7FFF), kExt80IntegerBit},
          kFaultOverflow | kFaultInexact};
}

// The approximation rounded to nearest-even in the 80-bit format, with its subnormals and
// overflow. `settled` tells whether every value within the error rounds the same way: only a
// rounding boundary (a midpoint) closer than the error leaves the result open.
[[gnu::always_inline]] inline RoundedResult Round(const Approximation& a, bool& settled) {
  const int shift = LeadingZeros(a.Value);
  const U128 v = a.Value << shift;  // leading bit at 127
  const U128 error = a.Error << shift;
  int biased = a.Scale - shift + 127 + kBias;
  const auto sign = static_cast<std::uint16_t>(a.Negative ? 0x8000 : 0);
  if (biased > kMaxBiased) {
    settled = true;  // at or above 2^16384 less an error far below the last half place
    return Overflow(sign);
  }
  if (biased >= 1) [[likely]] {  // a normal result: the low 64 bits are cut off
    const auto field = static_cast<std::uint64_t>(v);
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    const std::uint64_t distance = field > kHalf ? field - kHalf : kHalf - field;
    settled = (error >> 64) == 0 && distance > static_cast<std::uint64_t>(error);
    auto s = static_cast<std::uint64_t>(v >> 64);
    const std::uint64_t up =
        static_cast<unsigned>(field > kHalf) | (static_cast<unsigned>(field == kHalf) & (s & 1));
    s += up;
    if (s == 0) {  // rounded up to the next power of two
      s = kExt80IntegerBit;
      if (++biased > kMaxBiased) return Overflow(sign);
    }
    // e^x and ln x are exact only where their callers answer before rounding (e^0, ln 1): the
    // approximation's own cut bits may happen to be zero, the exact value's never are.
    return {{static_cast<std::uint16_t>(sign | biased), s}, kFaultInexact};
  }
  const int discarded = 65 - biased;  // subnormals keep fewer bits
  if (discarded > 128) {              // below half the smallest subnormal
    settled = discarded > 129 || v <= ~U128{0} - error;
    return {{sign, 0}, kFaultUnderflow | kFaultInexact};
  }
  const U128 field = discarded == 128 ? v : v & ((U128{1} << discarded) - 1);
  const U128 half = U128{1} << (discarded - 1);
  U128 s = discarded == 128 ? 0 : v >> discarded;
  settled = (field > half ? field - half : half - field) > error;
  s += static_cast<unsigned>(field > half) | (static_cast<unsigned>(field == half) & (s & 1));
  // A subnormal that rounded up into the integer bit is the smallest normal number.
  const std::uint16_t exponent = (s >> 63) != 0 ? 1 : 0;
  return {{static_cast<std::uint16_t>(sign | exponent), static_cast<std::uint64_t>(s)},
          kFaultInexact | kFaultUnderflow};
}

// ---- Operands ----

// The arguments come taken apart by DecodeExt80: a denormal or normal x is
// Significand * 2^(Exponent - 63) with the significand's top bit set.
RoundedResult Quieted(Ext80Bits x) {
  return {{x.SignExponent, x.Significand | kExt80QuietBit},
          (x.Significand & kExt80QuietBit) != 0 ? 0u : kFaultInvalid};
}

// ---- The careful path: 384-bit fixed point ----

// Two's complement in the kit's limbs, the most significant first: a value * 2^384, the leading
// limb its integer part.
constexpr int kFixedLimbs = 7;
constexpr int kFractionBits = 384;
using Fixed = Limbs<kFixedLimbs>;

template <int N>
bool IsNegative(const Limbs<N>& a) {
  return (a.Limb[0] >> 63) != 0;
}

template <int N>
Limbs<N> Negate(const Limbs<N>& a) {
  return Difference(Zero<N>(), a);
}

template <int N>
Limbs<N> Magnitude(const Limbs<N>& a) {
  return IsNegative(a) ? Negate(a) : a;
}

// The position of the highest set bit counted from the lowest, -1 for zero.
template <int N>
int TopBit(const Limbs<N>& a) {
  return 64 * N - 1 - LeadingZeros(a);
}

// 64 bits of a starting at bit `position` from the lowest (bits below 0 read as zero).
template <int N>
std::uint64_t Bits64(const Limbs<N>& a, int position) {
  const auto limbAt = [&a](int i) {  // i counted from the least significant limb
    return i >= 0 && i < N ? a.Limb[N - 1 - i] : std::uint64_t{0};
  };
  const int i = position >= 0 ? position / 64 : (position - 63) / 64;
  const int offset = position - 64 * i;
  if (offset == 0) return limbAt(i);
  return (limbAt(i) >> offset) | (limbAt(i + 1) << (64 - offset));
}

// v * 2^shift, shift >= 0, with the bits beyond N limbs dropped.
template <int N>
Limbs<N> Place(U128 v, int shift) {
  Limbs<N> out = Zero<N>();
  const int i = shift / 64, offset = shift % 64;
  const std::uint64_t parts[3] = {
      static_cast<std::uint64_t>(v) << offset,
      offset == 0 ? static_cast<std::uint64_t>(v >> 64)
                  : static_cast<std::uint64_t>(v >> (64 - offset)),
      offset == 0 ? 0 : static_cast<std::uint64_t>(v >> 64 >> (64 - offset))};
  for (int k = 0; k < 3; ++k)
    if (i + k < N) out.Limb[N - 1 - (i + k)] = parts[k];
  return out;
}

// The magnitude a * 2^scale (a not zero) cut to 128 bits with a sticky bit.
template <int N>
Approximation ApproximationOf(bool negative, const Limbs<N>& a, int scale, U128 error) {
  const int top = TopBit(a);
  U128 value = Make128(Bits64(a, top - 63), Bits64(a, top - 127));
  if (top >= 127) {
    bool lost = false;
    for (int i = 0; i < N && 64 * i < top - 127; ++i) {  // i from the least significant limb
      const int bitsBelow = top - 127 - 64 * i;
      const std::uint64_t mask =
          bitsBelow >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bitsBelow) - 1;
      lost = lost || (a.Limb[N - 1 - i] & mask) != 0;
    }
    if (lost) value |= 1;
    const int cut = top - 127;
    return {negative, value, scale + cut, (cut >= 128 ? 0 : error >> cut) + 2};
  }
  return {negative, value, scale - (127 - top), error << (127 - top)};
}

// a * b of two Fixed values, truncated toward zero.
Fixed Multiply(const Fixed& a, const Fixed& b) {
  const Limbs<2 * kFixedLimbs> full = FullProduct(Magnitude(a), Magnitude(b));
  Fixed product;  // the whole product * 2^-384: one limb of it above, six below are cut
  for (int i = 0; i < kFixedLimbs; ++i) product.Limb[i] = full.Limb[i + 1];
  return IsNegative(a) != IsNegative(b) ? Negate(product) : product;
}

// a / d, truncated toward zero.
Fixed DivideSmall(const Fixed& a, std::uint64_t d) {
  Fixed q = Magnitude(a);
  U128 remainder = 0;
  for (int i = 0; i < kFixedLimbs; ++i) {
    const U128 t = (remainder << 64) | q.Limb[i];
    q.Limb[i] = static_cast<std::uint64_t>(t / d);
    remainder = t % d;
  }
  return IsNegative(a) ? Negate(q) : q;
}

Fixed FixedOne() {
  Fixed one = Zero<kFixedLimbs>();
  one.Limb[0] = 1;
  return one;
}

// e^y = F * 2^k with F in [0.7, 1.42], |y| < 2^15. F's relative error stays below 2^-348:
// y - k ln 2 carries 2 units of 2^-384, the series about 40 truncations, and each of the
// squarings doubles the relative error and adds one unit: below 2^31 units in all.
constexpr int kHalvings = 24;
constexpr U128 kExpFixedError = U128{1} << 38;  // in units of 2^-384, with F below 2

Fixed ExpFixed(const Fixed& y, int& k) {
  const S128 y32 = (static_cast<S128>(static_cast<std::int64_t>(y.Limb[0])) << 32) |
                   (y.Limb[1] >> 32);  // y * 2^32
  k = static_cast<int>((y32 * static_cast<S128>(kInverseLn2) + (static_cast<S128>(1) << 93)) >> 94);
  Limbs<8> ln2 = Zero<8>();  // ln 2 * 2^448
  for (int i = 1; i < 8; ++i) ln2.Limb[i] = kLn2[i - 1];
  const Limbs<9> kTimesLn2 = MultiplySmall(ln2, static_cast<std::uint64_t>(k < 0 ? -k : k));
  Fixed kTimesLn2Fixed;  // * 2^384
  for (int i = 0; i < kFixedLimbs; ++i) kTimesLn2Fixed.Limb[i] = kTimesLn2.Limb[i + 1];
  const Fixed r = k < 0 ? Sum(y, kTimesLn2Fixed) : Difference(y, kTimesLn2Fixed);

  const Fixed small = ShiftRightSigned(r, kHalvings);
  Fixed sum = Sum(FixedOne(), small), term = small;
  for (std::uint64_t n = 2;; ++n) {
    term = DivideSmall(Multiply(term, small), n);
    if (IsZero(term)) break;
    sum = Sum(sum, term);
  }
  for (int i = 0; i < kHalvings; ++i) sum = Multiply(sum, sum);
  return sum;
}

RoundedResult Rounded(const Approximation& a) {
  bool settled = false;
  return Round(a, settled);  // the careful path's error is far below any hard case's need
}

// Kept out of line: its wide numbers would weigh on the fast path's frame.
[[gnu::noinline]] RoundedResult ExpCareful(const DecodedExt80& x) {
  ++CarefulPathCount;
  Fixed y = Place<kFixedLimbs>(x.Significand, x.Exponent - 63 + kFractionBits);
  if (x.Negative) y = Negate(y);
  int k = 0;
  const Fixed f = ExpFixed(y, k);
  return Rounded(ApproximationOf(false, f, k - kFractionBits, kExpFixedError));
}

// Newton's step for y = ln x: y + x e^-y - 1, exact to second order. Once a step moves less
// than 2^-170, y is within (2^-170)^2/2 plus e^-y's error of ln x: below 2^-340.
constexpr int kSettledStep = kFractionBits - 170;
constexpr U128 kLnFixedError = U128{1} << 46;  // in units of 2^-384

[[gnu::noinline]] RoundedResult LnCareful(const DecodedExt80& x, const Approximation& start) {
  ++CarefulPathCount;
  Fixed y = Place<kFixedLimbs>(start.Value, start.Scale + kFractionBits);
  if (start.Negative) y = Negate(y);
  for (int step = 0; step < 8; ++step) {
    int k = 0;
    const Fixed f = ExpFixed(Negate(y), k);
    // x e^-y = significand * f * 2^(exponent - 63 + k), close to 1: the shift is about -63.
    const Limbs<kFixedLimbs + 1> product = MultiplySmall(f, x.Significand);
    const Limbs<kFixedLimbs + 1> shifted = ShiftRightSigned(product, 63 - x.Exponent - k);
    Fixed ratio;  // the lower kFixedLimbs
    for (int i = 0; i < kFixedLimbs; ++i) ratio.Limb[i] = shifted.Limb[i + 1];
    const Fixed d = Difference(ratio, FixedOne());
    y = Sum(y, d);
    if (TopBit(Magnitude(d)) < kSettledStep) break;
  }
  return Rounded(ApproximationOf(IsNegative(y), Magnitude(y), -kFractionBits, kLnFixedError));
}

// ---- e^x ----

// x = N ln2/4096 + r with N = 4096 k + 64 j1 + j2 and 0 <= r < ln2/4096 < 2^-12.53: e^x is
// 2^k 2^(j1/64) 2^(j2/4096) e^r, and e^r - 1 = r + r^2/2 + r^3 P(r), P = 1/3! + r/4! + ... +
// r^5/8!, whose first term left out, r^9/9!, is below 2^-131. All unsigned: N is rounded down,
// never up. Only r^2/2 needs more than 64 bits; r^3 P is below 2^-40, so 64-bit factors leave
// it within 2^-100 and no 128-bit product is needed beyond the square.
constexpr std::uint64_t ExpCoefficient(int n) {  // floor(2^66 / n!)
  std::uint64_t factorial = 1;
  for (int i = 2; i <= n; ++i) factorial *= static_cast<unsigned>(i);
  return static_cast<std::uint64_t>((U128{1} << 66) / factorial);
}
// The ones P takes, as a table: computed in the loop below, they cost a 128-bit division each.
constexpr auto kExpCoefficients = [] {
  std::array<std::uint64_t, 9> c{};
  for (int n = 3; n <= 8; ++n) c[n] = ExpCoefficient(n);
  return c;
}();

// Below, in units of 2^-140 (r exact, r * 2^128 < 2^115.47; rh = floor(r * 2^76) < 2^63.47):
// - the square sq, in units of 2^-152, is rh^2 plus rh times r's 52 low bits: it leaves out
//   less than 2 units, so r^2/2 = sq / 2^13 is short by less than 1.001 units after its cut;
// - P, in units of 2^-66 by Horner on rh, is short by less than 2.01 units; p < 2^63.42;
// - r^3 = (sq / 2^64) * rh / 2^64, in units of 2^-100 below 2^62.41, is short by less than
//   2.18 units (the cut factors weigh 2^-0.53 and 2^-1.06 units, the product's cut 1);
// - r^3 P is then short by less than 2.18 * 2^63.42 / 2^26 + 2.01 * 2^62.41 / 2^26 + 1
//   < 2^39.09, and e^r - 1 by less than that plus r^2/2's 1.001: below 2^40 units.
constexpr U128 kExpm1Error = U128{1} << 40;

// ln 2 * 2^180 (three limbs from the top): |N| ln2/4096 * 2^128 with 64 bits to spare.
constexpr std::uint64_t kLn2At180[3] = {kLn2[0] >> 12, (kLn2[0] << 52) | (kLn2[1] >> 12),
                                        (kLn2[1] << 52) | (kLn2[2] >> 12)};

// In units of 2^-126 of the result in [1, 2): e^r - 1's error times the table value (below 2),
// the tables and their product 3, r's 3 units of 2^-128 about 1.5, the last products 1 more;
// taken twice over.
constexpr U128 kExpError = 2 * ((kExpm1Error >> 13) + 6);

// For 2^-70 <= |x| < 11400.
Approximation ExpApproximation(const DecodedExt80& x) {
  // |x| 4096/ln2 * 2^shift, a relative 2^-63 from exact: 2^-30 less makes sure that N is not
  // above x 4096/ln2.
  const U128 quotient = static_cast<U128>(x.Significand) * kInverseLn2;
  const int shift = 113 - x.Exponent;
  // Signs are applied as masks (all ones for a negative x): an argument's sign is as likely
  // one way as the other, and a branch on it would be mispredicted half the time.
  const std::int64_t sign = -static_cast<std::int64_t>(x.Negative);
  std::int64_t n = sign;
  if (shift < 128) {
    const S128 q =
        ((static_cast<S128>(quotient) ^ sign) - sign) - (static_cast<S128>(1) << (shift - 30));
    n = static_cast<std::int64_t>(q >> shift);
  }
  // r = x - N ln2/4096 in units of 2^-128, modulo 2^128: r fits, so the wrap is harmless.
  const int place = x.Exponent + 65;
  U128 xFixed = place >= 0 ? static_cast<U128>(x.Significand) << place
                           : static_cast<U128>(x.Significand >> -place);
  const auto wideSign = static_cast<U128>(static_cast<S128>(sign));
  xFixed = (xFixed ^ wideSign) - wideSign;
  const std::int64_t nSign = n >> 63;
  const auto an = static_cast<std::uint64_t>((n ^ nSign) - nSign);
  const U128 p0 = static_cast<U128>(an) * kLn2At180[2];
  const U128 p1 = static_cast<U128>(an) * kLn2At180[1] + (p0 >> 64);
  const U128 p2 = static_cast<U128>(an) * kLn2At180[0] + (p1 >> 64);
  const auto nWideSign = static_cast<U128>(static_cast<S128>(nSign));
  const U128 nLn2 = (((p2 << 64) | static_cast<std::uint64_t>(p1)) ^ nWideSign) - nWideSign;
  const U128 r = xFixed - nLn2;

  // e^r - 1 in units of 2^-140; P's steps run beside the square and the cube.
  const auto rh = static_cast<std::uint64_t>(r >> 52);  // units of 2^-76
  const std::uint64_t rl = static_cast<std::uint64_t>(r) & ((std::uint64_t{1} << 52) - 1);
  const U128 sq = static_cast<U128>(rh) * rh + ((static_cast<U128>(rh) * rl) >> 51);
  std::uint64_t p = kExpCoefficients[8];
  for (int i = 7; i >= 3; --i)
    p = kExpCoefficients[i] + static_cast<std::uint64_t>((static_cast<U128>(rh) * p) >> 76);
  const auto cube = static_cast<std::uint64_t>(
      (static_cast<U128>(static_cast<std::uint64_t>(sq >> 64)) * rh) >> 64);
  const U128 expm1 = (r << 12) + (sq >> 13) + ((static_cast<U128>(cube) * p) >> 26);

  const int j = static_cast<int>(n & 4095);
  const Limbs128& coarse = kExp2Coarse[j >> 6];
  const Limbs128& fine = kExp2Fine[j & 63];
  const U128 table = MultiplyHigh(Make128(coarse.High, coarse.Low), Make128(fine.High, fine.Low));
  const U128 value = table + (MultiplyHigh(table, expm1) >> 12);  // below 2^127
  return {false, value, static_cast<int>(n >> 12) - 126, kExpError};
}

// e^x = 1 + x + x^2/2 + x^3/6 for 2^-70 <= |x| < 2^-32, in units of 2^-127: the term left out
// is below 0.03 units and each of the three cuts below 1.34. Where e^x lies within about x^2/2
// of a rounding boundary, this tells it apart down to |x| near 2^-62, as the series above
// cannot (its r is near ln2/4096 for a negative x, its error near 2^-100).
constexpr int kExpSmallExponent = -32;

Approximation SmallExp(const DecodedExt80& x) {
  const std::uint64_t s = x.Significand;
  const int e = x.Exponent;  // -70 to -33
  const U128 linear = e + 64 >= 0 ? static_cast<U128>(s) << (e + 64) : U128{s >> -(e + 64)};
  const U128 square = static_cast<U128>(s) * s;
  const U128 half = -2 * e >= 128 ? 0 : square >> (-2 * e);
  const auto cube = static_cast<std::uint64_t>(
      (static_cast<U128>(static_cast<std::uint64_t>(square >> 64)) * s) >> 64);  // s^3 / 2^128
  const int cubeShift = -3 * e - 66;
  const U128 sixth = cubeShift >= 64 ? 0 : U128{(cube / 6) >> cubeShift};
  const U128 one = U128{1} << 127;
  const U128 value = x.Negative ? one - linear + half - sixth : one + linear + half + sixth;
  return {false, value, -127, 8};
}

// e^x rounds to 1 for |x| below 2^-70; it overflows from 11357 up and is below half the
// smallest subnormal from -11400 down (ln 2^-16446 = -11399.6).
constexpr int kExpTinyExponent = -70;
constexpr std::uint64_t kExpOverflowSignificand = std::uint64_t{11357} << 50;   // at exponent 13
constexpr std::uint64_t kExpUnderflowSignificand = std::uint64_t{11400} << 50;  // at exponent 13

RoundedResult Exp(Ext80Bits bits, bool carefulOnly) {
  const DecodedExt80 x = DecodeExt80(bits);
  switch (x.Class) {
    case Ext80Class::kUnnormal:
    case Ext80Class::kPseudoNaN: return {kExt80Indefinite, kFaultInvalid};
    case Ext80Class::kQuietNaN:
    case Ext80Class::kSignallingNaN: return Quieted(bits);
    case Ext80Class::kZero: return {kOne, 0};
    case Ext80Class::kInfinity: return {x.Negative ? Ext80Bits{0, 0} : kPlusInfinity, 0};
    case Ext80Class::kDenormal:
    case Ext80Class::kNormal: break;
  }
  if (x.Exponent < kExpTinyExponent) return {kOne, kFaultInexact};
  if (x.Exponent > 13 ||
      (x.Exponent == 13 &&
       x.Significand >= (x.Negative ? kExpUnderflowSignificand : kExpOverflowSignificand))) {
    if (!x.Negative) return Overflow(0);
    return {{0, 0}, kFaultUnderflow | kFaultInexact};
  }
  if (!carefulOnly) {
    bool settled = false;
    const RoundedResult fast =
        Round(x.Exponent < kExpSmallExponent ? SmallExp(x) : ExpApproximation(x), settled);
    if (settled) return fast;
  }
  return ExpCareful(x);
}

// ---- ln x ----

static_assert(LnSecondRemainderBound() >= 0 &&
                  LnSecondRemainderBound() < (static_cast<S128>(129) << 77),
              "the second step of ln leaves 0 <= t2 < 2^-15.98");

// log1p(t) = t - t^2/2 + t^3 P(t), P = 1/3 - t/4 + t^2/5 - t^3/6 + t^4/7, for
// 0 <= t < 2^-15.98: the first term left out, t^8/8, is below 2^-130. Only t^2/2 needs more
// than 64 bits; t^3 P is below 2^-49.5, so 64-bit factors leave it within 2^-109 and no
// 128-bit product is needed beyond the square.
constexpr std::uint64_t Log1pCoefficient(int n) {  // floor(2^65 / n)
  return static_cast<std::uint64_t>((U128{1} << 65) / static_cast<unsigned>(n));
}

// Below, in units of 2^-142 (t exact, t * 2^128 < 2^112.02; th = floor(t * 2^79) < 2^63.02):
// - the square sq, in units of 2^-158, is th^2 plus th times t's 49 low bits: it leaves out
//   less than 2 units (that cross product's cut and the low bits' square), so t^2/2 = sq / 2^17
//   is off by less than 1.001 units after its cut;
// - P, in units of 2^-65 by Horner on th, is off by less than 2.02 units (a coefficient's cut
//   and a product's cut per step, each step's error scaled down by t, and the term left out);
//   p < 2^63.42;
// - t^3 = (sq / 2^64) * th / 2^64, in units of 2^-109 below 2^61.06, is off by less than 1.77
//   units (the cut factors weigh 2^-0.98 and 2^-1.96 units, the product's cut 1);
// - t^3 P in units of 2^-142 is then off by less than 1.77 * 2^63.42 / 2^32 + 2.02 * 2^61.06 /
//   2^32 + 1 < 2^32.54, and the whole by less than that plus t^2/2's 1.001.
constexpr U128 kLog1pError = (U128{1} << 33) + 2;

// log1p(t) * 2^142 for t * 2^128 below 2^112.02, within kLog1pError.
[[gnu::always_inline]] inline U128 Log1p(U128 t) {
  const auto th = static_cast<std::uint64_t>(t >> 49);  // units of 2^-79
  const std::uint64_t tl = static_cast<std::uint64_t>(t) & ((std::uint64_t{1} << 49) - 1);
  const U128 sq = static_cast<U128>(th) * th + ((static_cast<U128>(th) * tl) >> 48);
  std::uint64_t p = Log1pCoefficient(7);
  for (int n = 6; n >= 3; --n)
    p = Log1pCoefficient(n) - static_cast<std::uint64_t>((static_cast<U128>(th) * p) >> 79);
  const auto cube = static_cast<std::uint64_t>(
      (static_cast<U128>(static_cast<std::uint64_t>(sq >> 64)) * th) >> 64);
  return (t << 14) - (sq >> 17) + ((static_cast<U128>(cube) * p) >> 32);
}

// ln(1 + u) = u Q(u) for |u| < 2^-16, u in units of 2^-64, Q = 1 - u/2 + ... - u^7/8 kept
// relative to 1 so that a tiny result keeps every bit: the term left out is below 2^-130.
// Q's steps for 1/8 to 1/5 run in 64 bits (units of 2^-65), the others in units of 2^-126.
constexpr std::int64_t NearOneTail(int n) {  // (-1)^(n+1) 2^65 / n
  const auto c = static_cast<std::int64_t>((U128{1} << 65) / static_cast<unsigned>(n));
  return n % 2 == 0 ? -c : c;
}
constexpr S128 NearOneCoefficient(int n) {  // (-1)^(n+1) 2^126 / n
  const auto c = static_cast<S128>((U128{1} << 126) / static_cast<unsigned>(n));
  return n % 2 == 0 ? -c : c;
}

// floor(a * b / 2^64).
S128 MulHigh64Signed(std::int64_t a, S128 b) {
  const auto high = static_cast<std::int64_t>(b >> 64);
  const auto low = static_cast<std::uint64_t>(b);
  return static_cast<S128>(a) * high + ((static_cast<S128>(a) * static_cast<S128>(low)) >> 64);
}

Approximation NearOne(std::int64_t u) {
  const std::int64_t u79 = u * (std::int64_t{1} << 15);
  std::int64_t tail = NearOneTail(8);
  for (int n = 7; n >= 5; --n)
    tail = NearOneTail(n) + static_cast<std::int64_t>((static_cast<S128>(u79) * tail) >> 79);
  S128 q = NearOneCoefficient(4) + ((static_cast<S128>(u) * tail) >> 3);
  for (int n = 3; n >= 1; --n) q = NearOneCoefficient(n) + MulHigh64Signed(u, q);
  // Q's error stays below 2 units of 2^-126; u Q in units of 2^-190.
  const auto au = static_cast<std::uint64_t>(u < 0 ? -u : u);
  const auto uq = static_cast<U128>(q);
  const U128 low = static_cast<U128>(au) * static_cast<std::uint64_t>(uq);
  const U128 high = static_cast<U128>(au) * static_cast<std::uint64_t>(uq >> 64) + (low >> 64);
  return FromWide(u < 0, high, static_cast<std::uint64_t>(low), -190, U128{au} << 2);
}

// The series' error carried to ln m: in units of 2^-135 where the second step serves alone
// (its table value half a unit, the cut to 2^-135 one), in units of 2^-128 after both steps
// (each table value half a unit, the cuts between scales one more); taken twice over.
constexpr U128 kLnNearError = 2 * ((kLog1pError >> 7) + 3);
constexpr U128 kLnError = 2 * ((kLog1pError >> 14) + 3);

// floor(ln 2 * 2^113): |e| ln 2 for any exponent is then a 64 x 128-bit product in 127 bits.
constexpr U128 kLn2At113 = Make128(kLn2[0], kLn2[1]) >> 15;
static_assert(kLn2At113 * 16446 + (kLn2At113 >> 1) < (U128{1} << 127),
              "|e| ln 2 + |ln m| fits 127 bits for every exponent, subnormals' included");

// ln x for x = significand * 2^(exponent - 63) > 0, x != 1.
Approximation LnApproximation(const DecodedExt80& x) {
  // x = m 2^e with m in [sqrt(2)/2, sqrt(2)), held as m * 2^64, so that ln m never cancels
  // against e ln 2.
  // Chosen by a mask, not a branch: either side is as likely as the other.
  const bool upper = x.Significand >= kSqrt2Significand;
  const int e = x.Exponent + static_cast<int>(upper);
  const U128 m = static_cast<U128>(x.Significand) +
                 (x.Significand & (static_cast<std::uint64_t>(upper) - 1));  // s or 2 s
  const auto u = static_cast<std::int64_t>(static_cast<std::uint64_t>(m));   // m - 1 near 1
  const std::int64_t au = u < 0 ? -u : u;
  if (e == 0 && au < (std::int64_t{1} << 55)) {  // |m - 1| < 2^-9: ln m may be tiny
    if (au < (std::int64_t{1} << 48)) return NearOne(u);
    // The second step alone: 1 + t = c2 m, exact; ln m = -ln c2 + log1p(t) never cancels.
    const LnStep& step = kLnSecondStep[static_cast<int>(u >> 48) - kLnSecondLow];
    const U128 t = ((m << 12) * step.Reciprocal - (U128{1} << 100)) << 28;
    const S128 sum = Signed(step.MinusLn) + static_cast<S128>(Log1p(t) >> 7);  // 2^-135
    return {sum < 0, static_cast<U128>(sum < 0 ? -sum : sum), -kLnSecondScale, kLnNearError};
  }

  const LnStep& first = kLnFirstStep[static_cast<int>(m >> 56) - kLnFirstLow];
  const U128 a = first.Reciprocal * m;  // (1 + t1) * 2^76, exact
  const LnStep& second =
      kLnSecondStep[LnSecondIndex(LnFirstRemainder(first.Reciprocal, m)) - kLnSecondLow];
  const U128 t = (a * second.Reciprocal - (U128{1} << 100)) << 28;
  const S128 fine = Signed(second.MinusLn) + static_cast<S128>(Log1p(t) >> 7);  // 2^-135
  const S128 fraction = Signed(first.MinusLn) + (fine >> 7);                    // ln m * 2^128
  if (e == 0) {
    const bool negative = fraction < 0;
    return {negative, static_cast<U128>(negative ? -fraction : fraction), -128, kLnError};
  }
  // |ln x| = |e| ln 2 + ln m with e's sign, in units of 2^-113: below 2^126.5 for every
  // exponent, and at least ln 2 - ln sqrt 2 > 2^-1.53, so that ln 2 cut to 2^-113 leaves an
  // error of at most |e| units, below 2^-111 of the result.
  const auto ae = static_cast<std::uint64_t>(e < 0 ? -e : e);
  const U128 eLn2 = static_cast<U128>(ae) * static_cast<std::uint64_t>(kLn2At113) +
                    (static_cast<U128>(ae * static_cast<std::uint64_t>(kLn2At113 >> 64)) << 64);
  const S128 eSign = e >> 31;
  const S128 addend = ((fraction >> 15) ^ eSign) - eSign;
  return {e < 0, eLn2 + static_cast<U128>(addend), -113, ae + (kLnError >> 15) + 2};
}

RoundedResult Ln(Ext80Bits bits, bool carefulOnly) {
  const DecodedExt80 x = DecodeExt80(bits);
  switch (x.Class) {
    case Ext80Class::kUnnormal:
    case Ext80Class::kPseudoNaN: return {kExt80Indefinite, kFaultInvalid};
    case Ext80Class::kQuietNaN:
    case Ext80Class::kSignallingNaN: return Quieted(bits);
    case Ext80Class::kZero: return {kMinusInfinity, kFaultZeroDivide};
    case Ext80Class::kInfinity:
    case Ext80Class::kDenormal:
    case Ext80Class::kNormal: break;
  }
  if (x.Negative) return {kExt80Indefinite, kFaultInvalid};
  if (x.Class == Ext80Class::kInfinity) return {kPlusInfinity, 0};
  if (x.Exponent == 0 && x.Significand == kExt80IntegerBit) return {{0, 0}, 0};
  const Approximation approximation = LnApproximation(x);
  if (!carefulOnly) {
    bool settled = false;
    const RoundedResult fast = Round(approximation, settled);
    if (settled) return fast;
  }
  return LnCareful(x, approximation);
}

}  // namespace

RoundedResult ExpBits(Ext80Bits x) { return Exp(x, false); }
RoundedResult LnBits(Ext80Bits x) { return Ln(x, false); }

namespace exp_ln_internal {

RoundedResult ExpBitsCareful(Ext80Bits x) { return Exp(x, true); }
RoundedResult LnBitsCareful(Ext80Bits x) { return Ln(x, true); }
std::uint64_t CarefulPathRuns() { return CarefulPathCount; }

}  // namespace exp_ln_internal

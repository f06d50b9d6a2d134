// Decimal text to 80-bit numbers and back with integers alone: a fast path on 128-bit products
// with cached powers of ten that proves its rounding or gives up, and an exact big-integer path.
#include "engine/number/decimal_conversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

#include "engine/number/internal/decimal_conversion.h"
#include "engine/number/wide_integer.h"
#include "engine/number/decimal_powers.h"

namespace {

using namespace wide_integer;

constexpr int kUlpExponentMinimum = -16445;         // 2^-16445, the smallest denormal
constexpr int kUlpExponentMaximum = 16383 - 63;     // of the largest binade
constexpr int kSignificandScale = kExt80Bias + 63;  // significand * 2^(biased - this)
constexpr int kBinaryExponentMaximum = 16383;       // values below 2^16384 are finite

// 10^b for 0 <= b < kPowerStep, exact, shifted up until the top bit is set.
struct SmallPower {
  std::uint64_t Significand;
  int Exponent;  // 10^b = Significand * 2^Exponent
};
constexpr auto kSmallPowers = [] {
  std::array<SmallPower, kPowerStep> powers{};
  std::uint64_t five = 1;
  for (int b = 0; b < kPowerStep; ++b) {
    const int shift = std::countl_zero(five);
    powers[b] = {five << shift, b - shift};
    five *= 5;
  }
  return powers;
}();
static_assert(kSmallPowers[27].Significand == 0xCECB8F27F4200F3A);  // 5^27 with 2 bits of room

// The 128 leading bits of a product of 2^190 or more: exact down to its last bit dropped.
U128 LeadingBits(Product192 w, int& exponent) {
  exponent += 64;
  if (w.High >> 127) return w.High;
  --exponent;
  return (w.High << 1) | (w.Low >> 63);
}

// 10^k as P * 2^exponent with P in [2^127, 2^128) and 10^k in [P, P + 3) * 2^exponent: the row's
// floor is off by less than one unit, the exact small power adds at most one, the drop one more.
U128 PowerOfTenBits(int k, int& exponent) {
  const int row = (k >= 0 ? k : k - (kPowerStep - 1)) / kPowerStep;
  const int rest = k - row * kPowerStep;
  const PowerOfTen& big = kPowersOfTen[row - kFirstPowerRow];
  const SmallPower& small = kSmallPowers[rest];
  exponent = big.Exponent + small.Exponent;
  return LeadingBits(MultiplyFull(Make128(big.High, big.Low), small.Significand), exponent);
}

// floor(x * log10(2)), exact for every binary exponent of the 80-bit range: a test tries each.
int FloorLog10OfPowerOfTwo(int x) { return static_cast<int>((std::int64_t{x} * 1292913986) >> 32); }

// A 128-bit power times a 64-bit factor below 2^64: the product's leading bits q, with the
// exact value in [q, q + kQuickError): the power's 3 units times the factor, doubled when the
// product has only 190 bits, and the bits dropped.
constexpr int kQuickError = 8;

constexpr Ext80Bits kInfinity{0x7FFF, kExt80IntegerBit};

// The Ext80 nearest (ties to even) to (q + f) * 2^j with f = 0, or 0 < f < 1 when sticky; q needs
// 65 bits or more. Denormals keep fewer bits; past the largest binade lies infinity.
Ext80Bits RoundToExt80(U128 q, int j, bool sticky) {
  const int top = 127 - LeadingZeros(q);
  if (top + j > kBinaryExponentMaximum) return kInfinity;
  int ulp = std::max(top + j - 63, kUlpExponentMinimum);
  const int drop = ulp - j;  // bits of q below the last place kept
  std::uint64_t m = 0;
  bool up = false;
  if (drop < 128) {
    m = static_cast<std::uint64_t>(q >> drop);
    const U128 rest = q & ((U128{1} << drop) - 1), half = U128{1} << (drop - 1);
    up = rest > half || (rest == half && (sticky || (m & 1) != 0));
  } else if (drop == 128) {  // everything lies below the last place of the smallest denormal
    up = q > (U128{1} << 127) || (q == (U128{1} << 127) && sticky);
  }
  if (up && ++m == 0) {  // a carry out of the top: the next binade's smallest significand
    m = kExt80IntegerBit;
    ++ulp;
  }
  if (ulp > kUlpExponentMaximum) return kInfinity;
  const int biased = (m & kExt80IntegerBit) ? ulp + kSignificandScale : 0;
  return {static_cast<std::uint16_t>(biased), m};
}

// A fixed-capacity natural number, so that no conversion allocates. The largest the reader
// builds is about 38,700 bits: 11,600 digits against 5^16,550 and the shifts that line them up.
class BigNumber {
 public:
  static constexpr int kLimbs = 640;

  explicit BigNumber(std::uint64_t value = 0) {
    Limb[0] = value;
    LimbCount = value != 0;
  }

  bool IsZero() const { return LimbCount == 0; }
  int BitLength() const {
    return LimbCount == 0 ? 0 : 64 * LimbCount - std::countl_zero(Limb[LimbCount - 1]);
  }

  void MultiplyAdd(std::uint64_t factor, std::uint64_t addend) {
    U128 carry = addend;
    for (int i = 0; i < LimbCount; ++i) {
      carry += static_cast<U128>(Limb[i]) * factor;
      Limb[i] = static_cast<std::uint64_t>(carry);
      carry >>= 64;
    }
    if (carry != 0) Limb[LimbCount++] = static_cast<std::uint64_t>(carry);
  }

  void MultiplyByPowerOfFive(int k) {
    constexpr std::uint64_t kFive27 = 7450580596923828125u;  // 5^27, the largest in 63 bits
    for (; k >= 27; k -= 27) MultiplyAdd(kFive27, 0);
    std::uint64_t rest = 1;
    for (; k > 0; --k) rest *= 5;
    MultiplyAdd(rest, 0);
  }

  void ShiftLeft(int bits) {
    if (LimbCount == 0 || bits == 0) return;
    const int words = bits / 64, shift = bits % 64;
    if (shift == 0) {
      for (int i = LimbCount - 1; i >= 0; --i) Limb[i + words] = Limb[i];
    } else {
      Limb[LimbCount + words] = 0;
      for (int i = LimbCount - 1; i >= 0; --i) {
        Limb[i + words + 1] |= Limb[i] >> (64 - shift);
        Limb[i + words] = Limb[i] << shift;
      }
      ++LimbCount;
    }
    std::fill(Limb, Limb + words, 0);
    LimbCount += words;
    Trim();
  }

  void ShiftRightOne() {
    for (int i = 0; i < LimbCount; ++i)
      Limb[i] = (Limb[i] >> 1) | (i + 1 < LimbCount ? Limb[i + 1] << 63 : 0);
    Trim();
  }

  // this -= other, which must not be larger.
  void Subtract(const BigNumber& other) {
    std::uint64_t borrow = 0;
    for (int i = 0; i < LimbCount; ++i) {
      const std::uint64_t b = i < other.LimbCount ? other.Limb[i] : 0;
      const std::uint64_t d = Limb[i] - b - borrow;
      borrow = (Limb[i] < b || (Limb[i] == b && borrow)) ? 1 : 0;
      Limb[i] = d;
    }
    Trim();
  }

  // this -= other * factor, which must not be larger.
  void SubtractMultiple(const BigNumber& other, std::uint64_t factor) {
    U128 product = 0;
    std::uint64_t borrow = 0;
    for (int i = 0; i < LimbCount; ++i) {
      if (i < other.LimbCount) product += static_cast<U128>(other.Limb[i]) * factor;
      const auto p = static_cast<std::uint64_t>(product);
      product >>= 64;
      const std::uint64_t d = Limb[i] - p - borrow;
      borrow = (Limb[i] < p || (Limb[i] == p && borrow)) ? 1 : 0;
      Limb[i] = d;
    }
    Trim();
  }

  // The 128 bits of this from limb i up, and limb i alone of other: enough to estimate a
  // quotient below 2^64 when other's top limb is i and has its top bit set.
  U128 TopFrom(int i) const {
    const std::uint64_t high = i + 1 < LimbCount ? Limb[i + 1] : 0;
    const std::uint64_t low = i < LimbCount ? Limb[i] : 0;
    return (U128{high} << 64) | low;
  }
  int Size() const { return LimbCount; }
  std::uint64_t TopLimb() const { return Limb[LimbCount - 1]; }

  friend int Compare(const BigNumber& a, const BigNumber& b) {
    if (a.LimbCount != b.LimbCount) return a.LimbCount < b.LimbCount ? -1 : 1;
    for (int i = a.LimbCount - 1; i >= 0; --i)
      if (a.Limb[i] != b.Limb[i]) return a.Limb[i] < b.Limb[i] ? -1 : 1;
    return 0;
  }

 private:
  void Trim() {
    while (LimbCount > 0 && Limb[LimbCount - 1] == 0) --LimbCount;
  }

  std::uint64_t Limb[kLimbs];
  int LimbCount;
};

// floor(a / b), which must be below 2^bits; leaves the remainder in a.
U128 Divide(BigNumber& a, BigNumber b, int bits) {
  b.ShiftLeft(bits - 1);
  U128 quotient = 0;
  for (int bit = bits - 1; bit >= 0; --bit) {
    if (Compare(a, b) >= 0) {
      a.Subtract(b);
      quotient |= U128{1} << bit;
    }
    if (bit > 0) b.ShiftRightOne();
  }
  return quotient;
}

// A literal's digits without leading or trailing zeros, worth Digits * 10^Scale.
struct Significant {
  std::string_view Digits;  // without leading or trailing zeros
  std::int64_t Scale = 0;
};

Significant SignificantDigits(std::string_view digits, std::int32_t exponent) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return {};
  const std::size_t last = digits.find_last_not_of('0');
  return {digits.substr(first, last - first + 1),
          std::int64_t{exponent} + static_cast<std::int64_t>(digits.size() - 1 - last)};
}

// A literal with more digits than this is cut there: every point halfway between two Ext80
// numbers has at most 11,516 significant digits, so the cut digits only ever tell "a little
// more than the digits kept", never which side of a halfway point the value lies.
constexpr std::size_t kDigitsKept = 11600;

// Below 10^-4951 a value is less than half the smallest denormal; 10^4933 is past the largest.
constexpr std::int64_t kLeastMagnitude = -4950;  // the value is below 10^magnitude
constexpr std::int64_t kGreatestMagnitude = 4933;

Ext80Bits ReadExactly(Significant s) {
  const std::string_view digits = s.Digits.substr(0, std::min(s.Digits.size(), kDigitsKept));
  const bool cut = digits.size() < s.Digits.size();
  const int scale =
      static_cast<int>(s.Scale + static_cast<std::int64_t>(s.Digits.size() - digits.size()));

  BigNumber a, b(1);
  std::size_t i = digits.size() % 19;
  if (i == 0) i = 19;
  for (std::size_t start = 0; start < digits.size(); start = i, i += 19) {
    std::uint64_t chunk = 0, factor = 1;
    for (std::size_t d = start; d < i; ++d, factor *= 10) chunk = chunk * 10 + (digits[d] - '0');
    a.MultiplyAdd(factor, chunk);
  }
  // digits * 10^scale = a / b * 2^scale
  if (scale >= 0) {
    a.MultiplyByPowerOfFive(scale);
  } else {
    b.MultiplyByPowerOfFive(-scale);
  }
  // 2^(estimate - 1) < a / b * 2^scale < 2^(estimate + 1): the quotient with the point moved to
  // 2^(estimate - 68) has 68 or 69 bits, room for 64 significant ones and the rounding.
  const int estimate = a.BitLength() - b.BitLength() + scale;
  const int unit = estimate - 68;
  if (scale - unit >= 0) {
    a.ShiftLeft(scale - unit);
  } else {
    b.ShiftLeft(unit - scale);
  }
  const U128 quotient = Divide(a, b, 70);
  return RoundToExt80(quotient, unit, !a.IsZero() || cut);
}

constexpr std::size_t kQuickReadDigits = 38;  // 10^38 < 2^127

// The first 38 digits times 10^scale from one 256-bit product, if that settles the rounding.
// The exact value lies in [q, q + kReadError) * 2^exponent: the power's 3 units and the cut
// digits (below 2^5 units of the power once the digits are shifted up) for at most 2^128 each,
// doubled when the product's top bit is one lower, and the bits dropped.
constexpr int kReadError = 80;

bool ReadQuickly(Significant s, Ext80Bits& result) {
  const std::size_t n = std::min(s.Digits.size(), kQuickReadDigits);
  U128 w = 0;
  for (std::size_t i = 0; i < n; ++i) w = w * 10 + static_cast<unsigned>(s.Digits[i] - '0');
  const std::int64_t scale = s.Scale + static_cast<std::int64_t>(s.Digits.size() - n);
  const int shift = LeadingZeros(w);
  int exponent = 0;
  const U128 power = PowerOfTenBits(static_cast<int>(scale), exponent);
  const Product256 p = MultiplyFull(power, w << shift);
  exponent += 128 - shift;
  U128 q = p.High;
  if ((q >> 127) == 0) {
    q = (q << 1) | (p.Low >> 127);
    --exponent;
  }
  if (q > ~U128{0} - kReadError) return false;
  // Both ends of [q, q + kReadError) round alike: so does everything between them.
  result = RoundToExt80(q, exponent, false);
  return result == RoundToExt80(q + (kReadError - 1), exponent, true);
}

// The value of the fields as m * 2^exponent with m's top bit set.
std::uint64_t NormalSignificand(Ext80Bits value, int& exponent) {
  const DecodedExt80 fields = DecodeExt80(value);
  exponent = fields.Exponent - 63;
  return fields.Significand;
}

constexpr int kQuickWriteDigits = 21;  // the CLI's count; the rounded digits fit in 70 bits

constexpr auto kTens = [] {
  std::array<U128, kQuickWriteDigits + 1> tens{};
  tens[0] = 1;
  for (int i = 1; i <= kQuickWriteDigits; ++i) tens[i] = tens[i - 1] * 10;
  return tens;
}();

void WriteInteger(std::uint64_t n, int count, char* digits) {
  for (int i = count - 1; i >= 0; --i, n /= 10) digits[i] = static_cast<char>('0' + n % 10);
}

void WriteInteger(U128 n, int count, char* digits) {
  if (count <= 19) return WriteInteger(static_cast<std::uint64_t>(n), count, digits);
  const auto tail = static_cast<std::uint64_t>(kTens[19]);
  WriteInteger(static_cast<std::uint64_t>(n / tail), count - 19, digits);
  WriteInteger(static_cast<std::uint64_t>(n % tail), 19, digits + count - 19);
}

bool WriteQuickly(Ext80Bits value, int count, char* digits, int& decimalExponent) {
  int exponent = 0;
  const std::uint64_t m = NormalSignificand(value, exponent);
  int first = FloorLog10OfPowerOfTwo(exponent + 63);  // the true one, or one less
  for (int attempt = 0; attempt < 2; ++attempt, ++first) {
    // value * 10^(count - 1 - first) lies in [10^(count - 1), 10^(count + 1)): its integer
    // part has at most 74 bits, so at least 53 of the 128 are fraction.
    int scale = 0;
    const U128 power = PowerOfTenBits(count - 1 - first, scale);
    scale += exponent;
    const U128 q = LeadingBits(MultiplyFull(power, m), scale);
    const int fractionBits = -scale;
    U128 n = q >> fractionBits;
    if (n >= kTens[count]) continue;  // first was one less than the true exponent
    const U128 fraction = q & ((U128{1} << fractionBits) - 1);
    const U128 half = U128{1} << (fractionBits - 1);
    if (fraction > half) {
      ++n;
    } else if (fraction + kQuickError > half) {
      return false;  // too near a halfway point to tell
    }
    if (n == kTens[count]) {  // 9.99...95 and up: one digit more before the point
      n = kTens[count - 1];
      ++first;
    }
    WriteInteger(n, count, digits);
    decimalExponent = first;
    return true;
  }
  return false;
}

}  // namespace

Ext80Bits DecimalToExt80(std::string_view digits, std::int32_t exponent) {
  const Significant s = SignificantDigits(digits, exponent);
  if (s.Digits.empty()) return {};
  const std::int64_t magnitude = s.Scale + static_cast<std::int64_t>(s.Digits.size());
  if (magnitude < kLeastMagnitude) return {};
  if (magnitude > kGreatestMagnitude) return kInfinity;
  Ext80Bits result;
  if (ReadQuickly(s, result)) return result;
  return ReadExactly(s);
}

namespace decimal_conversion_internal {

Ext80Bits DecimalToExt80Careful(std::string_view digits, std::int32_t exponent) {
  const Significant s = SignificantDigits(digits, exponent);
  if (s.Digits.empty()) return {};
  const std::int64_t magnitude = s.Scale + static_cast<std::int64_t>(s.Digits.size());
  if (magnitude < kLeastMagnitude) return {};
  if (magnitude > kGreatestMagnitude) return kInfinity;
  return ReadExactly(s);
}

}  // namespace decimal_conversion_internal

int Ext80ToDecimalDigits(Ext80Bits value, int count, char* digits) {
  int first = 0;
  if (count <= kQuickWriteDigits && WriteQuickly(value, count, digits, first)) return first;
  return decimal_conversion_internal::Ext80ToDecimalDigitsCareful(value, count, digits);
}

namespace decimal_conversion_internal {

int Ext80ToDecimalDigitsCareful(Ext80Bits value, int count, char* digits) {
  int exponent = 0;
  const std::uint64_t m = NormalSignificand(value, exponent);
  int first = FloorLog10OfPowerOfTwo(exponent + 63);
  // value / 10^first = a / b, in [1, 10) or [10, 100)
  BigNumber a(m), b(1);
  if (first >= 0) {
    b.MultiplyByPowerOfFive(first);
  } else {
    a.MultiplyByPowerOfFive(-first);
  }
  if (exponent - first >= 0) {
    a.ShiftLeft(exponent - first);
  } else {
    b.ShiftLeft(first - exponent);
  }
  BigNumber ten = b;
  ten.MultiplyAdd(10, 0);
  if (Compare(a, ten) >= 0) {
    b = ten;
    ++first;
  }
  // With b's top bit at the top of its last limb, the two leading limbs of a over b's last one
  // give each digit or one less.
  const int normal = std::countl_zero(b.TopLimb());
  a.ShiftLeft(normal);
  b.ShiftLeft(normal);
  const int top = b.Size() - 1;
  const U128 divisor = U128{b.TopLimb()} + 1;
  for (int i = 0; i < count; ++i) {
    if (i > 0) a.MultiplyAdd(10, 0);
    auto digit = static_cast<std::uint64_t>(a.TopFrom(top) / divisor);
    a.SubtractMultiple(b, digit);
    for (; Compare(a, b) >= 0; ++digit) a.Subtract(b);
    digits[i] = static_cast<char>('0' + digit);
  }
  a.ShiftLeft(1);  // the rest against half a unit of the last digit
  const int rest = Compare(a, b);
  if (rest > 0 || (rest == 0 && (digits[count - 1] - '0') % 2 == 1)) {
    int i = count - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      ++first;
    }
  }
  return first;
}

}  // namespace decimal_conversion_internal

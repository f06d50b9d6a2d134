// The integer decimal conversions against MPFR and GMP: DecimalToExt80 bit for bit with MPFR's
// correctly rounded reading, Ext80ToDecimalDigits digit for digit with MPFR's correctly rounded
// digits (ties to even), each through its fast path and its exact path, and the table of powers
// of ten recomputed from exact integers.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <functional>
#include <string>

#include "tests/support/case_name.h"
#include "engine/number/decimal_conversion.h"
#include "engine/number/decimal_powers.h"
#include "engine/number/internal/decimal_conversion.h"
#include "testkit/mpfr_reference.h"

namespace {

using decimal_conversion_internal::DecimalToExt80Careful;
using decimal_conversion_internal::Ext80ToDecimalDigitsCareful;

Ext80 ToExt80(Ext80Bits bits) { return MakeExt80(bits.SignExponent, bits.Significand); }

TEST(PowersOfTen, EveryRowIsTheExactPowerRoundedDown) {
  mpz_t power, scaled, row;
  mpz_inits(power, scaled, row, nullptr);
  for (int a = kFirstPowerRow; a <= kLastPowerRow; ++a) {
    const PowerOfTen& p = kPowersOfTen[a - kFirstPowerRow];
    const int k = kPowerStep * a;
    mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(k < 0 ? -k : k));
    // row * 2^Exponent <= 10^k < (row + 1) * 2^Exponent, with row in [2^127, 2^128)
    mpz_set_ui(row, p.High);
    mpz_mul_2exp(row, row, 64);
    mpz_add_ui(row, row, p.Low);
    ASSERT_EQ(mpz_sizeinbase(row, 2), 128u) << "10^" << k;
    mpz_set_ui(scaled, 1);
    if (k >= 0) {
      if (p.Exponent >= 0) {
        mpz_fdiv_q_2exp(scaled, power, static_cast<unsigned long>(p.Exponent));
      } else {
        mpz_mul_2exp(scaled, power, static_cast<unsigned long>(-p.Exponent));
      }
    } else {
      ASSERT_LT(p.Exponent, 0) << "10^" << k;
      mpz_mul_2exp(scaled, scaled, static_cast<unsigned long>(-p.Exponent));
      mpz_fdiv_q(scaled, scaled, power);
    }
    EXPECT_EQ(mpz_cmp(row, scaled), 0) << "10^" << k;
  }
  mpz_clears(power, scaled, row, nullptr);
}

// The exact paths are slow by design: they see every fourth case, the fast paths all of them.
constexpr int kExactEvery = 4;

struct DecimalText {
  std::string digits;
  std::int32_t exponent = 0;
};

struct ReadCase {
  std::string name;
  int count;
  std::function<DecimalText(Ext80Sampler&)> make;
};

std::string RandomDigits(Ext80Sampler& s, int n) {
  std::string d;
  for (int k = 0; k < n; ++k) d += static_cast<char>('0' + s.Uniform(0, 9));
  return d;
}

// A decimal exponent that puts n digits anywhere from below half the smallest denormal to
// past the largest number.
std::int32_t AnyExponent(Ext80Sampler& s, int n) { return s.Uniform(-4955, 4935) - n; }

DecimalText AnyLength(Ext80Sampler& s) {
  const int n = s.Uniform(0, 3) == 0 ? s.Uniform(20, 250) : s.Uniform(1, 19);
  std::string digits = RandomDigits(s, n);
  if (s.Uniform(0, 4) == 0) digits.insert(0, std::string(s.Uniform(1, 30), '0'));
  return {digits, AnyExponent(s, n)};
}

// Runs of zeros and nines inside and at the end, where carries and trailing-zero trims go wrong.
DecimalText Runs(Ext80Sampler& s) {
  std::string digits = RandomDigits(s, s.Uniform(1, 20));
  const char fill = s.Coin() ? '0' : '9';
  digits += std::string(s.Uniform(1, 200), fill);
  if (s.Coin()) digits += RandomDigits(s, s.Uniform(1, 5));
  return {digits, AnyExponent(s, static_cast<int>(digits.size()))};
}

// The digits of the exact value m * 2^k written out (m * 5^-k * 10^k for k < 0).
DecimalText ExactDyadic(mpz_t m, int k) {
  DecimalText t;
  if (k >= 0) {
    mpz_mul_2exp(m, m, static_cast<unsigned long>(k));
  } else {
    mpz_t five;
    mpz_init(five);
    mpz_ui_pow_ui(five, 5, static_cast<unsigned long>(-k));
    mpz_mul(m, m, five);
    mpz_clear(five);
    t.exponent = k;
  }
  t.digits.resize(mpz_sizeinbase(m, 10) + 2);
  mpz_get_str(t.digits.data(), 10, m);
  t.digits.resize(t.digits.find('\0'));
  return t;
}

// A point halfway between two neighbouring Ext80 numbers, or between two denormals, written
// exactly: up to 11,500 digits at the bottom of the range.
DecimalText Halfway(Ext80Sampler& s) {
  mpz_t m;
  int k = 0;
  if (s.Uniform(0, 3) == 0) {  // (2j + 1) * 2^-16446 for a denormal j
    mpz_init_set_ui(m, s.Bits() >> s.Uniform(1, 63));
    k = -16446;
  } else {
    mpz_init_set_ui(m, s.Bits() | kExt80IntegerBit);
    k = s.Uniform(0, 4) == 0 ? s.Uniform(-16446, 16318) : s.Uniform(-300, 100);
  }
  mpz_mul_2exp(m, m, 1);
  mpz_add_ui(m, m, 1);
  DecimalText t = ExactDyadic(m, k);
  mpz_clear(m);
  return t;
}

// One unit more or less in the last digit of a halfway point, or that point with a digit
// appended, and the halfway point cut off after 20 to 60 digits.
DecimalText BesideHalfway(Ext80Sampler& s) {
  DecimalText t = Halfway(s);
  switch (s.Uniform(0, 3)) {
    case 0: {  // one unit less: an integer halfway point may end in zeros
      std::size_t i = t.digits.find_last_not_of('0');
      --t.digits[i];
      while (++i < t.digits.size()) t.digits[i] = '9';
      break;
    }
    case 1: {  // one unit more
      std::size_t i = t.digits.find_last_not_of('9');
      if (i == std::string::npos) {
        t.digits.insert(0, "0");
        i = 0;
      }
      ++t.digits[i];
      while (++i < t.digits.size()) t.digits[i] = '0';
      break;
    }
    case 2:
      t.digits += static_cast<char>('1' + s.Uniform(0, 8));
      --t.exponent;
      break;
    default: {
      const int keep = std::min<int>(static_cast<int>(t.digits.size()), s.Uniform(20, 60));
      t.exponent += static_cast<std::int32_t>(t.digits.size()) - keep;
      t.digits.resize(keep);
    }
  }
  return t;
}

// Around the largest number, the overflow threshold, the smallest denormal and half of it:
// their exact digits cut after 1 to 40 digits, the last one now and then replaced.
DecimalText RangeEnds(Ext80Sampler& s) {
  static const std::array<DecimalText, 4> kEnds = [] {
    const auto exact = [](std::uint64_t m, bool halfwayAbove, int k) {
      mpz_t z;
      mpz_init_set_ui(z, m);
      if (halfwayAbove) {
        mpz_mul_2exp(z, z, 1);
        mpz_add_ui(z, z, 1);
      }
      DecimalText t = ExactDyadic(z, k);
      mpz_clear(z);
      return t;
    };
    return std::array<DecimalText, 4>{
        exact(~std::uint64_t{0}, false, 16320),  // the largest
        exact(~std::uint64_t{0}, true, 16319),   // halfway from it to 2^16384
        exact(1, false, -16445),                 // the smallest denormal
        exact(1, false, -16446),                 // half of it
    };
  }();
  DecimalText t = kEnds[s.Uniform(0, 3)];
  const int keep = std::min<int>(static_cast<int>(t.digits.size()), s.Uniform(1, 40));
  t.exponent += static_cast<std::int32_t>(t.digits.size()) - keep;
  t.digits.resize(keep);
  if (s.Coin()) t.digits.back() = static_cast<char>('0' + s.Uniform(0, 9));
  return t;
}

Ext80 ReferenceReading(const DecimalText& t) {
  const Ext80ExponentRange range;
  Mpfr x(64);
  const std::string text = (t.digits.empty() ? "0" : t.digits) + "e" + std::to_string(t.exponent);
  const int ternary = mpfr_strtofr(x.get(), text.c_str(), nullptr, 10, MPFR_RNDN);
  return RoundToExt80(x.get(), ternary);
}

class ConversionReading : public testing::TestWithParam<ReadCase> {};

TEST_P(ConversionReading, BothPathsMatchCorrectRounding) {
  const ReadCase& c = GetParam();
  Ext80Sampler sampler(SeedOf(c.name));
  int mismatches = 0;
  for (int i = 0; i < c.count; ++i) {
    const DecimalText t = c.make(sampler);
    const Ext80 expected = ReferenceReading(t);
    const Ext80 quick = ToExt80(DecimalToExt80(t.digits, t.exponent));
    const Ext80 exact =
        i % kExactEvery == 0 ? ToExt80(DecimalToExt80Careful(t.digits, t.exponent)) : expected;
    if ((!SameBits(quick, expected) || !SameBits(exact, expected)) && ++mismatches <= 5)
      ADD_FAILURE() << t.digits.substr(0, 80) << (t.digits.size() > 80 ? "..." : "") << "e"
                    << t.exponent << " (" << t.digits.size() << " digits): got " << Describe(quick)
                    << " and " << Describe(exact) << ", want " << Describe(expected);
  }
  EXPECT_EQ(mismatches, 0) << "of " << c.count;
}

INSTANTIATE_TEST_SUITE_P(Texts, ConversionReading,
                         testing::Values(ReadCase{"AnyLength", 100000, AnyLength},
                                         ReadCase{"Runs", 20000, Runs},
                                         ReadCase{"Halfway", 2000, Halfway},
                                         ReadCase{"BesideHalfway", 4000, BesideHalfway},
                                         ReadCase{"RangeEnds", 4000, RangeEnds}),
                         CaseName<ReadCase>);

TEST(ConversionReadingEdges, ZerosEmptyAndFarExponents) {
  struct Edge {
    std::string_view digits;
    std::int32_t exponent;
    Ext80Bits want;
  };
  constexpr Ext80Bits kZero{}, kInfinity{0x7FFF, kExt80IntegerBit};
  const Edge edges[] = {
      {"", 0, kZero},
      {"0000", 99999, kZero},
      {"1", 2147483647, kInfinity},
      {"1", -2147483647 - 1, kZero},
      {"00001", 0, {0x3FFF, kExt80IntegerBit}},
      {"10000000000000000000000000000000", -31, {0x3FFF, kExt80IntegerBit}},
  };
  for (const Edge& e : edges) {
    EXPECT_EQ(DecimalToExt80(e.digits, e.exponent), e.want) << e.digits << "e" << e.exponent;
    EXPECT_EQ(DecimalToExt80Careful(e.digits, e.exponent), e.want) << e.digits << "e" << e.exponent;
  }
}

struct WriteCase {
  std::string name;
  int count;
  std::function<Ext80Bits(Ext80Sampler&)> make;
};

// Random positive bit patterns over the whole range, a tenth of them denormal.
Ext80Bits AnyValue(Ext80Sampler& s) {
  if (s.Uniform(0, 9) == 0) return {0, s.Bits() >> s.Uniform(1, 63)};
  return {static_cast<std::uint16_t>(s.Uniform(1, 0x7FFE)), s.RandomSignificand()};
}

// Dyadic values whose exact decimal has 2 to 22 digits and ends in 5: cut one digit short, it
// lies exactly halfway, so half the cases round to an even digit upwards and half downwards.
Ext80Bits DecimalTie(Ext80Sampler& s) {
  for (;;) {
    const int k = s.Uniform(1, 30);
    const std::uint64_t m = (s.Bits() >> s.Uniform(1, 63)) | 1;
    UInt128 exact = m;  // m * 5^k, the digits of m * 2^-k
    bool fits = true;
    for (int i = 0; i < k && fits; ++i) fits = (exact *= 5) < (UInt128{1} << 100);
    if (!fits) continue;
    const int shift = std::countl_zero(m);
    return {static_cast<std::uint16_t>(16383 + 63 - shift - k), m << shift};
  }
}

// Every power of two, where the first estimate of the decimal exponent is tried hardest.
Ext80Bits PowerOfTwo(Ext80Sampler& s) {
  const int x = s.Uniform(-16445, 16383);
  if (x < -16382) return {0, std::uint64_t{1} << (x + 16445)};
  return {static_cast<std::uint16_t>(x + 16383), kExt80IntegerBit};
}

// The Ext80 nearest a power of ten and its neighbours: 9.99...9 rounding up to 10.
Ext80Bits NearPowerOfTen(Ext80Sampler& s) {
  const Ext80Bits nearest = DecimalToExt80("1", s.Uniform(-4950, 4932));
  Ext80Bits b = nearest;
  b.Significand += static_cast<std::uint64_t>(s.Uniform(-2, 2));
  const bool lostIntegerBit = b.SignExponent != 0 && (b.Significand & kExt80IntegerBit) == 0;
  return lostIntegerBit ? nearest : b;
}

// Fields the processor never writes: unnormals and pseudo-denormals count by their value.
Ext80Bits OddEncoding(Ext80Sampler& s) {
  if (s.Coin()) return {0, s.Bits() | kExt80IntegerBit};
  return {static_cast<std::uint16_t>(s.Uniform(1, 0x7FFE)), (s.Bits() >> s.Uniform(1, 63)) | 1};
}

// The counts the program uses most, 18 and 21, then all of 1..kMaxDecimalDigits.
int AnyCount(Ext80Sampler& s) {
  switch (s.Uniform(0, 3)) {
    case 0: return 18;
    case 1: return 21;
    case 2: return s.Uniform(1, 21);
    default: return s.Uniform(1, kMaxDecimalDigits);
  }
}

// MPFR's count digits and the exponent of the first.
std::string ReferenceDigits(Ext80Bits b, int count, int& first) {
  const int biased = b.SignExponent & kExt80ExponentMask;
  Mpfr x(64);
  mpfr_set_ui(x.get(), b.Significand, MPFR_RNDN);
  mpfr_mul_2si(x.get(), x.get(), std::max(biased, 1) - 16383 - 63, MPFR_RNDN);
  char buffer[kMaxDecimalDigits + 8];
  mpfr_exp_t e = 0;
  mpfr_get_str(buffer, &e, 10, static_cast<std::size_t>(count), x.get(), MPFR_RNDN);
  first = static_cast<int>(e) - 1;
  return buffer;
}

class ConversionDigits : public testing::TestWithParam<WriteCase> {};

TEST_P(ConversionDigits, BothPathsMatchCorrectRounding) {
  const WriteCase& c = GetParam();
  Ext80Sampler sampler(SeedOf(c.name));
  int mismatches = 0;
  for (int i = 0; i < c.count; ++i) {
    const Ext80Bits value = c.make(sampler);
    if (value.Significand == 0) continue;
    // A tie case is cut one digit short of its exact decimal; the others take any count.
    int count = AnyCount(sampler);
    if (c.name == "DecimalTie") {
      int unused = 0;
      count = static_cast<int>(ReferenceDigits(value, kMaxDecimalDigits, unused)
                                   .find_last_not_of('0'));  // the digits before the final 5
      if (count < 1 || count > kMaxDecimalDigits) continue;
    }
    int first = 0;
    const std::string expected = ReferenceDigits(value, count, first);
    char quick[kMaxDecimalDigits], exact[kMaxDecimalDigits];
    const int quickFirst = Ext80ToDecimalDigits(value, count, quick);
    int exactFirst = first;
    if (i % kExactEvery == 0) {
      exactFirst = Ext80ToDecimalDigitsCareful(value, count, exact);
    } else {
      expected.copy(exact, count);
    }
    const std::string q(quick, count), x(exact, count);
    if ((q != expected || x != expected || quickFirst != first || exactFirst != first) &&
        ++mismatches <= 5)
      ADD_FAILURE() << Describe(ToExt80(value)) << " to " << count << " digits: got " << q << "e"
                    << quickFirst << " and " << x << "e" << exactFirst << ", want " << expected
                    << "e" << first;
  }
  EXPECT_EQ(mismatches, 0) << "of " << c.count;
}

INSTANTIATE_TEST_SUITE_P(Values, ConversionDigits,
                         testing::Values(WriteCase{"AnyValue", 100000, AnyValue},
                                         WriteCase{"DecimalTie", 40000, DecimalTie},
                                         WriteCase{"PowerOfTwo", 40000, PowerOfTwo},
                                         WriteCase{"NearPowerOfTen", 20000, NearPowerOfTen},
                                         WriteCase{"OddEncoding", 10000, OddEncoding}),
                         CaseName<WriteCase>);

// Every binary exponent: the first estimate of the decimal exponent comes from it alone.
TEST(ConversionDigitsExponent, EveryPowerOfTwoAndItsLowerNeighbour) {
  int mismatches = 0;
  for (int x = -16445; x <= 16383; ++x) {
    const Ext80Bits power =
        x < -16382 ? Ext80Bits{0, std::uint64_t{1} << (x + 16445)}
                   : Ext80Bits{static_cast<std::uint16_t>(x + 16383), kExt80IntegerBit};
    const Ext80Bits below =
        x < -16382 ? Ext80Bits{0, (std::uint64_t{1} << (x + 16445)) - 1}
                   : Ext80Bits{static_cast<std::uint16_t>(x + 16383 - 1), ~std::uint64_t{0}};
    for (const Ext80Bits value : {power, below}) {
      if (value.Significand == 0) continue;
      int first = 0;
      const std::string expected = ReferenceDigits(value, 3, first);
      char digits[3];
      const int got = Ext80ToDecimalDigits(value, 3, digits);
      if ((got != first || std::string(digits, 3) != expected) && ++mismatches <= 5)
        ADD_FAILURE() << "2^" << x << ": got " << std::string(digits, 3) << "e" << got << ", want "
                      << expected << "e" << first;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Reading back 21 digits gives the value again: the command line relies on it.
TEST(ConversionRoundTrip, TwentyOneDigitsReadBackExactly) {
  Ext80Sampler sampler(SeedOf("RoundTrip"));
  int mismatches = 0;
  for (int i = 0; i < 50000; ++i) {
    const Ext80Bits value = AnyValue(sampler);
    if (value.Significand == 0) continue;
    char digits[21];
    const int first = Ext80ToDecimalDigits(value, 21, digits);
    const Ext80Bits back = DecimalToExt80(std::string_view(digits, 21), first - 20);
    if (!(back == value) && ++mismatches <= 5)
      ADD_FAILURE() << Describe(ToExt80(value)) << " came back as " << Describe(ToExt80(back));
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

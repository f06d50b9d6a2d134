// ReadDecimal, bit for bit against MPFR's correctly rounded reading of the same literal (ties
// to even, subnormals, overflow to infinity): random literals, both sides of the fast path's
// limits, and literals within a hair of the midpoint between two neighbouring Ext80 values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/support/case_name.h"
#include "engine/number/number_reader.h"
#include "testkit/mpfr_reference.h"

namespace {

struct LiteralCase {
  std::string name;
  int count;
  std::function<std::string(Ext80Sampler&)> make;
};

std::string Digits(Ext80Sampler& s, int n) {
  std::string d;
  for (int k = 0; k < n; ++k) d += static_cast<char>('0' + s.Uniform(0, 9));
  return d;
}

// "E", an optional sign and one to five digits (leading zeros allowed) for the power p.
std::string ExponentPart(Ext80Sampler& s, int p) {
  std::string e = "E";
  if (p < 0)
    e += '-';
  else if (s.Coin())
    e += '+';
  std::string magnitude = std::to_string(std::abs(p));
  const int width = s.Uniform(static_cast<int>(magnitude.size()), 5);
  return e + std::string(width - magnitude.size(), '0') + magnitude;
}

// The lexer's form: digits with at most one "." after the first digit, then an exponent part.
std::string Literal(Ext80Sampler& s, const std::string& digits, int power) {
  std::string text = digits;
  // One character inserted, not a literal, about which GCC 12 warns falsely (-Wrestrict).
  if (s.Uniform(0, 2) > 0)
    text.insert(static_cast<std::size_t>(s.Uniform(1, static_cast<int>(digits.size()))), 1, '.');
  if (power != 0 || s.Coin()) text += ExponentPart(s, power);
  return text;
}

std::string RandomLiteral(Ext80Sampler& s) {
  std::string digits = Digits(s, s.Uniform(1, 25));
  if (s.Uniform(0, 3) == 0) digits = std::string(s.Uniform(1, 4), '0') + digits;
  return Literal(s, digits, s.Uniform(0, 1) ? s.Uniform(-4950, 4950) : s.Uniform(-40, 40));
}

// Around the fast path's limits: 19 and 20 significant digits, trailing zeros past 19, and
// powers of ten around 10^27, beyond which the powers are no longer exact.
std::string FastPathEdge(Ext80Sampler& s) {
  std::string digits = Digits(s, s.Uniform(18, 20));
  digits[0] = static_cast<char>('1' + s.Uniform(0, 8));
  if (s.Coin()) digits += std::string(s.Uniform(1, 6), '0');
  return Literal(s, digits, s.Uniform(-34, 34));
}

// Adds delta to a string of decimal digits; empty when the length would change.
std::string AddToDigits(std::string digits, int delta) {
  int i = static_cast<int>(digits.size()) - 1;
  int carry = delta;
  while (carry != 0 && i >= 0) {
    int d = digits[i] - '0' + carry;
    carry = 0;
    while (d < 0) d += 10, --carry;
    while (d > 9) d -= 10, ++carry;
    digits[i--] = static_cast<char>('0' + d);
  }
  if (carry != 0 || digits[0] == '0') return "";
  return digits;
}

// A positive Ext80 whose decimal exponent stays within what five exponent digits and 25
// digits can write; now and then a subnormal.
Ext80 LiteralRangeValue(Ext80Sampler& s) {
  return Abs(s.Uniform(0, 9) == 0 ? s.Subnormal() : s.Normal(1, 0x7FFE));
}

// The exact midpoint between a positive value and its upper neighbour: half the spacing of
// the format at the value (2^-16446 for every subnormal) added on, in at most 66 bits.
void SetMidpointAbove(mpfr_ptr midpoint, Ext80 value) {
  const int biased = BiasedExponentOf(value);
  Mpfr half(2);
  mpfr_set_ui_2exp(half.get(), 1, (biased == 0 ? 1 : biased) - 16383 - 64, MPFR_RNDN);
  SetExact(midpoint, value);
  mpfr_add(midpoint, midpoint, half.get(), MPFR_RNDN);
}

// 17 to 25 digits of the midpoint between a value and its upper neighbour: cut off, rounded
// up, or nudged a unit or two in the last digit. The midpoint needs thousands of digits to be
// written exactly, so these sit within 10^-25 of the tie.
std::string NearMidpoint(Ext80Sampler& s) {
  Mpfr midpoint(66);
  SetMidpointAbove(midpoint.get(), LiteralRangeValue(s));
  const int n = s.Uniform(17, 25);
  const mpfr_rnd_t rounding = s.Coin() ? MPFR_RNDZ : MPFR_RNDU;
  char buffer[40];
  mpfr_exp_t e = 0;
  mpfr_get_str(buffer, &e, 10, n, midpoint.get(), rounding);
  std::string digits = AddToDigits(buffer, s.Uniform(0, 3) == 0 ? s.Uniform(-2, 2) : 0);
  if (digits.empty()) return NearMidpoint(s);
  // 0.d1d2... times 10^e is d1.d2... times 10^(e-1).
  return digits.substr(0, 1) + "." + digits.substr(1) + ExponentPart(s, static_cast<int>(e - 1));
}

// The exact midpoint written out in full, where that takes at most about 200 digits: m * 2^k
// is m * 5^-k * 10^k for k < 0.
std::string ExactMidpoint(Ext80Sampler& s) {
  const std::uint64_t upper = s.Bits() | (std::uint64_t{1} << 63);
  const int k = s.Uniform(-260, 60);
  mpz_t m;
  mpz_init_set_ui(m, upper);
  mpz_mul_2exp(m, m, 1);
  mpz_add_ui(m, m, 1);  // 65 bits, odd: halfway between two 64-bit neighbours
  int power = 0;
  if (k >= 0) {
    mpz_mul_2exp(m, m, k);
  } else {
    mpz_t five;
    mpz_init(five);
    mpz_ui_pow_ui(five, 5, -k);
    mpz_mul(m, m, five);
    mpz_clear(five);
    power = k;
  }
  std::string digits(mpz_sizeinbase(m, 10) + 2, '\0');
  mpz_get_str(digits.data(), 10, m);
  digits.resize(digits.find('\0'));
  mpz_clear(m);
  // The decimal point goes anywhere; the exponent makes up for it.
  const int point = s.Uniform(1, static_cast<int>(digits.size()));
  return digits.substr(0, point) + "." + digits.substr(point) +
         ExponentPart(s, power + static_cast<int>(digits.size()) - point);
}

// The ends of the range: around the largest value and the overflow threshold, around the
// smallest subnormal and half of it, and exponents of five digits far past either end.
std::string RangeEnd(Ext80Sampler& s) {
  static const char* const kBases[] = {
      "1.18973149535723176502",  // the largest Ext80 is 1.18973149535723176502e4932
      "1.18973149535723176508",  // just past halfway to 2^16384: overflows
      "3.64519953188247460253",  // the smallest subnormal, 2^-16445, is 3.6451995...e-4951
      "1.82259976594123730126",  // half of it: rounds to zero (ties to even)
      "1.82259976594123730127",  // just above half: rounds up to the smallest subnormal
  };
  static const int kPowers[] = {4932, 4932, -4951, -4951, -4951};
  const int which = s.Uniform(0, 5);
  if (which == 5) return Literal(s, Digits(s, s.Uniform(1, 25)), s.Coin() ? 99999 : -99999);
  std::string digits = std::string(kBases[which]).erase(1, 1);
  digits = AddToDigits(digits, s.Uniform(-3, 3));
  if (digits.empty()) return RangeEnd(s);
  return digits.substr(0, 1) + "." + digits.substr(1) + ExponentPart(s, kPowers[which]);
}

Ext80 Reference(const std::string& text, bool& whole) {
  const Ext80ExponentRange range;
  Mpfr x(64);
  char* end = nullptr;
  const int t = mpfr_strtofr(x.get(), text.c_str(), &end, 10, MPFR_RNDN);
  whole = end == text.c_str() + text.size();
  return RoundToExt80(x.get(), t);
}

class NumberReader : public testing::TestWithParam<LiteralCase> {};

TEST_P(NumberReader, MatchesCorrectRounding) {
  const LiteralCase& c = GetParam();
  SetUpFloatingPointUnit();
  Ext80Sampler sampler(SeedOf(c.name));
  int mismatches = 0;
  for (int i = 0; i < c.count; ++i) {
    const std::string text = c.make(sampler);
    bool whole = false;
    const Ext80 expected = Reference(text, whole);
    ASSERT_TRUE(whole) << "MPFR stopped early in " << text;
    const Ext80 got = ReadDecimal(text);
    if (!SameBits(got, expected) && ++mismatches <= 5)
      ADD_FAILURE() << text << ": got " << Describe(got) << ", want " << Describe(expected);
  }
  EXPECT_EQ(mismatches, 0) << "of " << c.count;
}

INSTANTIATE_TEST_SUITE_P(Literals, NumberReader,
                         testing::Values(LiteralCase{"Random", 60000, RandomLiteral},
                                         LiteralCase{"FastPathEdge", 40000, FastPathEdge},
                                         LiteralCase{"NearMidpoint", 60000, NearMidpoint},
                                         LiteralCase{"ExactMidpoint", 10000, ExactMidpoint},
                                         LiteralCase{"RangeEnd", 10000, RangeEnd}),
                         CaseName<LiteralCase>);

}  // namespace

// ToDecimalForm's 18 significant digits against MPFR's correctly rounded 18 digits (ties to
// even) for normal values of every exponent, and for values exactly halfway between two
// 18-digit decimals.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>

#include "tests/support/case_name.h"
#include "testkit/mpfr_reference.h"
#include "display/result_display.h"
#include "testkit/host_long_double.h"

namespace {

struct DecimalCase {
  std::string name;
  int count;
  std::function<Ext80(Ext80Sampler&)> make;
};

Ext80 AnyNormal(Ext80Sampler& s) { return s.Normal(1, 0x7FFE); }

// m * 2^-k with m odd has the exact decimal m * 5^k * 10^-k, which ends in 5; with 19 digits
// it lies halfway between two 18-digit decimals. k = 0 takes 19-digit integers ending in 5.
Ext80 DecimalTie(Ext80Sampler& s) {
  for (;;) {
    const int k = s.Uniform(0, 24);
    UInt128 five = 1;
    for (int i = 0; i < k; ++i) five *= 5;
    const UInt128 low = static_cast<UInt128>(1000000000000000000ull);
    const UInt128 high = low * 10;
    // m from [10^18 / 5^k, 10^19 / 5^k), odd; for k = 0 ending in 5.
    const UInt128 mLow = (low + five - 1) / five, mHigh = high / five;
    if (mHigh <= mLow) continue;
    UInt128 m = mLow + (static_cast<UInt128>(s.Bits()) % (mHigh - mLow));
    if (k == 0) m = m / 10 * 10 + 5;
    m |= 1;
    if (m >= mHigh || (m >> 64) != 0 || m * five < low) continue;
    const auto bits = static_cast<std::uint64_t>(m);
    const int shift = std::countl_zero(bits);
    // m * 2^-k: the leading bit of m is 2^(63 - shift).
    const int biased = 16383 + (63 - shift) - k;
    return MakeExt80(static_cast<std::uint16_t>(biased | (s.Coin() ? 0x8000 : 0)), bits << shift);
  }
}

// The neighbours of a tie: within one unit in the last binary place of the halfway point.
Ext80 BesideDecimalTie(Ext80Sampler& s) {
  const Ext80 tie = DecimalTie(s);
  const long double value = AsLongDouble(tie);
  return s.Coin() ? std::nextafter(value, 0.0L) : std::nextafter(value, AsLongDouble(tie * 2));
}

// The reference as a DecimalForm's parts: sign, digits without trailing zeros, exponent.
std::string ReferenceDigits(Ext80 value, int& exponent, bool& negative) {
  Mpfr x(64);
  SetExact(x.get(), value);
  char buffer[24];
  mpfr_exp_t e = 0;
  mpfr_get_str(buffer, &e, 10, 18, x.get(), MPFR_RNDN);
  std::string digits = buffer;
  negative = digits[0] == '-';
  if (negative) digits.erase(0, 1);
  digits.erase(digits.find_last_not_of('0') + 1);
  exponent = static_cast<int>(e);
  return digits;
}

class DecimalDigits : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalDigits, MatchCorrectRounding) {
  const DecimalCase& c = GetParam();
  SetUpFloatingPointUnit();
  Ext80Sampler sampler(SeedOf(c.name));
  int mismatches = 0;
  for (int i = 0; i < c.count; ++i) {
    const Ext80 value = c.make(sampler);
    int exponent = 0;
    bool negative = false;
    const std::string expected = ReferenceDigits(value, exponent, negative);
    const DecimalForm form = ToDecimalForm(value);
    const std::string got(form.Digits, form.Count);
    if ((got != expected || form.Exponent != exponent || form.Negative != negative) &&
        ++mismatches <= 5)
      ADD_FAILURE() << Describe(value) << ": got " << (form.Negative ? "-" : "") << "0." << got
                    << "E" << form.Exponent << ", want " << (negative ? "-" : "") << "0."
                    << expected << "E" << exponent;
  }
  EXPECT_EQ(mismatches, 0) << "of " << c.count;
}

INSTANTIATE_TEST_SUITE_P(Values, DecimalDigits,
                         testing::Values(DecimalCase{"AnyNormal", 150000, AnyNormal},
                                         DecimalCase{"Ties", 30000, DecimalTie},
                                         DecimalCase{"BesideTies", 20000, BesideDecimalTie}),
                         CaseName<DecimalCase>);

}  // namespace

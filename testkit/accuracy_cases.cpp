// The measured functions and ranges, and the measurement: evaluate through the engine, compare
// with MPFR at 256 bits, keep the largest and the median error.
#include "testkit/accuracy_cases.h"

#include <algorithm>
#include <cmath>

#include "engine/number/number_reader.h"

namespace {

// Each case joins an expression, in which $ stands for the argument, to a generator of arguments
// and an MPFR function that supplies the reference value. The small factories below build those
// two callables, and AccuracyCases assembles them into one table. MeasureAccuracy then draws an
// argument, hands the same number to a fresh engine and to the reference, and gathers the errors.
// Evaluations that give no value are counted apart and add nothing to the maximum or the median.
constexpr mpfr_prec_t kReferencePrecision = 256;

using Argument = std::function<Ext80(Ext80Sampler&)>;
using Reference = std::function<int(mpfr_ptr, mpfr_srcptr)>;

// Evenly spread over [low, high], every significand bit random where the range allows.
Argument Uniform(Ext80 low, Ext80 high) {
  // The bounds are captured by value because the returned callable outlives this call.
  return [low, high](Ext80Sampler& s) {
    // Scales 64 random bits to a fraction from 0 up to 1. Bits of 2^63 give u = 0.5, which over
    // [-2000, 2000] lands on 0.
    const Ext80 u = std::ldexp(static_cast<long double>(s.Bits()), -64);
    // With u close to 1 the sum can round past high, and ASIN or ACOS would then get an argument
    // outside [-1, 1]; the clamp rules that out.
    return std::clamp(low + u * (high - low), low, high);
  };
}

// Evenly spread on a logarithmic scale over [low, high], with either sign when asked.
Argument LogScale(Ext80 low, Ext80 high, bool eitherSign = false) {
  return [low, high, eitherSign](Ext80Sampler& s) {
    // Both bounds must be positive, since LogUniform takes their logarithms; a negative argument
    // comes only from the coin below.
    const Ext80 x = s.LogUniform(low, high);
    // The coin is tossed only when a sign is wanted, so one-sided cases use up no random number
    // for it. Tossing it regardless would change the arguments those cases draw.
    return eitherSign && s.Coin() ? -x : x;
  };
}

// Fixes the rounding to nearest, so that MPFR's three-argument functions fit the two-argument
// Reference.
Reference Of(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t)) {
  return [f](mpfr_ptr r, mpfr_srcptr x) { return f(r, x, MPFR_RNDN); };
}

// x^y with y the value the engine reads from the literal.
Reference PowerOf(const char* literal) {
  // The sign is taken off before reading and put back afterwards: "-1.5" is read as 1.5 and then
  // negated.
  const bool negative = literal[0] == '-';
  // A literal such as 0.1 has no exact binary form. Using the engine's own reader gives the
  // reference the same rounded exponent, so the measured error is the power's and not the
  // literal's. The literal must therefore match the one in the case's text.
  const Ext80 magnitude = ReadDecimal(negative ? literal + 1 : literal);
  const Ext80 y = negative ? -magnitude : magnitude;
  return [y](mpfr_ptr r, mpfr_srcptr x) {
    // 64 bits are what SetExact needs to hold any finite Ext80 without rounding.
    Mpfr exponent(64);
    SetExact(exponent.get(), y);
    return mpfr_pow(r, x, exponent.get(), MPFR_RNDN);
  };
}

// Initialises the members in their declared order, so a new member placed before unit in
// AccuracyCase must be added here too. The degrees flag and the sample count keep their defaults.
AccuracyCase Case(std::string id, std::string function, std::string text, std::string range,
                  Argument argument, Reference reference, ErrorUnit unit = ErrorUnit::kUlp) {
  return AccuracyCase{std::move(id),
                      std::move(function),
                      std::move(text),
                      std::move(range),
                      std::move(argument),
                      std::move(reference),
                      unit};
}

// The same function in degree mode: f(x * pi / 180) with pi to the reference's precision.
AccuracyCase InDegrees(AccuracyCase c) {
  // The flag and the wrapped reference belong together: the flag puts the engine in degree mode,
  // the wrapper converts the same argument for MPFR. Setting just one would compare two different
  // angles.
  c.degrees = true;
  // The old reference is moved into the new callable before the assignment replaces it, so the
  // wrapper owns what it calls.
  c.reference = [f = std::move(c.reference)](mpfr_ptr r, mpfr_srcptr x) {
    // 64 bits more than the result, 320 for a 256-bit one, keep the rounding of pi, the product
    // and the quotient well below the result's last bit.
    Mpfr radians(mpfr_get_prec(r) + 64);
    mpfr_const_pi(radians.get(), MPFR_RNDN);
    mpfr_mul(radians.get(), radians.get(), x, MPFR_RNDN);
    mpfr_div_ui(radians.get(), radians.get(), 180, MPFR_RNDN);
    return f(r, radians.get());
  };
  return c;
}

// Takes its own copy because nth_element reorders the elements. For an even count it returns the
// upper of the two middle values: with 4 errors, index 2, the third smallest. An empty list, left
// when every evaluation failed, gives 0, so a median of 0 means something only together with the
// failure count.
double Median(std::vector<double> errors) {
  if (errors.empty()) return 0;
  const auto middle = errors.begin() + static_cast<std::ptrdiff_t>(errors.size() / 2);
  std::nth_element(errors.begin(), middle, errors.end());
  return *middle;
}

}  // namespace

const std::vector<AccuracyCase>& AccuracyCases() {
  // Both lie inside the normal range of the 80-bit format, so the wide logarithm cases draw
  // neither subnormals nor infinities.
  constexpr Ext80 kSmallest = 1e-4931L, kLargest = 1e4932L;
  // The huge sine and cosine cases multiply this by 0.999, which keeps their arguments strictly
  // below 2^63.
  constexpr Ext80 kTwoTo63 = 9223372036854775808.0L;
  // Built on the first call and kept until the program ends, so the returned reference and
  // references to its elements stay valid.
  static const std::vector<AccuracyCase> cases = {
      // clang-format off
      // id                  function   text         range                 argument                          reference
      Case("ExpSmall",       "EXP",     "EXP($)",    "[-1, 1]",            Uniform(-1, 1),                   Of(mpfr_exp)),
      Case("ExpWide",        "EXP",     "EXP($)",    "[-2000, 2000]",      Uniform(-2000, 2000),             Of(mpfr_exp)),
      Case("LnNearOne",      "LN",      "LN($)",     "[0.5, 2]",           Uniform(0.5L, 2),                 Of(mpfr_log)),
      Case("LnWide",         "LN",      "LN($)",     "1e-4931 .. 1e4932 (log scale)", LogScale(kSmallest, kLargest), Of(mpfr_log)),
      Case("LogNearOne",     "LOG",     "LOG($)",    "[0.5, 2]",           Uniform(0.5L, 2),                 Of(mpfr_log10)),
      Case("LogWide",        "LOG",     "LOG($)",    "1e-4931 .. 1e4932 (log scale)", LogScale(kSmallest, kLargest), Of(mpfr_log10)),
      Case("GolSmall",       "GOL",     "GOL($)",    "[-1, 1]",            Uniform(-1, 1),                   Of(mpfr_exp10)),
      Case("GolWide",        "GOL",     "GOL($)",    "[-666, 666]",        Uniform(-666, 666),               Of(mpfr_exp10)),
      Case("GolNearBounds",  "GOL",     "GOL($)",    "[600, 666]",         Uniform(600, 666),                Of(mpfr_exp10)),
      Case("SinSmall",       "SIN",     "SIN($)",    "[-4, 4]",            Uniform(-4, 4),                   Of(mpfr_sin)),
      Case("SinWide",        "SIN",     "SIN($)",    "[-1e6, 1e6]",        Uniform(-1e6L, 1e6L),             Of(mpfr_sin)),
      Case("SinHuge",        "SIN",     "SIN($)",    "±1e6 .. 2^63 (log scale)", LogScale(1e6L, kTwoTo63 * 0.999L, true), Of(mpfr_sin)),
      Case("CosSmall",       "COS",     "COS($)",    "[-4, 4]",            Uniform(-4, 4),                   Of(mpfr_cos)),
      Case("CosWide",        "COS",     "COS($)",    "[-1e6, 1e6]",        Uniform(-1e6L, 1e6L),             Of(mpfr_cos)),
      Case("CosHuge",        "COS",     "COS($)",    "±1e6 .. 2^63 (log scale)", LogScale(1e6L, kTwoTo63 * 0.999L, true), Of(mpfr_cos)),
      Case("TanSmall",       "TAN",     "TAN($)",    "[-1.57, 1.57]",      Uniform(-1.57L, 1.57L),           Of(mpfr_tan)),
      Case("TanWide",        "TAN",     "TAN($)",    "[-1e6, 1e6]",        Uniform(-1e6L, 1e6L),             Of(mpfr_tan)),
      Case("AtanSmall",      "ATAN",    "ATAN($)",   "[-1, 1]",            Uniform(-1, 1),                   Of(mpfr_atan)),
      Case("AtanWide",       "ATAN",    "ATAN($)",   "±1e-10 .. 1e30 (log scale)", LogScale(1e-10L, 1e30L, true), Of(mpfr_atan)),
      Case("SinhSmall",      "SINH",    "SINH($)",   "[-1, 1]",            Uniform(-1, 1),                   Of(mpfr_sinh)),
      Case("SinhTiny",       "SINH",    "SINH($)",   "±1e-6 .. 0.1 (log scale)", LogScale(1e-6L, 0.1L, true), Of(mpfr_sinh)),
      Case("SinhVeryTiny",   "SINH",    "SINH($)",   "±1e-25 .. 1e-6 (log scale)", LogScale(1e-25L, 1e-6L, true), Of(mpfr_sinh)),
      Case("SinhWide",       "SINH",    "SINH($)",   "[-11000, 11000]",    Uniform(-11000, 11000),           Of(mpfr_sinh)),
      Case("CoshSmall",      "COSH",    "COSH($)",   "[-1, 1]",            Uniform(-1, 1),                   Of(mpfr_cosh)),
      Case("CoshWide",       "COSH",    "COSH($)",   "[-11000, 11000]",    Uniform(-11000, 11000),           Of(mpfr_cosh)),
      Case("TanhSmall",      "TANH",    "TANH($)",   "[-1, 1]",            Uniform(-1, 1),                   Of(mpfr_tanh)),
      Case("TanhTiny",       "TANH",    "TANH($)",   "±1e-6 .. 0.1 (log scale)", LogScale(1e-6L, 0.1L, true), Of(mpfr_tanh)),
      Case("TanhVeryTiny",   "TANH",    "TANH($)",   "±1e-25 .. 1e-6 (log scale)", LogScale(1e-25L, 1e-6L, true), Of(mpfr_tanh)),
      Case("TanhWide",       "TANH",    "TANH($)",   "[-50, 50]",          Uniform(-50, 50),                 Of(mpfr_tanh)),
      Case("PowerHalf",      "$^0.5",   "$^0.5",     "1e-100 .. 1e100 (log scale)", LogScale(1e-100L, 1e100L), PowerOf("0.5")),
      Case("PowerTenth",     "$^0.1",   "$^0.1",     "1e-100 .. 1e100 (log scale)", LogScale(1e-100L, 1e100L), PowerOf("0.1")),
      Case("PowerNegative",  "$^-1.5",  "$^-1.5",    "[0.01, 100]",        Uniform(0.01L, 100),              PowerOf("-1.5")),
      Case("PowerTen",       "$^10",    "$^10",      "[0.5, 2]",           Uniform(0.5L, 2),                 PowerOf("10")),
      Case("PowerLarge",     "$^1000",  "$^1000",    "[0.2, 7]",           Uniform(0.2L, 7),                 PowerOf("1000")),
      Case("PowerWide",      "$^2.5",   "$^2.5",     "1e-300 .. 1e300 (log scale)", LogScale(1e-300L, 1e300L), PowerOf("2.5")),
      Case("PowerCubeNeg",   "$^3, base < 0",   "$^3",   "[-10, -0.1]",  Uniform(-10, -0.1L),              PowerOf("3")),
      Case("PowerLargeNeg",  "$^100, base < 0", "$^100", "[-2, -0.5]",   Uniform(-2, -0.5L),               PowerOf("100")),
      Case("PowerInverseNeg","$^-7, base < 0",  "$^-7",  "[-10, -0.1]",  Uniform(-10, -0.1L),              PowerOf("-7")),
      Case("AsinAll",        "ASIN",    "ASIN($)",   "[-1, 1]",            Uniform(-1, 1),                   Of(mpfr_asin),  ErrorUnit::kAbsolute),
      Case("AsinNearOne",    "ASIN",    "ASIN($)",   "[0.99, 1]",          Uniform(0.99L, 1),                Of(mpfr_asin),  ErrorUnit::kAbsolute),
      Case("AcosAll",        "ACOS",    "ACOS($)",   "[-1, 1]",            Uniform(-1, 1),                   Of(mpfr_acos),  ErrorUnit::kAbsolute),
      Case("AcosNearOne",    "ACOS",    "ACOS($)",   "[0.99, 1]",          Uniform(0.99L, 1),                Of(mpfr_acos),  ErrorUnit::kAbsolute),
      InDegrees(Case("SinDegrees", "SIN, degrees", "SIN($)", "[-360, 360]", Uniform(-360, 360), Of(mpfr_sin))),
      InDegrees(Case("TanDegrees", "TAN, degrees", "TAN($)", "[-89.9, 89.9]", Uniform(-89.9L, 89.9L), Of(mpfr_tan))),
      // clang-format on
  };
  return cases;
}

AccuracyResult MeasureAccuracy(const AccuracyCase& c, int multiplier) {
  SetUpFloatingPointUnit();
  Engine engine;
  engine.SetAngleMode(c.degrees ? AngleMode::kDegrees : AngleMode::kRadians);
  // Renaming a case changes its arguments and so its figures. A larger multiplier continues the
  // same sequence: its first 20000 arguments are those of multiplier 1.
  Ext80Sampler sampler(SeedOf(c.id));
  AccuracyResult result;
  std::vector<double> errors;
  Mpfr argument(64), exact(kReferencePrecision);
  // The product is an int, so with 20000 samples the multiplier must not exceed 107374.
  for (int i = 0; i < c.samples * multiplier; ++i) {
    const Ext80 x = c.argument(sampler);
    // Passing x as the last result avoids writing it out in decimal and reading it back, which
    // could change its last bits. Evaluation and reference thus start from the same number.
    engine.SetLastResult(x);
    const Evaluation got = EvaluateText(engine, c.text);
    ++result.samples;
    // A failed evaluation still counts in samples, but is left out of errors, having no value to
    // compare.
    if (got.fault || got.status != 1) {
      // The old count is tested while it is raised, so only the first failure is described.
      if (result.failures++ == 0)
        result.firstFailure =
            c.text + " with $ = " + Describe(x) + ": " +
            (got.fault ? "a fault" : "status " + std::to_string(got.status) + got.error);
      continue;
    }
    SetExact(argument.get(), x);
    c.reference(exact.get(), argument.get());
    // A relative unit shrinks with the exact value: ACOS approaches 0 at 1, where a tiny absolute
    // error would be many units in the last place. The ASIN and ACOS cases are therefore measured
    // absolutely.
    const double error = c.unit == ErrorUnit::kUlp ? UlpError(got.value, exact.get())
                                                   : AbsoluteError(got.value, exact.get());
    errors.push_back(error);
    // The strict comparison keeps the earliest of equal maxima; if every error is 0, worstArgument
    // stays 0.
    if (error > result.maximum) {
      result.maximum = error;
      result.worstArgument = x;
    }
  }
  result.median = Median(std::move(errors));
  return result;
}

// ExpBits and LnBits bit for bit against MPFR's correctly rounded results in the 80-bit format:
// a million random arguments each over the whole domain, the hard ranges (near 0 and 1, the
// thresholds of overflow and underflow), exact cases, special values and faults, the careful
// path on its own, and every entry of the tables behind them. VELKARO_TRIG_SAMPLES scales the
// random counts down (sample_count.h).
#include <gmp.h>
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "engine/number/elementary.h"
#include "engine/number/internal/exp_ln.h"
#include "engine/number/exp_ln_tables.h"
#include "tests/support/ext80_patterns.h"
#include "testkit/mpfr_reference.h"
#include "tests/fidelity/sample_count.h"

namespace {

using namespace ext80_patterns;

constexpr int kBias = 16383;
constexpr int kMaxBiased = 0x7FFE;
constexpr std::uint64_t kTop = kExt80IntegerBit;

std::string Hex(Ext80Bits x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016" PRIX64, x.SignExponent, x.Significand);
  return text;
}

// x exactly, for a finite x (subnormals and pseudo-denormals at the smallest normal's scale).
void SetExactBits(mpfr_ptr target, Ext80Bits x) {
  const int biased = x.SignExponent & kExt80ExponentMask;
  mpfr_set_ui(target, x.Significand, MPFR_RNDN);
  mpfr_mul_2si(target, target, (biased == 0 ? 1 : biased) - kBias - 63, MPFR_RNDN);
  if ((x.SignExponent & 0x8000) != 0) mpfr_neg(target, target, MPFR_RNDN);
}

// The bit fields of r, already representable in the 80-bit format (or infinite, or zero).
Ext80Bits BitsOf(mpfr_srcptr r) {
  const auto sign = static_cast<std::uint16_t>(mpfr_signbit(r) ? 0x8000 : 0);
  if (mpfr_inf_p(r)) return {static_cast<std::uint16_t>(sign | 0x7FFF), kTop};
  if (mpfr_zero_p(r)) return {sign, 0};
  const long biased = mpfr_get_exp(r) - 1 + kBias;
  const long scale = biased >= 1 ? 63 - (biased - kBias) : 16445;
  Mpfr scaled(64);
  mpfr_abs(scaled.get(), r, MPFR_RNDN);
  mpfr_mul_2si(scaled.get(), scaled.get(), scale, MPFR_RNDN);
  return {static_cast<std::uint16_t>(sign | (biased >= 1 ? biased : 0)),
          mpfr_get_ui(scaled.get(), MPFR_RNDN)};
}

enum class Function { kExp, kLn };

struct Expected {
  Ext80Bits value;
  bool inexact;
};

// MPFR rounds to 64 bits once, correctly, and subnormalize moves the result to the format's
// subnormal grid using that rounding's direction: no second rounding error.
Expected Reference(Function f, Ext80Bits x) {
  const Ext80ExponentRange range;
  Mpfr a(64), r(64);
  SetExactBits(a.get(), x);
  int t = f == Function::kExp ? mpfr_exp(r.get(), a.get(), MPFR_RNDN)
                              : mpfr_log(r.get(), a.get(), MPFR_RNDN);
  t = mpfr_subnormalize(r.get(), t, MPFR_RNDN);
  return {BitsOf(r.get()), t != 0};
}

RoundedResult Compute(Function f, Ext80Bits x, bool carefulOnly) {
  if (carefulOnly)
    return f == Function::kExp ? exp_ln_internal::ExpBitsCareful(x)
                               : exp_ln_internal::LnBitsCareful(x);
  return f == Function::kExp ? ExpBits(x) : LnBits(x);
}

// The faults that go with a finite argument's result: inexact exactly when rounded, overflow
// with infinity, underflow wherever a rounded result is zero or subnormal. (A result that rounds
// up to the smallest normal may report underflow or not: the engine does not read it.)
std::string FaultProblem(const Expected& e, unsigned faults) {
  const bool infinite = (e.value.SignExponent & kExt80ExponentMask) == 0x7FFF;
  const unsigned biased = e.value.SignExponent & kExt80ExponentMask;
  if (((faults & kFaultInexact) != 0) != e.inexact) return "inexact flag";
  if (((faults & kFaultOverflow) != 0) != infinite) return "overflow flag";
  if ((faults & (kFaultInvalid | kFaultZeroDivide)) != 0) return "invalid or zero-divide flag";
  const bool tiny = biased == 0 && e.inexact;
  if (tiny && (faults & kFaultUnderflow) == 0) return "missing underflow flag";
  if (biased >= 2 && (faults & kFaultUnderflow) != 0) return "underflow flag on a normal result";
  return "";
}

// ---- Arguments ----

// A random finite argument: sign, any biased exponent, any significand (exponent 0 makes
// subnormals and pseudo-denormals).
struct Sampler {
  std::mt19937_64 rng;
  explicit Sampler(std::uint64_t seed) : rng(seed) {}
  std::uint64_t Bits() { return rng(); }
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
  bool Coin() { return (rng() & 1) != 0; }
  std::uint64_t Significand() {
    // Now and then few bits, or a run of ones: where carries and near-exact cases hide.
    switch (rng() % 8) {
      case 0:
        return kTop | (std::uint64_t{1} << Uniform(0, 62)) | (std::uint64_t{1} << Uniform(0, 62));
      case 1: return ~std::uint64_t{0} << Uniform(0, 63);
      default: return rng() | kTop;
    }
  }
  Ext80Bits WithBiased(int biased, bool negative) {
    std::uint64_t s = Significand();
    if (biased == 0) s >>= Uniform(0, 63);  // subnormals of every length, pseudo-denormals
    if (s == 0) s = 1;
    return {static_cast<std::uint16_t>(biased | (negative ? 0x8000 : 0)), s};
  }
};

// k * 2^-shift as an Ext80 (k != 0, |k| < 2^64).
Ext80Bits FromInteger(bool negative, std::uint64_t k, int shift) {
  const int lead = 63 - std::countl_zero(k);
  return {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (kBias + lead - shift)),
          k << (63 - lead)};
}

// Uniform over [low, high] (|low|, |high| < 2^14) on a grid of 2^-48.
Ext80Bits UniformIn(Sampler& s, std::int64_t low, std::int64_t high) {
  for (;;) {
    const auto span = static_cast<std::uint64_t>(high - low) << 48;
    const auto k = static_cast<std::int64_t>(s.Bits() % span) + low * (std::int64_t{1} << 48);
    if (k != 0) return FromInteger(k < 0, static_cast<std::uint64_t>(k < 0 ? -k : k), 48);
  }
}

// MPFR's value of f at a constant, rounded to 64 bits, moved by `ulps` places.
Ext80Bits Near(const std::function<void(mpfr_ptr)>& constant, int ulps) {
  Mpfr v(64);
  constant(v.get());
  for (int i = 0; i < ulps; ++i) mpfr_nextabove(v.get());
  for (int i = 0; i > ulps; --i) mpfr_nextbelow(v.get());
  return BitsOf(v.get());
}

Ext80Bits ExpAnyBits(Sampler& s) { return s.WithBiased(s.Uniform(0, kMaxBiased), s.Coin()); }
Ext80Bits ExpUniform(Sampler& s) { return UniformIn(s, -11400, 11357); }
// |x| from 2^-75 to 4: e^x rounds to 1 or next to it, or keeps few bits of x.
Ext80Bits ExpNearZero(Sampler& s) { return s.WithBiased(kBias + s.Uniform(-75, 2), s.Coin()); }
Ext80Bits ExpNearOverflow(Sampler& s) {
  if (s.Coin()) return UniformIn(s, 11354, 11357);
  // ln of the largest finite value and of the midpoint above it, give or take 64 places.
  const bool midpoint = s.Coin();
  return Near(
      [midpoint](mpfr_ptr v) {
        Mpfr edge(66), step(8);
        mpfr_set_ui_2exp(edge.get(), 1, 16384, MPFR_RNDN);
        mpfr_set_ui_2exp(step.get(), 1, midpoint ? 16384 - 65 : 16384 - 64, MPFR_RNDN);
        mpfr_sub(edge.get(), edge.get(), step.get(), MPFR_RNDN);
        mpfr_log(v, edge.get(), MPFR_RNDN);
      },
      s.Uniform(-64, 64));
}
Ext80Bits ExpNearUnderflow(Sampler& s) {
  if (s.Coin()) return UniformIn(s, -11400, -11354);
  // ln of the smallest normal, of subnormals (few bits), of half the smallest subnormal.
  const int power = s.Uniform(-16447, -16380);
  return Near(
      [power](mpfr_ptr v) {
        Mpfr p(64);
        mpfr_set_ui_2exp(p.get(), 1, power, MPFR_RNDN);
        mpfr_log(v, p.get(), MPFR_RNDN);
      },
      s.Uniform(-64, 64));
}

Ext80Bits LnAnyBits(Sampler& s) { return s.WithBiased(s.Uniform(0, kMaxBiased), false); }
Ext80Bits LnSubnormal(Sampler& s) { return s.WithBiased(0, false); }
// 1 give or take 2^-1 to 2^-64, and a few places either side of 1.
Ext80Bits LnNearOne(Sampler& s) {
  const int place = s.Uniform(1, 63);
  const std::uint64_t offset = (s.Bits() >> place) | (std::uint64_t{1} << (63 - place));
  if (s.Uniform(0, 3) == 0) {
    const auto ulps = static_cast<std::uint64_t>(s.Uniform(1, 1000));
    return s.Coin() ? Ext80Bits{0x3FFF, kTop + ulps} : Ext80Bits{0x3FFE, 0 - ulps};
  }
  return s.Coin() ? Ext80Bits{0x3FFF, kTop + (offset >> 1)} : Ext80Bits{0x3FFE, 0 - offset};
}

struct SweepCase {
  std::string Name;
  Function f;
  int count;
  Ext80Bits (*make)(Sampler&);
};

void Sweep(const SweepCase& c, bool carefulOnly) {
  Sampler sampler(SeedOf(c.Name));
  const std::uint64_t runsBefore = exp_ln_internal::CarefulPathRuns();
  int mismatches = 0;
  const int count = static_cast<int>(SampleCount(c.count));
  for (int i = 0; i < count; ++i) {
    const Ext80Bits x = c.make(sampler);
    const Expected want = Reference(c.f, x);
    const RoundedResult got = Compute(c.f, x, carefulOnly);
    const std::string problem = got.Value == want.value ? FaultProblem(want, got.Faults) : "value";
    if (!problem.empty() && ++mismatches <= 5)
      ADD_FAILURE() << (c.f == Function::kExp ? "e^x" : "ln x") << " at x = " << Hex(x) << ": got "
                    << Hex(got.Value) << " faults " << got.Faults << ", want " << Hex(want.value)
                    << " (" << problem << ")";
  }
  EXPECT_EQ(mismatches, 0) << "of " << count;
  if (!carefulOnly) {
    const std::uint64_t runs = exp_ln_internal::CarefulPathRuns() - runsBefore;
    testing::Test::RecordProperty("careful_path_runs", static_cast<int>(runs));
    std::printf("%s: %d arguments, careful path %" PRIu64 " times\n", c.Name.c_str(), count, runs);
  }
}

class ExpLnSweep : public testing::TestWithParam<SweepCase> {};

TEST_P(ExpLnSweep, CorrectlyRounded) { Sweep(GetParam(), false); }

// A million arguments per function over its whole domain, and the ranges where rounding is hard.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ExpLnSweep,
    testing::Values(SweepCase{"ExpAnyBits", Function::kExp, 1000000, ExpAnyBits},
                    SweepCase{"ExpUniform", Function::kExp, 1000000, ExpUniform},
                    SweepCase{"ExpNearZero", Function::kExp, 200000, ExpNearZero},
                    SweepCase{"ExpNearOverflow", Function::kExp, 50000, ExpNearOverflow},
                    SweepCase{"ExpNearUnderflow", Function::kExp, 100000, ExpNearUnderflow},
                    SweepCase{"LnAnyBits", Function::kLn, 1000000, LnAnyBits},
                    SweepCase{"LnSubnormal", Function::kLn, 100000, LnSubnormal},
                    SweepCase{"LnNearOne", Function::kLn, 200000, LnNearOne}),
    CaseName<SweepCase>);

class ExpLnCarefulPath : public testing::TestWithParam<SweepCase> {};

// The fast path settles nearly every argument, so the careful path is checked on its own.
TEST_P(ExpLnCarefulPath, CorrectlyRounded) { Sweep(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(
    Ranges, ExpLnCarefulPath,
    testing::Values(SweepCase{"ExpUniform", Function::kExp, 4000, ExpUniform},
                    SweepCase{"ExpNearZero", Function::kExp, 4000, ExpNearZero},
                    SweepCase{"ExpNearOverflow", Function::kExp, 1000, ExpNearOverflow},
                    SweepCase{"ExpNearUnderflow", Function::kExp, 2000, ExpNearUnderflow},
                    SweepCase{"LnAnyBits", Function::kLn, 4000, LnAnyBits},
                    SweepCase{"LnSubnormal", Function::kLn, 1000, LnSubnormal},
                    SweepCase{"LnNearOne", Function::kLn, 4000, LnNearOne}),
    CaseName<SweepCase>);

// ln 2^k for every power of two the format holds, subnormal ones included: k ln 2 rounded.
TEST(ExpLnExact, LnOfEveryPowerOfTwo) {
  int mismatches = 0;
  for (int k = -16445; k <= 16383; ++k) {
    const Ext80Bits x = k >= -16382 ? Ext80Bits{static_cast<std::uint16_t>(k + kBias), kTop}
                                    : Ext80Bits{0, std::uint64_t{1} << (k + 16445)};
    const Expected want = Reference(Function::kLn, x);
    const RoundedResult got = LnBits(x);
    if (!(got.Value == want.value) && ++mismatches <= 5)
      ADD_FAILURE() << "ln 2^" << k << ": got " << Hex(got.Value) << ", want " << Hex(want.value);
  }
  EXPECT_EQ(mismatches, 0);
}

// The arguments whose results sit closest to a rounding midpoint by construction: e^x for x
// within a few places of ±2^-k (1 + x + x^2/2 lands next to a midpoint for k near 64), and
// ln(1 - 2^-63), whose result is a midpoint plus a 2^-128 part.
TEST(ExpLnExact, KnownHardArguments) {
  int mismatches = 0;
  const auto check = [&mismatches](Function f, Ext80Bits x) {
    for (const bool carefulOnly : {false, true}) {
      const Expected want = Reference(f, x);
      const RoundedResult got = Compute(f, x, carefulOnly);
      if (!(got.Value == want.value) && ++mismatches <= 5)
        ADD_FAILURE() << (f == Function::kExp ? "e^x" : "ln x") << " at " << Hex(x) << ": got "
                      << Hex(got.Value) << ", want " << Hex(want.value);
    }
  };
  for (int k = 58; k <= 72; ++k)
    for (std::uint64_t ulps = 0; ulps < 8; ++ulps)
      for (const bool negative : {false, true}) {
        check(Function::kExp,
              {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (kBias - k)), kTop + ulps});
        check(Function::kExp,
              {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (kBias - k - 1)), ~ulps});
      }
  for (std::uint64_t ulps = 1; ulps < 16; ++ulps) {
    check(Function::kLn, {0x3FFE, 0 - ulps});
    check(Function::kLn, {0x3FFF, kTop + ulps});
  }
  EXPECT_EQ(mismatches, 0);
}

// ---- Special values ----

struct SpecialCase {
  std::string Name;
  Function f;
  Ext80Bits x;
  Ext80Bits want;
  unsigned faults;
};

constexpr Ext80Bits kPlusZero{0x0000, 0};
constexpr Ext80Bits kMinusZero{0x8000, 0};
constexpr Ext80Bits kSmallestSubnormal{0x0000, 1};
constexpr Ext80Bits kMinusSubnormal{0x8000, 1};
constexpr Ext80Bits kLargest{0x7FFE, ~std::uint64_t{0}};
constexpr unsigned kInexactUnderflow = kFaultInexact | kFaultUnderflow;
constexpr unsigned kInexactOverflow = kFaultInexact | kFaultOverflow;

class ExpLnSpecial : public testing::TestWithParam<SpecialCase> {};

TEST_P(ExpLnSpecial, ValueAndFaults) {
  const SpecialCase& c = GetParam();
  const RoundedResult got = c.f == Function::kExp ? ExpBits(c.x) : LnBits(c.x);
  EXPECT_EQ(Hex(got.Value), Hex(c.want));
  EXPECT_EQ(got.Faults, c.faults);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, ExpLnSpecial, testing::Values(
  //         name                    function        argument             result               faults
  SpecialCase{"ExpPlusZero",         Function::kExp, kPlusZero,           kOne,                0},
  SpecialCase{"ExpMinusZero",        Function::kExp, kMinusZero,          kOne,                0},
  SpecialCase{"ExpPlusInfinity",     Function::kExp, kPlusInf,            kPlusInf,            0},
  SpecialCase{"ExpMinusInfinity",    Function::kExp, kMinusInf,           kPlusZero,           0},
  SpecialCase{"ExpQuietNaN",         Function::kExp, kQuietNaN,           kQuietNaN,           0},
  SpecialCase{"ExpSignallingNaN",    Function::kExp, kSignallingNaN,      kQuietedNaN,         kFaultInvalid},
  SpecialCase{"ExpPseudoInfinity",   Function::kExp, kPseudoInfinity,     kExt80Indefinite,    kFaultInvalid},
  SpecialCase{"ExpUnnormal",         Function::kExp, kUnnormal,           kExt80Indefinite,    kFaultInvalid},
  SpecialCase{"ExpSubnormal",        Function::kExp, kSmallestSubnormal,  kOne,                kFaultInexact},
  SpecialCase{"ExpPseudoDenormal",   Function::kExp, {0x0000, kTop},      kOne,                kFaultInexact},
  SpecialCase{"ExpLargest",          Function::kExp, kLargest,            kPlusInf,            kInexactOverflow},
  SpecialCase{"ExpMostNegative",     Function::kExp, {0xFFFE, ~0ull},     kPlusZero,           kInexactUnderflow},
  SpecialCase{"Exp11357",            Function::kExp, {0x400C, 0xB174000000000000}, kPlusInf,   kInexactOverflow},
  SpecialCase{"ExpMinus11400",       Function::kExp, {0xC00C, 0xB220000000000000}, kPlusZero,  kInexactUnderflow},
  SpecialCase{"LnOne",               Function::kLn,  kOne,                kPlusZero,           0},
  SpecialCase{"LnPlusZero",          Function::kLn,  kPlusZero,           kMinusInf,           kFaultZeroDivide},
  SpecialCase{"LnMinusZero",         Function::kLn,  kMinusZero,          kMinusInf,           kFaultZeroDivide},
  SpecialCase{"LnPlusInfinity",      Function::kLn,  kPlusInf,            kPlusInf,            0},
  SpecialCase{"LnMinusInfinity",     Function::kLn,  kMinusInf,           kExt80Indefinite,    kFaultInvalid},
  SpecialCase{"LnMinusOne",          Function::kLn,  {0xBFFF, kTop},      kExt80Indefinite,    kFaultInvalid},
  SpecialCase{"LnMinusSubnormal",    Function::kLn,  kMinusSubnormal,     kExt80Indefinite,    kFaultInvalid},
  SpecialCase{"LnQuietNaN",          Function::kLn,  kQuietNaN,           kQuietNaN,           0},
  SpecialCase{"LnSignallingNaN",     Function::kLn,  kSignallingNaN,      kQuietedNaN,         kFaultInvalid},
  SpecialCase{"LnPseudoInfinity",    Function::kLn,  kPseudoInfinity,     kExt80Indefinite,    kFaultInvalid},
  SpecialCase{"LnUnnormal",          Function::kLn,  kUnnormal,           kExt80Indefinite,    kFaultInvalid}),
  CaseName<SpecialCase>);
// clang-format on

// ---- Tables ----

// round(v * 2^shift) as `limbs` two's-complement limbs, most significant first.
std::vector<std::uint64_t> Rounded(mpfr_srcptr v, long shift, int limbs) {
  Mpfr scaled(700);
  mpfr_mul_2si(scaled.get(), v, shift, MPFR_RNDN);
  mpz_t z, modulus;
  mpz_inits(z, modulus, nullptr);
  mpfr_get_z(z, scaled.get(), MPFR_RNDN);
  mpz_ui_pow_ui(modulus, 2, 64ul * static_cast<unsigned long>(limbs));
  mpz_mod(z, z, modulus);
  std::vector<std::uint64_t> out(static_cast<std::size_t>(limbs));
  for (int i = limbs - 1; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = mpz_getlimbn(z, 0);
    mpz_fdiv_q_2exp(z, z, 64);
  }
  mpz_clears(z, modulus, nullptr);
  return out;
}

std::vector<std::uint64_t> Limbs(const Limbs128& l) { return {l.High, l.Low}; }

TEST(ExpLnTables, EveryEntryIsMpfrRounded) {
  Mpfr v(700);
  mpfr_const_log2(v.get(), MPFR_RNDN);
  EXPECT_EQ(Rounded(v.get(), 64 * kLn2Limbs, kLn2Limbs),
            std::vector<std::uint64_t>(std::begin(kLn2), std::end(kLn2)));
  mpfr_ui_div(v.get(), 1, v.get(), MPFR_RNDN);
  EXPECT_EQ(Rounded(v.get(), 62, 1)[0], kInverseLn2);
  // The least significand at or above sqrt 2: the one below it is under sqrt 2.
  Mpfr s(128);
  mpfr_set_ui(s.get(), kSqrt2Significand, MPFR_RNDN);
  mpfr_sqr(s.get(), s.get(), MPFR_RNDN);
  EXPECT_GE(mpfr_cmp_ui_2exp(s.get(), 1, 127), 0);
  mpfr_set_ui(s.get(), kSqrt2Significand - 1, MPFR_RNDN);
  mpfr_sqr(s.get(), s.get(), MPFR_RNDN);
  EXPECT_LT(mpfr_cmp_ui_2exp(s.get(), 1, 127), 0);

  for (int i = 0; i < kExp2Steps; ++i) {
    for (const int steps : {kExp2Steps, kExp2Steps * kExp2Steps}) {
      mpfr_set_ui(v.get(), static_cast<unsigned long>(i), MPFR_RNDN);
      mpfr_div_ui(v.get(), v.get(), static_cast<unsigned long>(steps), MPFR_RNDN);
      mpfr_ui_pow(v.get(), 2, v.get(), MPFR_RNDN);
      const Limbs128& entry = steps == kExp2Steps ? kExp2Coarse[i] : kExp2Fine[i];
      EXPECT_EQ(Rounded(v.get(), 127, 2), Limbs(entry)) << "2^(" << i << "/" << steps << ")";
    }
  }
  const auto checkStep = [&v](const LnStep& step, std::uint64_t reciprocal, int bits, int scale,
                              int index) {
    EXPECT_EQ(step.Reciprocal, reciprocal) << "index " << index;
    mpfr_set_ui(v.get(), reciprocal, MPFR_RNDN);
    mpfr_div_2si(v.get(), v.get(), bits, MPFR_RNDN);
    mpfr_log(v.get(), v.get(), MPFR_RNDN);
    mpfr_neg(v.get(), v.get(), MPFR_RNDN);
    EXPECT_EQ(Rounded(v.get(), scale, 2), Limbs(step.MinusLn)) << "index " << index;
  };
  for (int i = kLnFirstLow; i <= kLnFirstHigh; ++i)
    checkStep(kLnFirstStep[i - kLnFirstLow], LnFirstReciprocal(i), kLnFirstBits, 128, i);
  for (int i = kLnSecondLow; i <= kLnSecondHigh; ++i)
    checkStep(kLnSecondStep[i - kLnSecondLow], LnSecondReciprocal(i), kLnSecondBits, kLnSecondScale,
              i);
}

}  // namespace

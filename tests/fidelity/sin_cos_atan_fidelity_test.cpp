// The engine's sine, cosine and arc tangent against MPFR's correctly rounded values in the 80-bit
// format, bit for bit: random bit patterns over whole domains, the hard ranges (near multiples of
// pi/2, near 2^63, near 0 and the subnormals, near 1), the careful path on its own, the special
// values and the generated tables. VELKARO_TRIG_SAMPLES scales the random counts down (the
// ARM64 build under qemu, sample_count.h); it never turns a case off.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/number/elementary.h"
#include "engine/number/internal/sin_cos_atan.h"
#include "engine/number/sin_cos_atan_tables.h"
#include "tests/support/ext80_patterns.h"
#include "tests/fidelity/sample_count.h"

namespace {

using namespace ext80_patterns;

using std::uint64_t;

constexpr int kBias = 16383;

std::string Hex(Ext80Bits x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.SignExponent,
                static_cast<unsigned long long>(x.Significand));
  return text;
}

// MPFR with the 80-bit format's exponent range (0.1b x 2^e: e from -16444 to 16384), so that
// rounding to 64 bits and then subnormalizing rounds once, as the format does.
class Ext80Range {
 public:
  Ext80Range() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
  }
  ~Ext80Range() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }

 private:
  mpfr_exp_t emin_, emax_;
};

void SetBits(mpfr_t target, Ext80Bits x) {
  const int biased = x.SignExponent & 0x7FFF;
  mpfr_set_ui(target, x.Significand, MPFR_RNDN);  // exact: 64 bits at least
  mpfr_mul_2si(target, target, (biased == 0 ? 1 : biased) - kBias - 63, MPFR_RNDN);
  if ((x.SignExponent & 0x8000) != 0) mpfr_neg(target, target, MPFR_RNDN);
}

// The bits of a value already rounded to the format.
Ext80Bits BitsOf(mpfr_t y) {
  const auto sign = static_cast<uint16_t>(mpfr_signbit(y) ? 0x8000 : 0);
  if (mpfr_zero_p(y)) return {sign, 0};
  mpfr_t s;
  mpfr_init2(s, 64);
  mpfr_abs(s, y, MPFR_RNDN);
  const long e = mpfr_get_exp(y);
  int biased = static_cast<int>(e - 1 + kBias);
  if (biased <= 0) biased = 0;
  // significand = |y| 2^(63 - (biased or 1 for a subnormal) + bias)
  mpfr_mul_2si(s, s, 63 - (biased == 0 ? 1 : biased) + kBias, MPFR_RNDN);
  const uint64_t significand = mpfr_get_ui(s, MPFR_RNDN);
  mpfr_clear(s);
  if (biased == 0 && (significand >> 63) != 0) biased = 1;
  return {static_cast<uint16_t>(sign | biased), significand};
}

enum class Function { kSin, kCos, kArcTan };

const char* NameOf(Function f) {
  return f == Function::kSin ? "sin" : f == Function::kCos ? "cos" : "atan";
}

// MPFR's result rounded once to 64 bits and the format's subnormals.
Ext80Bits Reference(Function f, Ext80Bits x) {
  Ext80Range range;
  mpfr_t in, out;
  mpfr_init2(in, 64);
  mpfr_init2(out, 64);
  SetBits(in, x);
  int t = 0;
  switch (f) {
    case Function::kSin: t = mpfr_sin(out, in, MPFR_RNDN); break;
    case Function::kCos: t = mpfr_cos(out, in, MPFR_RNDN); break;
    case Function::kArcTan: t = mpfr_atan(out, in, MPFR_RNDN); break;
  }
  mpfr_subnormalize(out, t, MPFR_RNDN);
  const Ext80Bits bits = BitsOf(out);
  mpfr_clear(in);
  mpfr_clear(out);
  return bits;
}

// The public function, or with carefulOnly its careful path forced.
RoundedResult Engine(Function f, Ext80Bits x, bool carefulOnly) {
  using namespace sin_cos_atan_internal;
  switch (f) {
    case Function::kSin: return carefulOnly ? SinBitsCareful(x) : SinBits(x);
    case Function::kCos: return carefulOnly ? CosBitsCareful(x) : CosBits(x);
    case Function::kArcTan: return carefulOnly ? ArcTanBitsCareful(x) : ArcTanBits(x);
  }
  return {};
}

// Compares the engine with MPFR on one argument; counts and prints the first few mismatches.
struct Checker {
  Function function;
  bool carefulOnly = false;
  long checked = 0, mismatches = 0;
  uint64_t carefulPaths = 0;  // evaluations of the public function that needed the careful path

  void Check(Ext80Bits x) {
    ++checked;
    const uint64_t carefulBefore = sin_cos_atan_internal::CarefulPathRuns();
    const RoundedResult got = Engine(function, x, carefulOnly);
    if (!carefulOnly) carefulPaths += sin_cos_atan_internal::CarefulPathRuns() - carefulBefore;
    const Ext80Bits want = Reference(function, x);
    if (got.Value == want && (got.Faults & kFaultInvalid) == 0) return;
    if (++mismatches <= 10)
      ADD_FAILURE() << NameOf(function) << "(" << Hex(x) << ") gave " << Hex(got.Value)
                    << " faults " << got.Faults << ", correctly rounded " << Hex(want);
  }
};

// A random finite argument: every biased exponent in [low, high] equally likely, a random sign
// and significand (with the integer bit for a normal one; exponent 0 gives a subnormal or now and
// then a pseudo-denormal).
Ext80Bits RandomArgument(std::mt19937_64& rng, int low, int high) {
  const int biased = std::uniform_int_distribution<int>(low, high)(rng);
  uint64_t significand = rng();
  if (biased != 0)
    significand |= uint64_t{1} << 63;
  else if ((rng() & 15) != 0)
    significand &= ~(uint64_t{1} << 63);
  if (significand == 0) significand = 1;
  return {static_cast<uint16_t>(biased | ((rng() & 1) ? 0x8000 : 0)), significand};
}

constexpr int kBelowTwoTo63 = kBias + 62;  // the largest exponent with |x| < 2^63

struct RandomCase {
  const char* name;
  Function function;
  int low, high;  // biased exponents
  long count;     // before any scaling down
};

// clang-format off
const RandomCase kRandomCases[] = {
  // name                function           low               high            count
  {"SinAllExponents",    Function::kSin,    0,                kBelowTwoTo63,  500000},
  {"SinModerate",        Function::kSin,    kBias - 40,       kBelowTwoTo63,  500000},
  {"CosAllExponents",    Function::kCos,    0,                kBelowTwoTo63,  500000},
  {"CosModerate",        Function::kCos,    kBias - 40,       kBelowTwoTo63,  500000},
  {"AtanAllExponents",   Function::kArcTan, 0,                0x7FFE,         500000},
  {"AtanModerate",       Function::kArcTan, kBias - 70,       kBias + 70,     500000},
};
// clang-format on

void PrintTo(const RandomCase& c, std::ostream* out) { *out << c.name; }

class RandomArguments : public testing::TestWithParam<RandomCase> {};

TEST_P(RandomArguments, AreCorrectlyRounded) {
  const RandomCase& c = GetParam();
  std::mt19937_64 rng(std::hash<std::string>{}(c.name));
  Checker checker{c.function};
  const auto start = std::chrono::steady_clock::now();
  for (long i = SampleCount(c.count); i > 0; --i) checker.Check(RandomArgument(rng, c.low, c.high));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(checker.mismatches, 0) << "of " << checker.checked;
  // The fast precision's error bounds are loose enough to prove, tight enough to settle nearly
  // every random argument: more than one in 10^5 falling back would make the functions slow.
  EXPECT_LE(checker.carefulPaths * 100000, static_cast<uint64_t>(checker.checked))
      << checker.carefulPaths << " careful paths";
  std::printf("%s: %ld arguments, %llu took the careful path, %.2f s\n", c.name, checker.checked,
              static_cast<unsigned long long>(checker.carefulPaths), seconds);
}

INSTANTIATE_TEST_SUITE_P(Trig, RandomArguments, testing::ValuesIn(kRandomCases),
                         [](const testing::TestParamInfo<RandomCase>& c) { return c.param.name; });

// The careful path decides only the rare hard cases, so it is checked on its own, forced.
TEST(CarefulPath, IsCorrectlyRoundedOnItsOwn) {
  std::mt19937_64 rng(14);
  for (const Function f : {Function::kSin, Function::kCos, Function::kArcTan}) {
    Checker checker{f, true};
    const int high = f == Function::kArcTan ? 0x7FFE : kBelowTwoTo63;
    for (long i = SampleCount(100000); i > 0; --i) {
      const int low = (i & 1) ? 0 : kBias - 40;
      checker.Check(RandomArgument(rng, low, high));
    }
    EXPECT_EQ(checker.mismatches, 0) << NameOf(f) << " of " << checker.checked;
  }
}

// The 64-bit arguments nearest to multiples k pi/2 below 2^63 and a few of their neighbours:
// the reduction cancels up to some 70 leading bits there, and sin or cos is tiny.
TEST(HardRanges, NearMultiplesOfHalfPi) {
  std::mt19937_64 rng(2);
  Checker sine{Function::kSin}, cosine{Function::kCos},
      carefulSine{Function::kSin, true},
      carefulCosine{Function::kCos, true};
  mpfr_t halfPi, x;
  mpfr_init2(halfPi, 400);
  mpfr_init2(x, 64);
  mpfr_const_pi(halfPi, MPFR_RNDN);
  mpfr_div_2ui(halfPi, halfPi, 1, MPFR_RNDN);
  const long count = SampleCount(20000);
  for (long i = 0; i < count; ++i) {
    // k spread over all magnitudes up to 2^63 2/pi.
    const int bits = static_cast<int>(1 + i % 62);
    const uint64_t k = (rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1));
    mpfr_mul_ui(x, halfPi, k, MPFR_RNDN);
    const Ext80Bits nearest = BitsOf(x);
    for (int step = -3; step <= 3; ++step) {
      Ext80Bits y = nearest;
      y.Significand += static_cast<uint64_t>(static_cast<int64_t>(step));
      if ((y.Significand >> 63) == 0) continue;  // crossed a binade: skip that neighbour
      sine.Check(y);
      cosine.Check(y);
      if (i % 20 == 0) {
        carefulSine.Check(y);
        carefulCosine.Check(y);
      }
    }
  }
  mpfr_clear(halfPi);
  mpfr_clear(x);
  std::printf("near k pi/2: %ld arguments; careful path %llu + %llu\n", sine.checked,
              static_cast<unsigned long long>(sine.carefulPaths),
              static_cast<unsigned long long>(cosine.carefulPaths));
  for (const Checker* c : {&sine, &cosine, &carefulSine, &carefulCosine})
    EXPECT_EQ(c->mismatches, 0) << NameOf(c->function) << " of " << c->checked;
}

// The hardest arguments of all: in each binade [2^E, 2^(E+1)) below 2^63, the significands m
// that make m 2^(E-63) 2/pi nearest to a whole number are multiples of the denominators of the
// continued fraction of 2^(E-63) 2/pi. There the reduction cancels some 60 bits or more, and
// sin or cos is far below the argument's last place.
TEST(HardRanges, ClosestApproachesToMultiplesOfHalfPi) {
  __extension__ typedef unsigned __int128 Wide;
  Checker sine{Function::kSin}, cosine{Function::kCos},
      carefulSine{Function::kSin, true},
      carefulCosine{Function::kCos, true};
  mpfr_t beta, whole, product, nearest;
  mpfr_inits2(2400, beta, whole, product, nearest, static_cast<mpfr_ptr>(nullptr));
  double closest = 1;  // the smallest |x 2/pi - k| met, as a check that the search finds them
  for (int e = 0; e <= 62; ++e) {
    mpfr_const_pi(beta, MPFR_RNDN);
    mpfr_ui_div(beta, 2, beta, MPFR_RNDN);
    mpfr_mul_2si(beta, beta, e - 63, MPFR_RNDN);
    Wide previous = 0, current = 1;  // the convergents' denominators
    mpfr_t rest;
    mpfr_init2(rest, 2400);
    mpfr_set(rest, beta, MPFR_RNDN);
    for (int step = 0; step < 200; ++step) {
      mpfr_floor(whole, rest);
      const Wide a = mpfr_get_ui(whole, MPFR_RNDZ);
      if (step > 0) {
        const Wide next = a * current + previous;
        if (next >> 64) break;
        previous = current;
        current = next;
      }
      const auto q = static_cast<uint64_t>(current);
      // The first and last few multiples of q with the integer bit set.
      const uint64_t firstMultiple = ((uint64_t{1} << 63) - 1) / q + 1;
      const uint64_t lastMultiple = ~uint64_t{0} / q;
      std::vector<uint64_t> multiples;
      for (uint64_t j = firstMultiple; j <= lastMultiple && j < firstMultiple + 4; ++j)
        multiples.push_back(j);
      if (lastMultiple >= firstMultiple + 8)
        for (uint64_t j = lastMultiple - 3; j != 0 && j <= lastMultiple; ++j)
          multiples.push_back(j);
      for (const uint64_t j : multiples) {
        const uint64_t m = j * q;
        mpfr_mul_ui(product, beta, m, MPFR_RNDN);
        mpfr_round(nearest, product);
        mpfr_sub(product, product, nearest, MPFR_RNDN);
        closest = std::min(closest, std::fabs(mpfr_get_d(product, MPFR_RNDN)));
        for (const uint64_t neighbour : {m - 1, m, m + 1}) {
          if ((neighbour >> 63) == 0) continue;
          const Ext80Bits x{static_cast<uint16_t>(kBias + e), neighbour};
          sine.Check(x);
          cosine.Check(x);
          carefulSine.Check(x);
          carefulCosine.Check(x);
        }
      }
      mpfr_sub(rest, rest, whole, MPFR_RNDN);
      if (mpfr_zero_p(rest)) break;
      mpfr_ui_div(rest, 1, rest, MPFR_RNDN);
    }
    mpfr_clear(rest);
  }
  mpfr_clears(beta, whole, product, nearest, static_cast<mpfr_ptr>(nullptr));
  EXPECT_LT(closest, std::ldexp(1.0, -58)) << "the search missed the close approaches";
  std::printf(
      "closest approach |x 2/pi - k| = 2^%.1f over %ld arguments; careful path %llu + %llu\n",
      std::log2(closest), sine.checked, static_cast<unsigned long long>(sine.carefulPaths),
              static_cast<unsigned long long>(cosine.carefulPaths));
  for (const Checker* c : {&sine, &cosine, &carefulSine, &carefulCosine})
    EXPECT_EQ(c->mismatches, 0) << NameOf(c->function) << " of " << c->checked;
}

// Runs of consecutive arguments at the edges: just below 2^63, around pi/4 (where the reduction
// starts), near 0 and through the subnormals, and for the arc tangent near 1 and far out.
TEST(HardRanges, EdgesOfTheDomains) {
  struct Run {
    Function function;
    Ext80Bits first;
    int count;
  };
  // clang-format off
  const Run runs[] = {
    // function         first argument (upward run)                  count
    {Function::kSin,    {kBias + 62, 0xFFFFFFFFFFFFF000},             4096},
    {Function::kCos,    {kBias + 62, 0xFFFFFFFFFFFFF000},             4096},
    {Function::kSin,    {kBias - 1,  0xC90FDAA22168C000},             4096},
    {Function::kCos,    {kBias - 1,  0xC90FDAA22168C000},             4096},
    {Function::kSin,    {kBias,      0xC90FDAA22168C000},             4096},
    {Function::kCos,    {kBias,      0xC90FDAA22168C000},             4096},
    {Function::kSin,    {0,          0x0000000000000001},             4096},
    {Function::kCos,    {0,          0x0000000000000001},             4096},
    {Function::kArcTan, {0,          0x0000000000000001},             4096},
    {Function::kSin,    {0,          0x7FFFFFFFFFFFF000},             8192},  // into the normals
    {Function::kArcTan, {0,          0x7FFFFFFFFFFFF000},             8192},
    {Function::kSin,    {kBias - 32, 0xFFFFFFFFFFFFF000},             4096},
    {Function::kArcTan, {kBias - 32, 0xFFFFFFFFFFFFF000},             4096},
    {Function::kArcTan, {kBias - 1,  0xFFFFFFFFFFFFF000},             8192},  // through 1
    {Function::kArcTan, {kBias - 7,  0xFFFFFFFFFFFFF000},             8192},  // the table's start
    {Function::kArcTan, {kBias + 64, 0xFFFFFFFFFFFFF000},             8192},
    {Function::kArcTan, {0x7FFE,     0xFFFFFFFFFFFFE000},             8191},  // up to the largest
  };
  // clang-format on
  long edgeChecked = 0;
  uint64_t edgeCarefulPaths = 0;
  for (const Run& run : runs) {
    Checker checker{run.function};
    Ext80Bits x = run.first;
    for (int i = 0; i < run.count; ++i) {
      checker.Check(x);
      checker.Check({static_cast<uint16_t>(x.SignExponent | 0x8000), x.Significand});
      if (++x.Significand == 0) {
        x.Significand = uint64_t{1} << 63;
        ++x.SignExponent;
      }
    }
    EXPECT_EQ(checker.mismatches, 0) << NameOf(run.function) << " from " << Hex(run.first);
    edgeCarefulPaths += checker.carefulPaths;
    edgeChecked += checker.checked;
  }
  std::printf("edges: %ld arguments; careful path %llu\n", edgeChecked,
              static_cast<unsigned long long>(edgeCarefulPaths));
}

struct SpecialCase {
  const char* name;
  Function function;
  Ext80Bits argument, result;
  unsigned faults;  // the faults the engine reads: invalid, zero divide, overflow
};

constexpr Ext80Bits kTwoTo63{kBias + 63, uint64_t{1} << 63};
constexpr Ext80Bits kHugeNegative{0xC100, 0xABCDEF0123456789};
constexpr Ext80Bits kHalfPi{kBias, 0xC90FDAA22168C235};
constexpr Ext80Bits kMinusHalfPi{0x8000 | kBias, 0xC90FDAA22168C235};
constexpr Ext80Bits kIndefinite = kExt80Indefinite;

// clang-format off
const SpecialCase kSpecialCases[] = {
  // name                  function           argument          result          faults
  {"SinPlusZero",          Function::kSin,    {0, 0},           {0, 0},         0},
  {"SinMinusZero",         Function::kSin,    {0x8000, 0},      {0x8000, 0},    0},
  {"CosPlusZero",          Function::kCos,    {0, 0},           kOne,           0},
  {"CosMinusZero",         Function::kCos,    {0x8000, 0},      kOne,           0},
  {"AtanPlusZero",         Function::kArcTan, {0, 0},           {0, 0},         0},
  {"AtanMinusZero",        Function::kArcTan, {0x8000, 0},      {0x8000, 0},    0},
  {"SinPlusInfinity",      Function::kSin,    kPlusInf,         kIndefinite,    kFaultInvalid},
  {"SinMinusInfinity",     Function::kSin,    kMinusInf,        kIndefinite,    kFaultInvalid},
  {"CosPlusInfinity",      Function::kCos,    kPlusInf,         kIndefinite,    kFaultInvalid},
  {"AtanPlusInfinity",     Function::kArcTan, kPlusInf,         kHalfPi,        0},
  {"AtanMinusInfinity",    Function::kArcTan, kMinusInf,        kMinusHalfPi,   0},
  {"SinQuietNaN",          Function::kSin,    kQuietNaN,        kQuietNaN,      0},
  {"CosSignallingNaN",     Function::kCos,    kSignallingNaN,   kQuietedNaN,    kFaultInvalid},
  {"AtanSignallingNaN",    Function::kArcTan, kSignallingNaN,   kQuietedNaN,    kFaultInvalid},
  {"AtanQuietNaN",         Function::kArcTan, kQuietNaN,        kQuietNaN,      0},
  {"SinUnnormal",          Function::kSin,    kUnnormal,        kIndefinite,    kFaultInvalid},
  {"CosPseudoInfinity",    Function::kCos,    kPseudoInfinity,  kIndefinite,    kFaultInvalid},
  {"AtanUnnormal",         Function::kArcTan, kUnnormal,        kIndefinite,    kFaultInvalid},
  {"SinTwoTo63",           Function::kSin,    kTwoTo63,         {0, 0},         0},
  {"CosTwoTo63",           Function::kCos,    kTwoTo63,         {0, 0},         0},
  {"SinHugeNegative",      Function::kSin,    kHugeNegative,    {0, 0},         0},
  {"AtanOne",              Function::kArcTan, kOne,             {kBias - 1, 0xC90FDAA22168C235}, 0},
  {"AtanLargest",          Function::kArcTan, {0x7FFE, ~uint64_t{0}}, kHalfPi,  0},
  // A pseudo-denormal is the number with exponent 1: its sine rounds to itself.
  {"SinPseudoDenormal",    Function::kSin,    {0, 0x8000000000000001}, {1, 0x8000000000000001}, 0},
};
// clang-format on

void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.name; }

class SpecialValues : public testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialValues, GiveTheirFixedResultAndFaults) {
  const SpecialCase& c = GetParam();
  for (const bool carefulOnly : {false, true}) {
    const RoundedResult r = Engine(c.function, c.argument, carefulOnly);
    EXPECT_EQ(Hex(r.Value), Hex(c.result));
    EXPECT_EQ(r.Faults & (kFaultInvalid | kFaultZeroDivide | kFaultOverflow), c.faults);
  }
}

INSTANTIATE_TEST_SUITE_P(Trig, SpecialValues, testing::ValuesIn(kSpecialCases),
                         [](const testing::TestParamInfo<SpecialCase>& c) { return c.param.name; });

// The generated constants, limb by limb, against MPFR: a table edited by hand or cut short fails.
TEST(Tables, MatchMpfr) {
  mpfr_t v, f, limb;
  mpfr_init2(v, 1400);
  mpfr_init2(f, 1400);
  mpfr_init2(limb, 64);
  // Checks that `limbs` are the leading limbs of the fraction in v, truncated.
  const auto expectFraction = [&](const uint64_t* limbs, int count, const std::string& what) {
    mpfr_set(f, v, MPFR_RNDN);
    for (int i = 0; i < count; ++i) {
      mpfr_mul_2ui(f, f, 64, MPFR_RNDN);
      mpfr_rint_trunc(limb, f, MPFR_RNDZ);
      EXPECT_EQ(mpfr_get_ui(limb, MPFR_RNDZ), limbs[i]) << what << " limb " << i;
      mpfr_sub(f, f, limb, MPFR_RNDN);
    }
  };
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_ui_div(v, 2, v, MPFR_RNDN);
  expectFraction(trig_tables::kTwoOverPi, trig_tables::kTwoOverPiLimbs, "2/pi");
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_div_2ui(v, v, 2, MPFR_RNDN);
  expectFraction(trig_tables::kQuarterPi, trig_tables::kLimbs, "pi/4");
  mpfr_set_ui(f, 1, MPFR_RNDN);
  for (int n = 2; n <= trig_tables::kLastFactorial; ++n) {
    mpfr_fac_ui(v, n, MPFR_RNDN);
    mpfr_ui_div(v, 1, v, MPFR_RNDN);
    expectFraction(trig_tables::kInverseFactorial[n], trig_tables::kLimbs,
                   "1/" + std::to_string(n) + "!");
  }
  for (int j = 1; j <= trig_tables::kLastOdd; ++j) {
    mpfr_set_ui(v, 1, MPFR_RNDN);
    mpfr_div_ui(v, v, 2 * j + 1, MPFR_RNDN);
    expectFraction(trig_tables::kInverseOdd[j], trig_tables::kLimbs,
                   "1/" + std::to_string(2 * j + 1));
  }
  for (int k = 0; k <= trig_tables::kAtanSteps; ++k) {
    mpfr_set_ui(v, k, MPFR_RNDN);
    mpfr_div_ui(v, v, trig_tables::kAtanSteps, MPFR_RNDN);
    mpfr_atan(v, v, MPFR_RNDN);
    expectFraction(trig_tables::kAtanOfStep[k], trig_tables::kLimbs, "atan " + std::to_string(k));
  }
  for (int k = 0; k <= trig_tables::kSinCosLastStep; ++k) {
    mpfr_set_ui(v, k, MPFR_RNDN);
    mpfr_div_ui(v, v, trig_tables::kAtanSteps, MPFR_RNDN);
    mpfr_sin(v, v, MPFR_RNDN);
    expectFraction(trig_tables::kSinOfStep[k], trig_tables::kLimbs, "sin " + std::to_string(k));
    if (k == 0) continue;  // cos 0 = 1 is no fraction
    mpfr_set_ui(v, k, MPFR_RNDN);
    mpfr_div_ui(v, v, trig_tables::kAtanSteps, MPFR_RNDN);
    mpfr_cos(v, v, MPFR_RNDN);
    expectFraction(trig_tables::kCosOfStep[k], trig_tables::kLimbs, "cos " + std::to_string(k));
  }
  mpfr_clear(v);
  mpfr_clear(f);
  mpfr_clear(limb);
}

}  // namespace

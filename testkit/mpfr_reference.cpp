// MPFR as the reference for Ext80 values: conversions, rounding to the 80-bit format, errors in
// units of the last place, random values and one evaluation through an engine.
#include "testkit/mpfr_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "testkit/host_long_double.h"

namespace {

constexpr int kBias = 16383;
constexpr long kSubnormalSpacingExponent = -16445;  // 2^-16445, the smallest subnormal

}  // namespace

Ext80ExponentRange::Ext80ExponentRange() : oldEmin_(mpfr_get_emin()), oldEmax_(mpfr_get_emax()) {
  mpfr_set_emin(kEmin);
  mpfr_set_emax(kEmax);
}

Ext80ExponentRange::~Ext80ExponentRange() {
  mpfr_set_emin(oldEmin_);
  mpfr_set_emax(oldEmax_);
}

void SetExact(mpfr_ptr target, Ext80 x) {
  const int biased = BiasedExponentOf(x);
  static_assert(sizeof(unsigned long) == 8, "the significand goes in as one unsigned long");
  mpfr_set_ui(target, SignificandOf(x), MPFR_RNDN);  // exact: the target holds 64 bits
  // A subnormal has the smallest normal's scale, without the integer bit.
  const long scale = (biased == 0 ? 1 : biased) - kBias - 63;
  mpfr_mul_2si(target, target, scale, MPFR_RNDN);
  if (SignBitOf(x)) mpfr_neg(target, target, MPFR_RNDN);
}

Ext80 ToExt80(mpfr_srcptr x) { return mpfr_get_ld(x, MPFR_RNDN); }

Ext80 RoundToExt80(mpfr_ptr x, int t) {
  mpfr_subnormalize(x, t, MPFR_RNDN);
  return ToExt80(x);
}

double UlpError(Ext80 computed, mpfr_srcptr exact) {
  Mpfr difference(128);  // rounded once: far finer than any error worth reporting
  Mpfr c(64);
  SetExact(c.get(), computed);
  mpfr_sub(difference.get(), c.get(), exact, MPFR_RNDN);
  mpfr_abs(difference.get(), difference.get(), MPFR_RNDN);
  long ulpExponent = kSubnormalSpacingExponent;
  if (mpfr_regular_p(exact)) ulpExponent = std::max(ulpExponent, long{mpfr_get_exp(exact)} - 64);
  mpfr_mul_2si(difference.get(), difference.get(), -ulpExponent, MPFR_RNDN);
  return mpfr_get_d(difference.get(), MPFR_RNDU);
}

double AbsoluteError(Ext80 computed, mpfr_srcptr exact) {
  Mpfr difference(128);
  Mpfr c(64);
  SetExact(c.get(), computed);
  mpfr_sub(difference.get(), c.get(), exact, MPFR_RNDN);
  return std::fabs(mpfr_get_d(difference.get(), MPFR_RNDU));
}

std::string Describe(Ext80 value) {
  char text[96];
  std::snprintf(text, sizeof text, "%04X:%016llX (%.21Lg)", SignExponentOf(value),
                static_cast<unsigned long long>(SignificandOf(value)), AsLongDouble(value));
  return text;
}

bool SameBits(Ext80 a, Ext80 b) {
  return SignExponentOf(a) == SignExponentOf(b) && SignificandOf(a) == SignificandOf(b);
}

std::uint64_t Ext80Sampler::RandomSignificand() {
  const std::uint64_t top = std::uint64_t{1} << 63;
  switch (rng() % 8) {
    case 0: {  // a few bits
      std::uint64_t s = top;
      for (int k = Uniform(0, 3); k > 0; --k) s |= std::uint64_t{1} << Uniform(0, 62);
      return s;
    }
    case 1: {  // a run of ones, then zeros: carries ripple through it
      const int ones = Uniform(1, 64);
      return ones == 64 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> ones);
    }
    default: return rng() | top;
  }
}

Ext80 Ext80Sampler::WithBiasedExponent(int biased, bool negative) {
  std::uint64_t significand = RandomSignificand();
  if (biased == 0) significand &= ~(std::uint64_t{1} << 63);
  if (significand == 0) significand = 1;
  return MakeExt80(static_cast<std::uint16_t>(biased | (negative ? 0x8000 : 0)), significand);
}

Ext80 Ext80Sampler::Normal(int lowBiased, int highBiased) {
  return WithBiasedExponent(Uniform(lowBiased, highBiased), Coin());
}

Ext80 Ext80Sampler::Subnormal() {
  // The significand's length spread evenly, so that every binade of the subnormals shows up.
  const int bits = Uniform(1, 63);
  std::uint64_t significand = (rng() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
  return MakeExt80(static_cast<std::uint16_t>(Coin() ? 0x8000 : 0), significand);
}

// Drawn with the host's long double functions, whichever back end the engine has.
Ext80 Ext80Sampler::LogUniform(Ext80 lowValue, Ext80 highValue) {
  const long double low = AsLongDouble(lowValue), high = AsLongDouble(highValue);
  const long double u = std::uniform_real_distribution<double>(0, 1)(rng);
  const Ext80 v = std::exp(std::log(low) + u * (std::log(high) - std::log(low)));
  // The low significand bits of exp/log results carry little randomness: refresh them.
  const std::uint64_t s = (SignificandOf(v) & ~std::uint64_t{0xFFFFFF}) | (rng() & 0xFFFFFF);
  const Ext80 w = MakeExt80(SignExponentOf(v), s);
  return std::fmin(std::fmax(AsLongDouble(w), low), high);
}

Evaluation EvaluateText(Engine& engine, std::string_view text) {
  Text255 expr(text);
  Evaluation out;
  bool cellsReady = true;
  try {
    out.value = engine.Evaluate(expr.Ref(), out.status, cellsReady);
  } catch (const FloatingPointFault& fault) {
    out.fault = true;
    out.faultKind = fault.kind();
  }
  out.error.assign(engine.ErrorText().view());
  return out;
}

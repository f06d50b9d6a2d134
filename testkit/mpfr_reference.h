// MPFR as the reference for Ext80 values: exact conversions both ways, correctly rounded
// results in the 80-bit format (its exponent range, its subnormals), errors in units of the
// last place, random bit patterns, and running one text through an engine.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "engine/evaluate.h"

// An MPFR number of a fixed precision that frees itself.
class Mpfr {
 public:
  explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
  ~Mpfr() { mpfr_clear(value_); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

 private:
  mpfr_t value_;
};

// MPFR writes a number as 0.1b... times 2^e: the largest Ext80 has e = 16384 and the smallest
// subnormal, 2^-16445, has e = -16444. While alive, results outside that range overflow or
// underflow as they do in the 80-bit format.
class Ext80ExponentRange {
 public:
  static constexpr mpfr_exp_t kEmin = -16444;
  static constexpr mpfr_exp_t kEmax = 16384;
  Ext80ExponentRange();
  ~Ext80ExponentRange();
  Ext80ExponentRange(const Ext80ExponentRange&) = delete;
  Ext80ExponentRange& operator=(const Ext80ExponentRange&) = delete;

 private:
  mpfr_exp_t oldEmin_, oldEmax_;
};

// Sets target (at least 64 bits) to x exactly, from its bit fields; x must be finite and a
// canonical encoding (integer bit set exactly when the biased exponent is not 0).
void SetExact(mpfr_ptr target, Ext80 x);

// The Ext80 equal to x, which must already be representable (or infinite, or zero).
Ext80 ToExt80(mpfr_srcptr x);

// The Ext80 nearest to an exact value already rounded to 64 bits with ternary value t inside an
// Ext80ExponentRange: the last rounding step to the format's subnormals, without rounding twice.
Ext80 RoundToExt80(mpfr_ptr x, int t);

// |computed - exact| in units of the last place of the 80-bit format at the exact value
// (2^(e - 64) for 2^(e-1) <= |exact| < 2^e, never below the subnormal spacing 2^-16445).
double UlpError(Ext80 computed, mpfr_srcptr exact);

// |computed - exact| as a plain number.
double AbsoluteError(Ext80 computed, mpfr_srcptr exact);

std::string Describe(Ext80 value);  // hex fields and 21 decimal digits
bool SameBits(Ext80 a, Ext80 b);

// Random finite canonical values.
struct Ext80Sampler {
  std::mt19937_64 rng;
  explicit Ext80Sampler(std::uint64_t seed) : rng(seed) {}

  std::uint64_t Bits() { return rng(); }
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
  double Real(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng);
  }
  bool Coin() { return (rng() & 1) != 0; }

  // A significand with the integer bit set; now and then a sparse one (few bits, or a run of
  // ones) where carries and exact cases hide.
  std::uint64_t RandomSignificand();
  // sign, biased exponent (1..0x7FFE gives a normal value, 0 a subnormal) and a significand.
  Ext80 WithBiasedExponent(int biased, bool negative);
  Ext80 Normal(int lowBiased, int highBiased);  // random sign
  Ext80 Subnormal();                            // random sign, never zero
  // A value spread evenly on a logarithmic scale over [low, high] (both positive).
  Ext80 LogUniform(Ext80 low, Ext80 high);
};

// 128-bit products for building exact cases (a compiler extension, hence the marker).
__extension__ typedef unsigned __int128 UInt128;

// A fixed seed for each case name (FNV-1a), so every run draws the same numbers.
constexpr std::uint64_t SeedOf(std::string_view name) {
  std::uint64_t h = 0xCBF29CE484222325u;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  return h;
}

// One evaluation through an engine as a host makes it: capacity 255.
struct Evaluation {
  bool fault = false;
  FloatingPointFault::Kind faultKind = FloatingPointFault::kInvalid;
  EvalStatus status = 0xFFFF;
  Ext80 value = 0;
  std::string error;
};
Evaluation EvaluateText(Engine& engine, std::string_view text);

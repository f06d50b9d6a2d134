// The 27 one-argument functions, the Chebyshev arc sine, the hyperbolic functions and the
// biased rounding routines.
#include <cmath>

#include "evaluate.h"
#include "fp_status.h"
#include "trig.h"

namespace {

// asin(v) / (v * sqrt 2) with v = sqrt(1 + t) / 2, as a Chebyshev series in t on [-1, 1].
// clang-format off
constexpr Ext80 ArcSineSeries[17] = {
  1.486666493287103L,    //  c0
  0.038853033716523L,    //  c1
  0.002885441422084L,    //  c2
  0.000288421833448L,    //  c3
  0.000033223671928L,    //  c4
  0.000004158477878L,    //  c5
  0.000000549650453L,    //  c6
  0.000000075500784L,    //  c7
  0.000000010671938L,    //  c8
  0.00000000154218L,     //  c9
  0.000000000226811L,    // c10
  0.000000000033839L,    // c11
  0.000000000005109L,    // c12
  0.000000000000779L,    // c13
  0.00000000000012L,     // c14
  0.000000000000019L,    // c15
  0.000000000000003L,    // c16
};
// clang-format on

// The biases push values just below a half over it: 1e-13 for whole numbers, 1e-15 else.
constexpr Ext80 kWholeBias = 0.5000000000001L;
constexpr Ext80 kCentsBias = 0.005000000000001L;
constexpr Ext80 kThousandthsBias = 0.000500000000001L;

constexpr Ext80 kIntLimit = 2e9L;
constexpr Ext80 kSqrLimit = 1e2400L;
constexpr Ext80 kExpLimit = 2000;

Ext80 Sign(Ext80 x) { return x >= 0 ? 1 : -1; }  // -0 counts as positive

// ln 10 as the processor's logarithm gives it: LOG and GOL have no base-10 operation.
Ext80 Ln10() {
  static const Ext80 ln10 = std::log(10.0L);
  return ln10;
}

}  // namespace

Ext80 RoundWhole(Ext80 x) {
  return Checked(Checked(std::trunc(Checked(std::fabs(x) + kWholeBias))) * Sign(x));
}

Ext80 RoundCents(Ext80 x) {
  const Ext80 scaled = Checked(Checked(std::fabs(x) + kCentsBias) * 100);
  return Checked(Checked(std::trunc(scaled) * Sign(x)) * 0.01L);
}

Ext80 RoundThousandths(Ext80 x) {
  const Ext80 scaled = Checked(Checked(std::fabs(x) + kThousandthsBias) * 1000);
  return Checked(Checked(std::trunc(scaled) * Sign(x)) * 0.001L);
}

// Clenshaw's recurrence for c0/2 + c1 T1(t) + ... + cn Tn(t).
Ext80 ChebyshevSum(const Ext80* coefficients, int n, Ext80 t) {
  const Ext80 u = 2 * t;
  Ext80 b = coefficients[n], b1 = 0, b2 = 0;
  for (int k = n - 1; k >= 0; --k) {
    b2 = b1;
    b1 = b;
    b = u * b1 + (coefficients[k] - b2);
  }
  return (b - b2) * 0.5L;
}

Ext80 Engine::ArcSine(Ext80 x) {
  const Ext80 s = Sign(x);
  const Ext80 y = Checked(Checked(x * 2) * x);
  if (y <= 1) return Checked(ChebyshevSum(ArcSineSeries, 16, 2 * y - 1) * Checked(x * Sqrt2));
  if (y <= 2) {
    // asin|x| = pi/2 - asin sqrt(1 - x^2), with sqrt(2 - y) = sqrt 2 * sqrt(1 - x^2).
    const Ext80 c = ChebyshevSum(ArcSineSeries, 16, 3 - 2 * y);
    return Checked(s * (HalfPi - std::sqrt(2 - y) * c));
  }
  ReportMathError("ASIN");
  return s * HalfPi;
}

Ext80 Engine::Hyperbolic(int kind, Ext80 x) {
  const Ext80 e = Checked(std::exp(x));
  if (e == 0) {
    ReportMathError("EXP");
    return 0;
  }
  const Ext80 r = Checked(1 / e);
  switch (kind) {
    case 0: return Checked(Checked(e - r) * 0.5L);
    case 1: return Checked(Checked(e + r) * 0.5L);
    default: return Checked(Checked(e - r) / Checked(e + r));
  }
}

// A word of up to five letters as one number, so the dispatch is a switch on exact words.
constexpr std::uint64_t Packed(std::string_view word) {
  std::uint64_t key = 0;
  for (const char c : word) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

Ext80 Engine::ApplyFunction(std::string_view word, Ext80 X) {
  // Reports a failed domain test; the value the rule then pushes is meaningless.
  auto fails = [this](std::string_view text) {
    ReportMathError(text);
    return Ext80{0};
  };
  // Bounds are written as allowed ranges, so that a not-a-number fails them too.
  switch (Packed(word)) {
    case Packed("ABS"): return std::fabs(X);
    case Packed("SIGN"): return X < 0 ? -1 : (X > 0 ? 1 : 0);
    case Packed("PLUS"): return X >= 0 ? X : 0;
    case Packed("INT"):  // closed bounds, unlike the operators' integer conversion
      return (X >= -kIntLimit && X <= kIntLimit) ? Ext80(static_cast<std::int32_t>(X))
                                                 : fails("INT");
    case Packed("FRAC"): return Checked(X - std::trunc(X));
    case Packed("ROUND"): return RoundWhole(X);
    case Packed("RNDG"):
    case Packed("RND2"): return RoundCents(X);
    case Packed("RND3"): return RoundThousandths(X);
    case Packed("SQR"):
      return (X >= -kSqrLimit && X <= kSqrLimit) ? Checked(X * X) : fails("SQR");
    case Packed("SQRT"): return X >= 0 ? Checked(std::sqrt(X)) : fails("SQRT(<0)");
    case Packed("EXP"):
      return (X >= -kExpLimit && X <= kExpLimit) ? Checked(std::exp(X)) : fails("EXP");
    case Packed("GOL"): {
      const Ext80 limit = kExpLimit / 3;
      return (X >= -limit && X <= limit) ? Checked(std::exp(Checked(X * Ln10())))
                                         : fails("EXP");
    }
    case Packed("LN"): return X > 0 ? Checked(std::log(X)) : fails("Log0");
    case Packed("LOG"): return X > 0 ? Checked(Checked(std::log(X)) / Ln10()) : fails("Log0");
    case Packed("SIN"): return Checked(Sine(Checked(X * AngleFactor)));
    case Packed("COS"): return Checked(Cosine(Checked(X * AngleFactor)));
    case Packed("TAN"): {
      const Ext80 t = Checked(X * AngleFactor);
      const Ext80 c = Checked(Cosine(t));
      return c != 0 ? Checked(Checked(Sine(t)) / c) : fails("TAN");
    }
    case Packed("ASIN"): return Checked(ArcSine(X) / AngleFactor);
    case Packed("ACOS"): return Checked(Checked(HalfPi - ArcSine(X)) / AngleFactor);
    case Packed("ATAN"): return Checked(Checked(std::atan(X)) / AngleFactor);
    case Packed("ARC"): return Checked(X * DegToRad);
    case Packed("DEG"): return Checked(X / DegToRad);
    case Packed("SINH"): return Hyperbolic(0, X);
    case Packed("COSH"): return Hyperbolic(1, X);
    case Packed("TANH"): return Hyperbolic(2, X);
    default: return 0;  // REG gives 0, whatever X is
  }
}

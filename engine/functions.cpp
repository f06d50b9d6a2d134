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

// Reports a failed domain test and gives the meaningless value the rule then pushes.
#define DOMAIN_FAILS(text) (ReportMathError(text), Ext80{0})

Ext80 Engine::ApplyFunction(std::string_view word, Ext80 X) {
  const Ext80 ln10 = std::log(10.0L);
  // Bounds written as "allowed" ranges, so that a not-a-number fails them too.
  if (word == "ABS") return std::fabs(X);
  if (word == "SIGN") return X < 0 ? -1 : (X > 0 ? 1 : 0);
  if (word == "PLUS") return X >= 0 ? X : 0;
  if (word == "INT")  // closed bounds, unlike the operators' integer conversion
    return (X >= -kIntLimit && X <= kIntLimit) ? Ext80(static_cast<std::int32_t>(X))
                                               : DOMAIN_FAILS("INT");
  if (word == "FRAC") return Checked(X - std::trunc(X));
  if (word == "ROUND") return RoundWhole(X);
  if (word == "RNDG" || word == "RND2") return RoundCents(X);
  if (word == "RND3") return RoundThousandths(X);
  if (word == "SQR")
    return (X >= -kSqrLimit && X <= kSqrLimit) ? Checked(X * X) : DOMAIN_FAILS("SQR");
  if (word == "SQRT") return X >= 0 ? Checked(std::sqrt(X)) : DOMAIN_FAILS("SQRT(<0)");
  if (word == "EXP")
    return (X >= -kExpLimit && X <= kExpLimit) ? Checked(std::exp(X)) : DOMAIN_FAILS("EXP");
  if (word == "GOL") {
    const Ext80 limit = kExpLimit / 3;
    return (X >= -limit && X <= limit) ? Checked(std::exp(Checked(X * ln10)))
                                       : DOMAIN_FAILS("EXP");
  }
  if (word == "LN") return X > 0 ? Checked(std::log(X)) : DOMAIN_FAILS("Log0");
  if (word == "LOG") return X > 0 ? Checked(Checked(std::log(X)) / ln10) : DOMAIN_FAILS("Log0");
  if (word == "SIN") return Checked(Sine(Checked(X * AngleFactor)));
  if (word == "COS") return Checked(Cosine(Checked(X * AngleFactor)));
  if (word == "TAN") {
    const Ext80 t = Checked(X * AngleFactor);
    const Ext80 c = Checked(Cosine(t));
    return c != 0 ? Checked(Checked(Sine(t)) / c) : DOMAIN_FAILS("TAN");
  }
  if (word == "ASIN") return Checked(ArcSine(X) / AngleFactor);
  if (word == "ACOS") return Checked(Checked(HalfPi - ArcSine(X)) / AngleFactor);
  if (word == "ATAN") return Checked(Checked(std::atan(X)) / AngleFactor);
  if (word == "ARC") return Checked(X * DegToRad);
  if (word == "DEG") return Checked(X / DegToRad);
  if (word == "SINH") return Hyperbolic(0, X);
  if (word == "COSH") return Hyperbolic(1, X);
  if (word == "TANH") return Hyperbolic(2, X);
  return 0;  // REG gives 0, whatever X is
}

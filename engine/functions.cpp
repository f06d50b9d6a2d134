// The function library: the 27 functions, the Chebyshev arc sine, the hyperbolic functions
// and the biased rounding routines.
#include "functions.h"

#include <cmath>

#include "constants.h"
#include "floating_point.h"
#include "trig.h"

namespace {

// asin(v) / (v * sqrt 2) with v = sqrt(1 + t) / 2, as a Chebyshev series in t on [-1, 1].
// clang-format off
constexpr Ext80 kArcSineSeries[17] = {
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

constexpr Ext80 kWholeBias = 0.5000000000001L;
constexpr Ext80 kCentsBias = 0.005000000000001L;
constexpr Ext80 kThousandthsBias = 0.000500000000001L;

constexpr Ext80 kIntLimit = 2e9L;
constexpr Ext80 kSqrLimit = 1e2400L;
constexpr Ext80 kExpLimit = 2000;
constexpr Ext80 kGolLimit = kExpLimit / 3;

Ext80 Sign(Ext80 x) { return x >= 0 ? 1 : -1; }  // -0 counts as positive

// ln 10 as the processor's logarithm gives it: LOG and GOL have no base-10 operation.
Ext80 Ln10() {
  static const Ext80 ln10 = std::log(10.0L);
  return ln10;
}

std::optional<Ext80> Fails(ErrorSink& errors, std::string_view text) {
  errors.ReportMathError(text);
  return std::nullopt;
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

std::optional<Ext80> ArcSine(Ext80 x, ErrorSink& errors) {
  const Ext80 y = Checked(Checked(x * 2) * x);
  if (y <= 1) return Checked(ChebyshevSum(kArcSineSeries, 16, 2 * y - 1) * Checked(x * Sqrt2));
  if (y <= 2) {
    // asin|x| = pi/2 - asin sqrt(1 - x^2), with sqrt(2 - y) = sqrt 2 * sqrt(1 - x^2).
    const Ext80 c = ChebyshevSum(kArcSineSeries, 16, 3 - 2 * y);
    return Checked(Sign(x) * (HalfPi - std::sqrt(2 - y) * c));
  }
  return Fails(errors, message::kAsin);  // also a not-a-number, which no bound admits
}

std::optional<Ext80> HyperbolicOf(Hyperbolic kind, Ext80 x, ErrorSink& errors) {
  const Ext80 e = Checked(std::exp(x));
  if (e == 0) return Fails(errors, message::kExp);
  const Ext80 r = Checked(1 / e);
  switch (kind) {
    case Hyperbolic::kSinh: return Checked(Checked(e - r) * 0.5L);
    case Hyperbolic::kCosh: return Checked(Checked(e + r) * 0.5L);
    case Hyperbolic::kTanh: break;
  }
  return Checked(Checked(e - r) / Checked(e + r));
}

// Bounds are written as allowed ranges, so that a not-a-number fails them too.
std::optional<Ext80> ApplyFunction(Function function, Ext80 x, Ext80 angleFactor,
                                   ErrorSink& errors) {
  switch (function) {
    case Function::kAbs: return std::fabs(x);
    case Function::kSign: return x < 0 ? -1 : (x > 0 ? 1 : 0);
    case Function::kPlus: return x >= 0 ? x : 0;
    case Function::kInt:  // closed bounds, unlike the operators' integer conversion
      if (!(x >= -kIntLimit && x <= kIntLimit)) return Fails(errors, message::kInt);
      return Ext80(static_cast<std::int32_t>(x));
    case Function::kFrac: return Checked(x - std::trunc(x));
    case Function::kRound: return RoundWhole(x);
    case Function::kRndg:
    case Function::kRnd2: return RoundCents(x);
    case Function::kRnd3: return RoundThousandths(x);
    case Function::kSqr:
      if (!(x >= -kSqrLimit && x <= kSqrLimit)) return Fails(errors, message::kSqr);
      return Checked(x * x);
    case Function::kSqrt:
      if (!(x >= 0)) return Fails(errors, message::kSqrtOfNegative);
      return Checked(std::sqrt(x));
    case Function::kExp:
      if (!(x >= -kExpLimit && x <= kExpLimit)) return Fails(errors, message::kExp);
      return Checked(std::exp(x));
    case Function::kGol:
      if (!(x >= -kGolLimit && x <= kGolLimit)) return Fails(errors, message::kExp);
      return Checked(std::exp(Checked(x * Ln10())));
    case Function::kLn:
      if (!(x > 0)) return Fails(errors, message::kLogOfNonPositive);
      return Checked(std::log(x));
    case Function::kLog:
      if (!(x > 0)) return Fails(errors, message::kLogOfNonPositive);
      return Checked(Checked(std::log(x)) / Ln10());
    case Function::kSin: return Checked(Sine(Checked(x * angleFactor)));
    case Function::kCos: return Checked(Cosine(Checked(x * angleFactor)));
    case Function::kTan: {
      const Ext80 t = Checked(x * angleFactor);
      const Ext80 c = Checked(Cosine(t));
      if (c == 0) return Fails(errors, message::kTan);
      return Checked(Checked(Sine(t)) / c);
    }
    case Function::kAsin: {
      const std::optional<Ext80> a = ArcSine(x, errors);
      if (!a) return std::nullopt;
      return Checked(*a / angleFactor);
    }
    case Function::kAcos: {
      const std::optional<Ext80> a = ArcSine(x, errors);
      if (!a) return std::nullopt;
      return Checked(Checked(HalfPi - *a) / angleFactor);
    }
    case Function::kAtan: return Checked(Checked(std::atan(x)) / angleFactor);
    case Function::kArc: return Checked(x * DegToRad);
    case Function::kDeg: return Checked(x / DegToRad);
    case Function::kSinh: return HyperbolicOf(Hyperbolic::kSinh, x, errors);
    case Function::kCosh: return HyperbolicOf(Hyperbolic::kCosh, x, errors);
    case Function::kTanh: return HyperbolicOf(Hyperbolic::kTanh, x, errors);
    case Function::kReg: break;
  }
  return Ext80{0};  // REG gives 0, whatever x is
}

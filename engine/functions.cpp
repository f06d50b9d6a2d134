// The function library: the 27 functions, the Chebyshev arc sine, the hyperbolic functions
// and the biased rounding routines.
#include "engine/functions.h"

#include "engine/number/constants.h"
#include "engine/number/elementary_adapters.h"
#include "engine/number/floating_point.h"
#include "engine/number/trig.h"

namespace {

// asin(v) / (v * sqrt 2) with v = sqrt(1 + t) / 2, as a Chebyshev series in t on [-1, 1]: the
// nearest Ext80 to each decimal coefficient.
// clang-format off
constexpr Ext80 kArcSineSeries[17] = {
  MakeExt80(0x3FFF, 0xBE4B16705D11F883),  //  c0  1.486666493287103
  MakeExt80(0x3FFA, 0x9F245BD29B0A4CD4),  //  c1  0.038853033716523
  MakeExt80(0x3FF6, 0xBD19AC8AD90E57EF),  //  c2  0.002885441422084
  MakeExt80(0x3FF3, 0x973752BCA4F6CAA7),  //  c3  0.000288421833448
  MakeExt80(0x3FF0, 0x8B59A5668B481924),  //  c4  0.000033223671928
  MakeExt80(0x3FED, 0x8B890D8FB9418B28),  //  c5  0.000004158477878
  MakeExt80(0x3FEA, 0x938BB107509853B5),  //  c6  0.000000549650453
  MakeExt80(0x3FE7, 0xA222FEB582366448),  //  c7  0.000000075500784
  MakeExt80(0x3FE4, 0xB757AE0001FBA9C8),  //  c8  0.000000010671938
  MakeExt80(0x3FE1, 0xD3F4A28BF2FD1A43),  //  c9  0.00000000154218
  MakeExt80(0x3FDE, 0xF9619EF61A25A862),  // c10  0.000000000226811
  MakeExt80(0x3FDC, 0x94D353B2D74DBF1F),  // c11  0.000000000033839
  MakeExt80(0x3FD9, 0xB3C1C7EF1F647E98),  // c12  0.000000000005109
  MakeExt80(0x3FD6, 0xDB44DDA227CBCEFC),  // c13  0.000000000000779
  MakeExt80(0x3FD4, 0x871BA527C705A20B),  // c14  0.00000000000012
  MakeExt80(0x3FD1, 0xAB23046595B1CD42),  // c15  0.000000000000019
  MakeExt80(0x3FCE, 0xD82C3B72D8090346),  // c16  0.000000000000003
};
// clang-format on

// Each the nearest Ext80 to its decimal value.
// clang-format off
constexpr Ext80 kWholeBias       = MakeExt80(0x3FFE, 0x80000000001C25C2);  // 0.5000000000001
constexpr Ext80 kCentsBias       = MakeExt80(0x3FF7, 0xA3D70A3D70C7DE69);  // 0.005000000000001
constexpr Ext80 kThousandthsBias = MakeExt80(0x3FF4, 0x83126E978E701A35);  // 0.000500000000001
constexpr Ext80 kHundredth       = MakeExt80(0x3FF8, 0xA3D70A3D70A3D70A);  // 0.01
constexpr Ext80 kThousandth      = MakeExt80(0x3FF5, 0x83126E978D4FDF3B);  // 0.001
constexpr Ext80 kHalf            = MakeExt80(0x3FFE, 0x8000000000000000);  // 0.5

constexpr Ext80 kIntLimit        = MakeExt80(0x401D, 0xEE6B280000000000);  // 2e9
constexpr Ext80 kSqrLimit        = MakeExt80(0x5F23, 0xC5BC4672073224F8);  // 1e2400
constexpr Ext80 kExpLimit        = 2000;
constexpr Ext80 kGolLimit        = MakeExt80(0x4008, 0xA6AAAAAAAAAAAAAB);  // 2000 / 3
// clang-format on

// ln 10 correctly rounded (the x87 C library's logl(10) gives the same): LOG and GOL have no
// base-10 operation.
constexpr Ext80 kLn10 = MakeExt80(0x4000, 0x935D8DDDAAA8AC17);  // 2.3025850929940456840

Ext80 Sign(Ext80 x) { return x >= 0 ? 1 : -1; }  // -0 counts as positive

std::optional<Ext80> Fails(ErrorSink& errors, std::string_view text) {
  errors.ReportMathError(text);
  return std::nullopt;
}

}  // namespace

Ext80 RoundWhole(Ext80 x) {
  return Checked(Checked(Trunc(Checked(Abs(x) + kWholeBias))) * Sign(x));
}

Ext80 RoundCents(Ext80 x) {
  const Ext80 scaled = Checked(Checked(Abs(x) + kCentsBias) * 100);
  return Checked(Checked(Trunc(scaled) * Sign(x)) * kHundredth);
}

Ext80 RoundThousandths(Ext80 x) {
  const Ext80 scaled = Checked(Checked(Abs(x) + kThousandthsBias) * 1000);
  return Checked(Checked(Trunc(scaled) * Sign(x)) * kThousandth);
}

Ext80 ChebyshevSum(const Ext80* coefficients, int n, Ext80 t) {
  const Ext80 u = 2 * t;
  Ext80 b = coefficients[n], b1 = 0, b2 = 0;
  for (int k = n - 1; k >= 0; --k) {
    b2 = b1;
    b1 = b;
    b = u * b1 + (coefficients[k] - b2);
  }
  return (b - b2) * kHalf;
}

Ext80 ArcSine(Ext80 x, ErrorSink& errors) {
  const Ext80 y = Checked(Checked(x * 2) * x);
  if (y <= 1) return Checked(ChebyshevSum(kArcSineSeries, 16, 2 * y - 1) * Checked(x * Sqrt2));
  if (y <= 2) {
    // asin|x| = pi/2 - asin sqrt(1 - x^2), with sqrt(2 - y) = sqrt 2 * sqrt(1 - x^2).
    const Ext80 c = ChebyshevSum(kArcSineSeries, 16, 3 - 2 * y);
    return Checked(Sign(x) * (HalfPi - Sqrt(2 - y) * c));
  }
  // Beyond |x| = 1 (and for a not-a-number, which no bound admits) the result is +-pi/2, with
  // which ASIN and ACOS go on as for any other argument.
  errors.ReportMathError(message::kAsin);
  return Sign(x) * HalfPi;
}

Ext80 HyperbolicOf(Hyperbolic kind, Ext80 x, ErrorSink& errors) {
  const Ext80 e = Checked(Exp(x));
  if (e == 0) {
    errors.ReportMathError(message::kExp);
    return 0;
  }
  const Ext80 r = Checked(1 / e);
  switch (kind) {
    case Hyperbolic::kSinh: return Checked(Checked(e - r) * kHalf);
    case Hyperbolic::kCosh: return Checked(Checked(e + r) * kHalf);
    case Hyperbolic::kTanh: break;
  }
  return Checked(Checked(e - r) / Checked(e + r));
}

// Bounds are written as allowed ranges, so that a not-a-number fails them too.
std::optional<Ext80> ApplyFunction(Function function, Ext80 x, Ext80 angleFactor,
                                   ErrorSink& errors) {
  switch (function) {
    case Function::kAbs: return Abs(x);
    case Function::kSign: return x < 0 ? -1 : (x > 0 ? 1 : 0);
    case Function::kPlus: return x >= 0 ? x : 0;
    case Function::kInt:  // closed bounds, unlike the operators' integer conversion
      if (!(x >= -kIntLimit && x <= kIntLimit)) return Fails(errors, message::kInt);
      return ToInt32(x);
    case Function::kFrac: return Checked(x - Trunc(x));
    case Function::kRound: return RoundWhole(x);
    case Function::kRndg:
    case Function::kRnd2: return RoundCents(x);
    case Function::kRnd3: return RoundThousandths(x);
    case Function::kSqr:
      if (!(x >= -kSqrLimit && x <= kSqrLimit)) return Fails(errors, message::kSqr);
      return Checked(x * x);
    case Function::kSqrt:
      if (!(x >= 0)) return Fails(errors, message::kSqrtOfNegative);
      return Checked(Sqrt(x));
    case Function::kExp:
      if (!(x >= -kExpLimit && x <= kExpLimit)) return Fails(errors, message::kExp);
      return Checked(Exp(x));
    case Function::kGol:
      if (!(x >= -kGolLimit && x <= kGolLimit)) return Fails(errors, message::kExp);
      return Checked(Exp(Checked(x * kLn10)));
    case Function::kLn:
      if (!(x > 0)) return Fails(errors, message::kLogOfNonPositive);
      return Checked(Ln(x));
    case Function::kLog:
      if (!(x > 0)) return Fails(errors, message::kLogOfNonPositive);
      return Checked(Checked(Ln(x)) / kLn10);
    case Function::kSin: return Checked(Sine(Checked(x * angleFactor)));
    case Function::kCos: return Checked(Cosine(Checked(x * angleFactor)));
    case Function::kTan: {
      const Ext80 t = Checked(x * angleFactor);
      const Ext80 c = Checked(Cosine(t));
      if (c == 0) return Fails(errors, message::kTan);
      return Checked(Checked(Sine(t)) / c);
    }
    case Function::kAsin: return Checked(ArcSine(x, errors) / angleFactor);
    case Function::kAcos: return Checked(Checked(HalfPi - ArcSine(x, errors)) / angleFactor);
    case Function::kAtan: return Checked(Checked(ArcTan(x)) / angleFactor);
    case Function::kArc: return Checked(x * DegToRad);
    case Function::kDeg: return Checked(x / DegToRad);
    case Function::kSinh: return HyperbolicOf(Hyperbolic::kSinh, x, errors);
    case Function::kCosh: return HyperbolicOf(Hyperbolic::kCosh, x, errors);
    case Function::kTanh: return HyperbolicOf(Hyperbolic::kTanh, x, errors);
    case Function::kReg: break;
  }
  return Ext80{0};  // REG gives 0, whatever x is
}

// The binary operators, the power rule and the integer conversion behind AND, OR and MOD.
#include "engine/operators.h"

#include "engine/number/constants.h"
#include "engine/number/elementary_adapters.h"
#include "engine/number/trig.h"

namespace {

// The decimal ones are each the nearest Ext80 to their value.
// clang-format off
constexpr Ext80 kTenTo2000         = MakeExt80(0x59F2, 0xE7B64E4DE2FC4251);  // what L QAR L gives
constexpr Ext80 kHundredth         = MakeExt80(0x3FF8, 0xA3D70A3D70A3D70A);  // 0.01
constexpr Ext80 kPhiThreshold      = MakeExt80(0x3FBC, 0xBCE5086492111AEB);  // 1e-20
constexpr Ext80 kPowerProductLimit = MakeExt80(0x4CF8, 0xF38DB1F9DD3DAC05);  // 1e1000
constexpr Ext80 kPowerLimit        = 2000;
constexpr Ext80 kIntegerLimit      = MakeExt80(0x401D, 0xEE6B280000000000);  // 2e9
constexpr Ext80 kHalf              = MakeExt80(0x3FFE, 0x8000000000000000);  // 0.5
// clang-format on

// Reports a math error; the rule then has no result.
std::optional<Ext80> Fails(ErrorSink& errors, std::string_view text) {
  errors.ReportMathError(text);
  return std::nullopt;
}

}  // namespace

std::int32_t ToInteger(Ext80 x, ErrorSink& errors) {
  // Both bounds are open: 2e9 itself is refused.
  if (x <= -kIntegerLimit || x >= kIntegerLimit) {
    errors.ReportSyntaxError(message::kInteger);
    return 0;
  }
  // Only an operand the processor cannot order (a not-a-number last result, or an encoding it
  // refuses) gets here outside the range; converting it is an invalid operation. The test is the
  // processor's own comparison: a compiler may decide isnan from bits that miss such encodings.
  if (!(x > -kIntegerLimit && x < kIntegerLimit)) ThrowFloatingPointFault(kFaultInvalid);
  if (x >= 0) return ToInt32(Trunc(x + kHalf));
  return -ToInt32(Trunc(-x + kHalf));
}

std::optional<Ext80> ApplyOperator(Operator op, Ext80 left, Ext80 right, Ext80 angleFactor,
                                   ErrorSink& errors) {
  switch (op) {
    case Operator::kAdd: return Checked(left + right);
    case Operator::kOr:
    case Operator::kAnd: {
      // Both operands are converted even when the first fails, so "Integer" may show twice.
      const std::int32_t r = ToInteger(right, errors);
      const std::int32_t l = ToInteger(left, errors);
      return op == Operator::kOr ? (l | r) : (l & r);
    }
    case Operator::kMax: return right >= left ? right : left;
    case Operator::kMin: return right <= left ? right : left;
    case Operator::kPar:
      if (Checked(left + right) == 0) return Fails(errors, message::kPar);
      return Checked(Checked(left * right) / Checked(left + right));
    case Operator::kQar:  // QAR undoes PAR; equal operands give 1e2000 and no error
      if (Checked(left - right) == 0) return kTenTo2000;
      return Checked(Checked(left * right) / Checked(left - right));
    case Operator::kDivide:
      if (right != 0) return Checked(left / right);
      if (left != 0) return Fails(errors, message::kDivideByZero);
      return Ext80{0};  // 0/0 is 0
    case Operator::kMod: {
      // The divisor is converted twice, so a failed one also reports "/0".
      if (ToInteger(right, errors) == 0) return Fails(errors, message::kDivideByZero);
      const std::int32_t l = ToInteger(left, errors);
      return l % ToInteger(right, errors);
    }
    case Operator::kRmod: {  // the fraction of left / right, times right: the sign of left
      if (right == 0) return Fails(errors, message::kDivideByZero);
      const Ext80 q = Checked(left / right);
      return Checked(Checked(q - Trunc(q)) * right);
    }
    case Operator::kPercent: return Checked(Checked(left * right) * kHundredth);
    case Operator::kDiag:
      return Checked(Sqrt(Checked(Checked(left * left) + Checked(right * right))));
    case Operator::kPhi:  // the angle of the point (left, right); the quadrant is not resolved
      if (Abs(left) >= kPhiThreshold)
        return Checked(Checked(ArcTan(Checked(right / left))) / angleFactor);
      if (Abs(right) < kPhiThreshold) return Fails(errors, message::kDivideByZero);
      return Checked(right > 0 ? HalfPi / angleFactor : HalfPi / -angleFactor);
    case Operator::kReal: return Checked(Checked(Cosine(Checked(right * angleFactor))) * left);
    case Operator::kImag: break;
  }
  return Checked(Checked(Sine(Checked(right * angleFactor))) * left);  // IMAG
}

std::optional<Ext80> Power(Ext80 base, Ext80 exponent, ErrorSink& errors) {
  if (base > 0) {
    const Ext80 t = Checked(Checked(Ln(base)) * exponent);
    if (t < -kPowerLimit || t > kPowerLimit) return Fails(errors, message::kPower);
    return Checked(Exp(t));
  }
  if (exponent == 0) return Ext80{1};  // 0^0 and (-5)^0
  if (Checked(exponent - Trunc(exponent)) != 0 || Abs(exponent) > kPowerLimit)
    return Fails(errors, message::kPower);
  const bool negative = exponent < 0;
  const int n = ToInt32(negative ? 0 - exponent : exponent);
  Ext80 value = 1;
  for (int i = 1; i <= n; ++i) {
    value = Checked(value * base);
    if (Abs(value) > kPowerProductLimit) {  // the product so far stays the value
      errors.ReportMathError(message::kPower);
      break;
    }
  }
  // 0 to a negative power divides by zero here, which is a fault.
  return negative ? Checked(1 / value) : value;
}

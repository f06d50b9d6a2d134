// The binary operators, the power rule and the integer conversion behind AND, OR and MOD.
#include <cmath>

#include "evaluate.h"
#include "fp_status.h"
#include "trig.h"

namespace {

constexpr Ext80 kTenTo2000 = MakeExt80(0x59F2, 0xE7B64E4DE2FC4251);  // what L QAR L gives
constexpr Ext80 kHundredth = 0.01L;
constexpr Ext80 kPhiThreshold = 1e-20L;
constexpr Ext80 kPowerProductLimit = 1e1000L;

}  // namespace

std::int32_t Engine::ToInteger(Ext80 x) {
  // Both bounds are open: 2e9 itself is refused.
  if (x <= -2e9L || x >= 2e9L) {
    ReportSyntaxError("Integer");
    return 0;
  }
  // Only an operand the processor cannot order (a not-a-number last result, or an encoding it
  // refuses) gets here outside the range; converting it is an invalid operation. The test is the
  // processor's own comparison: a compiler may decide isnan from bits that miss such encodings.
  if (!(x > -2e9L && x < 2e9L)) ThrowFloatingPointFault(FE_INVALID);
  if (x >= 0) return static_cast<std::int32_t>(std::trunc(x + 0.5L));
  return -static_cast<std::int32_t>(std::trunc(-x + 0.5L));
}

void Engine::ReduceAdditive(char code, Ext80 L, Ext80 R) {
  Ext80& result = WorkEntry.value;
  switch (code) {
    case '+': result = Checked(L + R); break;
    case '|':
    case '&': {
      // Both operands are converted even when the first fails, so "Integer" may show twice.
      const std::int32_t r = ToInteger(R);
      const std::int32_t l = ToInteger(L);
      result = code == '|' ? (l | r) : (l & r);
      break;
    }
    case ';':  // PAR
      if (Checked(L + R) == 0) {
        ReportMathError("PAR");
        result = 0;
      } else {
        result = Checked(Checked(L * R) / Checked(L + R));
      }
      break;
    case '<': result = R <= L ? R : L; break;
    case '>': result = R >= L ? R : L; break;
    case 'q':  // QAR undoes PAR; equal operands give 1e2000 and no error
      result = Checked(L - R) == 0 ? kTenTo2000 : Checked(Checked(L * R) / Checked(L - R));
      break;
    default: result = 0; break;
  }
}

void Engine::ReduceMultiplicative(char code, Ext80 L, Ext80 R) {
  Ext80& result = WorkEntry.value;
  switch (code) {
    case '/':
      if (R != 0) {
        result = Checked(L / R);
      } else {
        if (L != 0) ReportMathError("/0");
        result = 0;  // 0/0 is 0
      }
      break;
    case '\\': {  // MOD: R is converted twice, so a failed R also reports "/0"
      if (ToInteger(R) == 0) {
        ReportMathError("/0");
        result = 0;
      } else {
        const std::int32_t l = ToInteger(L);
        result = l % ToInteger(R);
      }
      break;
    }
    case '#':  // RMOD: the fraction of L / R, times R; the sign of L
      if (R == 0) {
        ReportMathError("/0");
        result = 0;
      } else {
        const Ext80 q = Checked(L / R);
        result = Checked(Checked(q - std::trunc(q)) * R);
      }
      break;
    case '%': result = Checked(Checked(L * R) * kHundredth); break;
    case '\xE9':  // DIAG
      result = Checked(std::sqrt(Checked(Checked(Checked(L * L) + Checked(R * R)))));
      break;
    case '\xE8':  // PHI: the angle of the point (L, R); the quadrant is not resolved
      if (std::fabs(L) >= kPhiThreshold) {
        result = Checked(Checked(std::atan(Checked(R / L))) / AngleFactor);
      } else if (std::fabs(R) < kPhiThreshold) {
        ReportMathError("/0");
        result = 0;
      } else {
        result = Checked(R > 0 ? HalfPi / AngleFactor : HalfPi / -AngleFactor);
      }
      break;
    case 'r':  // REAL
      result = Checked(Checked(Cosine(Checked(R * AngleFactor))) * L);
      break;
    case 'j':  // IMAG
      result = Checked(Checked(Sine(Checked(R * AngleFactor))) * L);
      break;
    default: result = 0; break;
  }
}

// A positive base goes through the logarithm; any other base takes whole exponents by
// repeated multiplication, bounded by the 2000 limit on the exponent.
Ext80 Engine::Power(Ext80 L, Ext80 R) {
  if (L > 0) {
    const Ext80 t = Checked(Checked(std::log(L)) * R);
    if (t < -2000 || t > 2000) {
      ReportMathError("^");
      return 0;
    }
    return Checked(std::exp(t));
  }
  if (R == 0) return 1;  // 0^0 and (-5)^0
  if (Checked(R - std::trunc(R)) != 0 || std::fabs(R) > 2000) {
    ReportMathError("^");
    return 0;
  }
  const bool negative = R < 0;
  if (negative) R = 0 - R;
  const int n = static_cast<int>(R);
  Ext80 value = 1;
  for (int i = 1; i <= n; ++i) {
    value = Checked(value * L);
    if (std::fabs(value) > kPowerProductLimit) {
      ReportMathError("^");
      break;
    }
  }
  // 0 to a negative power divides by zero here, which is a fault.
  if (negative) value = Checked(1 / value);
  return value;
}

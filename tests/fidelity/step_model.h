// An independent model of the steps each operation is defined by: every step one MPFR operation at 64 bits,
// rounded to nearest-even into the 80-bit format (its exponent range, its subnormals), and every
// constant the nearest Ext80 to its decimal or exact value, computed here from that value. It
// calls nothing of the engine: the engine's Ext80 type only holds the bits. e^x, ln x, sine,
// cosine and arc tangent are MPFR's correctly rounded functions, the single steps those definitions name
// (the engine's own are tested against the same MPFR functions elsewhere).
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "testkit/mpfr_reference.h"

// The steps, with the faults the x87 unit would raise and the math errors the rules report.
class StepModel {
 public:
  StepModel() = default;
  StepModel(const StepModel&) = delete;
  StepModel& operator=(const StepModel&) = delete;

  // An invalid operation, a division by zero or an overflow in any step: the engine ends the
  // evaluation with its exception, so nothing after it counts.
  bool Fault = false;
  // The math errors in the order reported, each behind one blank.
  std::string Errors;
  void ReportMathError(std::string_view text) {
    Errors += ' ';
    Errors += text;
  }

  Ext80 Add(Ext80 a, Ext80 b) { return Binary(mpfr_add, a, b); }
  Ext80 Sub(Ext80 a, Ext80 b) { return Binary(mpfr_sub, a, b); }
  Ext80 Mul(Ext80 a, Ext80 b) { return Binary(mpfr_mul, a, b); }
  Ext80 Div(Ext80 a, Ext80 b) { return Binary(mpfr_div, a, b); }
  Ext80 Sqrt(Ext80 a) { return Unary(mpfr_sqrt, a); }
  Ext80 Exp(Ext80 a) { return Unary(mpfr_exp, a); }
  Ext80 Ln(Ext80 a) { return Unary(mpfr_log, a); }
  Ext80 ArcTan(Ext80 a) { return Unary(mpfr_atan, a); }
  // Sine and cosine give 0 from 2^63 on (the engine's rule).
  Ext80 Sin(Ext80 a) { return Below2To63(a) ? Unary(mpfr_sin, a) : Ext80{0}; }
  Ext80 Cos(Ext80 a) { return Below2To63(a) ? Unary(mpfr_cos, a) : Ext80{0}; }
  Ext80 Trunc(Ext80 a) { return Unary(TruncToward0, a); }

  // Exact comparisons, false when either side is not a number.
  static bool Less(Ext80 a, Ext80 b) { return Compare(a, b, mpfr_less_p); }
  static bool LessEqual(Ext80 a, Ext80 b) { return Compare(a, b, mpfr_lessequal_p); }
  static bool Equal(Ext80 a, Ext80 b) { return Compare(a, b, mpfr_equal_p); }
  static bool Greater(Ext80 a, Ext80 b) { return Less(b, a); }
  static bool GreaterEqual(Ext80 a, Ext80 b) { return LessEqual(b, a); }
  static bool IsZero(Ext80 a) { return (SignExponentOf(a) & 0x7FFF) == 0 && SignificandOf(a) == 0; }

  // Sign and magnitude by the sign bit alone, as the x87 unit's fchs and fabs.
  static Ext80 Negate(Ext80 a) {
    return MakeExt80(static_cast<std::uint16_t>(SignExponentOf(a) ^ 0x8000), SignificandOf(a));
  }
  static Ext80 Abs(Ext80 a) {
    return MakeExt80(static_cast<std::uint16_t>(SignExponentOf(a) & 0x7FFF), SignificandOf(a));
  }

  // Any other single step, rounded once, for the alternative formulas a test sets beside the defined ones.
  using BinaryFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
  using UnaryFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
  Ext80 Binary(BinaryFunction f, Ext80 a, Ext80 b);
  Ext80 Unary(UnaryFunction f, Ext80 a);

  // The nearest Ext80 to a decimal text (ties to even), as the program fixes its
  // constants and as a literal reads.
  static Ext80 Nearest(const char* decimal);
  // A small integer, exactly.
  static Ext80 Integer(long n);
  // The nearest Ext80 to pi / divisor.
  static Ext80 PiOver(long divisor);

 private:
  using Predicate = int (*)(mpfr_srcptr, mpfr_srcptr);

  static int TruncToward0(mpfr_ptr r, mpfr_srcptr a, mpfr_rnd_t) {
    return mpfr_rint(r, a, MPFR_RNDZ);
  }
  static bool Below2To63(Ext80 a) { return (SignExponentOf(a) & 0x7FFF) < 0x403E; }
  static bool Compare(Ext80 a, Ext80 b, Predicate predicate);
  Ext80 Rounded(mpfr_ptr result, int ternary);
};

inline bool StepModel::Compare(Ext80 a, Ext80 b, Predicate predicate) {
  if ((SignExponentOf(a) & 0x7FFF) == 0x7FFF || (SignExponentOf(b) & 0x7FFF) == 0x7FFF)
    return false;  // the model never holds an infinity or a not-a-number it would compare
  Mpfr x(64), y(64);
  SetExact(x.get(), a);
  SetExact(y.get(), b);
  return predicate(x.get(), y.get()) != 0;
}

inline Ext80 StepModel::Rounded(mpfr_ptr result, int ternary) {
  if (mpfr_overflow_p() || mpfr_nanflag_p() || mpfr_divby0_p()) Fault = true;
  if (Fault) return 0;  // meaningless from here on: the engine has stopped
  return RoundToExt80(result, ternary);
}

inline Ext80 StepModel::Binary(BinaryFunction f, Ext80 a, Ext80 b) {
  if (Fault) return 0;
  const Ext80ExponentRange range;
  Mpfr x(64), y(64), r(64);
  SetExact(x.get(), a);
  SetExact(y.get(), b);
  mpfr_clear_flags();
  const int t = f(r.get(), x.get(), y.get(), MPFR_RNDN);
  return Rounded(r.get(), t);
}

inline Ext80 StepModel::Unary(UnaryFunction f, Ext80 a) {
  if (Fault) return 0;
  const Ext80ExponentRange range;
  Mpfr x(64), r(64);
  SetExact(x.get(), a);
  mpfr_clear_flags();
  const int t = f(r.get(), x.get(), MPFR_RNDN);
  return Rounded(r.get(), t);
}

inline Ext80 StepModel::Nearest(const char* decimal) {
  const Ext80ExponentRange range;
  Mpfr r(64);
  const int t = mpfr_strtofr(r.get(), decimal, nullptr, 10, MPFR_RNDN);
  return RoundToExt80(r.get(), t);
}

inline Ext80 StepModel::Integer(long n) {
  Mpfr r(64);
  mpfr_set_si(r.get(), n, MPFR_RNDN);
  return ToExt80(r.get());
}

inline Ext80 StepModel::PiOver(long divisor) {
  Mpfr pi(256), r(64);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  mpfr_div_si(pi.get(), pi.get(), divisor, MPFR_RNDN);  // 256 bits: rounding twice cannot matter
  mpfr_set(r.get(), pi.get(), MPFR_RNDN);
  return ToExt80(r.get());
}

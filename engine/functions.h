// The 27 one-argument functions as functions over values, with the numeric routines behind
// them. A failed domain test reports a math error and, in most functions, gives no result, so
// the argument stays the value the evaluation carries; the arc sine and the hyperbolic
// functions give their own values (+-pi/2 into ASIN and ACOS, 0).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/error_sink.h"
#include "engine/number/ext80.h"

// ORDER Function: as the function words stand in KeywordTable. Two bytes wide, like the other
// things a token or stack entry names (see Token).
// clang-format off
enum class Function : std::uint16_t {
  kAbs, kAsin, kAcos, kAtan, kArc, kCosh, kCos, kExp, kLn, kRound, kRndg, kRnd2, kRnd3, kSinh,
  kSin, kDeg, kSqrt, kSqr, kFrac, kReg, kTanh, kTan, kLog, kGol, kSign, kPlus, kInt,
};
// clang-format on
inline constexpr int kFunctionCount = 27;

// The function applied to x; angleFactor turns angles to and from the user's unit.
std::optional<Ext80> ApplyFunction(Function function, Ext80 x, Ext80 angleFactor,
                                   ErrorSink& errors);

// The arc sine in radians through a Chebyshev series, accurate to about 2e-15; beyond |x| = 1
// it reports "ASIN" and gives pi/2 with the sign of x.
Ext80 ArcSine(Ext80 x, ErrorSink& errors);

// c0/2 + c1 T1(t) + ... + cn Tn(t) over the n + 1 coefficients, by Clenshaw's recurrence.
Ext80 ChebyshevSum(const Ext80* coefficients, int n, Ext80 t);

// sinh, cosh and tanh from one exponential; when the exponential is 0 it reports "EXP" and
// gives 0.
enum class Hyperbolic : std::uint8_t { kSinh, kCosh, kTanh };
Ext80 HyperbolicOf(Hyperbolic kind, Ext80 x, ErrorSink& errors);

// Halves away from zero, and so do values less than a small bias below a half (1e-13 for whole
// numbers, 1e-15 for the others). RoundCents also rounds the cells of a range.
Ext80 RoundWhole(Ext80 x);
Ext80 RoundCents(Ext80 x);
Ext80 RoundThousandths(Ext80 x);

// The operators as functions over values. A rule that reports a math error gives no result, so
// the value the evaluation carries (the right operand) stays as it was and later steps go on
// with it; only a negative base's running product that passes 1e1000 stays the power's value.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/error_sink.h"
#include "engine/number/ext80.h"
#include "engine/number/floating_point.h"

// The operators that share a rule: those joining an Expr and a Term, then those joining a
// Term and a Power. Subtraction, "*", "^" and the unary minus have rules of their own (the
// parser computes "+", "-", "*" and a division by a number other than 0 itself). Two
// bytes wide, like the other things a token or stack entry names (see Token).
enum class Operator : std::uint16_t {
  kAdd,      // +
  kOr,       // OR, |
  kAnd,      // AND
  kMax,      // >
  kMin,      // <
  kPar,      // PAR, #
  kQar,      // QAR
  kDivide,   // /
  kMod,      // MOD, backslash
  kDiag,     // DIAG, byte E9
  kPhi,      // PHI, byte E8
  kRmod,     // RMOD
  kImag,     // IMAG
  kReal,     // REAL
  kPercent,  // %
};

// left op right; angleFactor turns the angles of PHI, REAL and IMAG to and from radians.
std::optional<Ext80> ApplyOperator(Operator op, Ext80 left, Ext80 right, Ext80 angleFactor,
                                   ErrorSink& errors);

// base ^ exponent: a positive base through the logarithm, any other by repeated products. No
// result when the logarithm's product or a negative base's exponent fails its test; a running
// product beyond 1e1000 reports "^" and stops, and the product so far is the value (its
// reciprocal for a negative exponent).
std::optional<Ext80> Power(Ext80 base, Ext80 exponent, ErrorSink& errors);

inline Ext80 Negate(Ext80 operand) { return -operand; }  // the sign flips for 0 too

// The integer nearest to x, halves away from zero, for AND, OR and MOD; outside the open range
// -2e9..2e9 it reports "Integer" (a syntax error) and gives 0.
std::int32_t ToInteger(Ext80 x, ErrorSink& errors);

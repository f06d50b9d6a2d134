// Helpers shared by the engine's tests: running one evaluation on a fresh engine and
// describing Ext80 values bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/support/case_name.h"
#include "engine/evaluate.h"
#include "testkit/host_long_double.h"

inline std::string Describe(Ext80 value) {
  char text[96];
  std::snprintf(text, sizeof text, "%04X:%016llX (%.21Lg)", SignExponentOf(value),
                static_cast<unsigned long long>(SignificandOf(value)), AsLongDouble(value));
  return text;
}

inline bool SameBits(Ext80 a, Ext80 b) {
  return SignExponentOf(a) == SignExponentOf(b) && SignificandOf(a) == SignificandOf(b);
}

// Equal bit for bit when tolerance is 0, else within that relative distance.
inline testing::AssertionResult Near(Ext80 actual, Ext80 expected, long double tolerance) {
  const bool ok = tolerance == 0
                      ? SameBits(actual, expected)
                      : std::fabs(AsLongDouble(actual) - AsLongDouble(expected)) <=
                            tolerance * std::fmax(std::fabs(AsLongDouble(expected)), 1e-300L);
  if (ok) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "got " << Describe(actual) << ", want " << Describe(expected) << " (tolerance "
         << (double)tolerance << ")";
}

struct Outcome {
  EvalStatus status = 0xFFFF;
  Ext80 value = 0;
  std::string error;
  std::string rest;
};

// One Enter's evaluation as the window makes it: capacity 255.
inline Outcome EvaluateText(Engine& engine, std::string_view text) {
  Text255 expr(text);
  Outcome outcome;
  bool cellsReady = true;
  outcome.value = engine.Evaluate(expr.Ref(), outcome.status, cellsReady);
  outcome.error.assign(engine.ErrorText().view());
  outcome.rest.assign(expr.view());
  return outcome;
}

namespace {  // the test files' own unnamed namespace, where PrintTo names a case

// One expression in one angle mode: its status, its value (bit for bit when tolerance is 0)
// and its error text.
struct ExpressionCase {
  std::string name;
  std::string text;
  EvalStatus status;
  Ext80 value;
  std::string error = "";
  long double tolerance = 0;
  bool radians = false;
};

inline void ExpectEvaluation(const ExpressionCase& c) {
  Engine engine;
  engine.SetAngleMode(c.radians ? AngleMode::kRadians : AngleMode::kDegrees);
  const Outcome out = EvaluateText(engine, c.text);
  EXPECT_EQ(out.status, c.status);
  EXPECT_EQ(out.error, c.error);
  EXPECT_TRUE(Near(out.value, c.value, c.tolerance));
}

}  // namespace

// The accuracy of the engine's functions as it computes them: each function evaluated through
// Engine::Evaluate on the last result over a stated range, measured against MPFR's value at
// 256 bits. Shared by the accuracy table (accuracy.cpp) and the fidelity tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <ostream>

#include "testkit/mpfr_reference.h"

enum class ErrorUnit { kUlp, kAbsolute };

struct AccuracyCase {
  std::string id;        // a short name for tests: letters and digits only
  std::string function;  // the table's label, e.g. "EXP" or "$^2.5, base < 0"
  std::string text;      // what is evaluated, with the argument as the last result "$"
  std::string range;     // the range as the table shows it
  std::function<Ext80(Ext80Sampler&)> argument;
  std::function<int(mpfr_ptr, mpfr_srcptr)> reference;  // rounds to nearest at its precision
  ErrorUnit unit = ErrorUnit::kUlp;
  bool degrees = false;  // degree mode: the reference takes the argument as x * pi / 180
  int samples = 20000;
};

// What GoogleTest prints for a case, and so what CTest lists: its short name.
inline void PrintTo(const AccuracyCase& c, std::ostream* os) { *os << c.id; }

struct AccuracyResult {
  double maximum = 0;
  double median = 0;
  Ext80 worstArgument = 0;
  int samples = 0;
  int failures = 0;  // evaluations that did not give a value (status other than 1, or a fault)
  std::string firstFailure;
};

// Every measured function and range, in the table's order.
const std::vector<AccuracyCase>& AccuracyCases();

// Evaluates the case's text (in radian mode unless the case says degrees) on samples * multiplier
// arguments drawn with a seed fixed by the case's id.
AccuracyResult MeasureAccuracy(const AccuracyCase& c, int multiplier = 1);

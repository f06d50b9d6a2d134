// Names for the cases of table-driven tests: the suffix GoogleTest gives each case, and what it
// prints for a case's value (so CTest's test names stay short and the same from run to run).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// The same unnamed namespace as the test file's, so that lookup by argument finds PrintTo.
namespace {

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

template <class Case>
  requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace

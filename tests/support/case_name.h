// Names for the cases of table-driven tests: the suffix GoogleTest gives each case, and what it
// prints for a case's value (so CTest's test names stay short and the same from run to run).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// The same unnamed namespace as the test file's, so that lookup by argument finds PrintTo.
namespace {

// A case names itself in its Name field; tables that still spell it name are read alike.
template <class Case>
concept NamedCase = requires(const Case& c) { c.Name; } || requires(const Case& c) { c.name; };

template <NamedCase Case>
std::string NameOf(const Case& c) {
  if constexpr (requires { c.Name; })
    return c.Name;
  else
    return c.name;
}

template <NamedCase Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return NameOf(info.param);
}

template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
  *os << NameOf(c);
}

}  // namespace

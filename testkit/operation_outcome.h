// One operation of the arithmetic on 80-bit bit patterns and what it gives, and PortableExt80's
// answer to it: what the tests and the fuzz target hold against the x87 unit.
#pragma once

#include <cstdint>

#include "engine/number/portable_ext80.h"

enum class Operation : std::uint8_t {
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kSquareRoot,
  kTrunc,
  kToInt32,
  kEqual,
  kNotEqual,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kNegate,
  kAbs,
};
inline constexpr int kOperationCount = 15;

// A result's bits (for a comparison 0 or 1, for ToInt32 the integer's 32 bits, in Significand)
// and the x87 exception flags raised, at the places FaultFlag names.
struct Outcome {
  Ext80Bits Bits;
  unsigned Flags = 0;
};

// What PortableExt80 gives for one operation, with the flags it raised.
inline Outcome Portable(Operation op, Ext80Bits a, Ext80Bits b) {
  const PortableExt80 x(a), y(b);
  portable_ext80::tRaisedFaults = 0;
  Outcome o;
  switch (op) {
    case Operation::kAdd: o.Bits = (x + y).Bits(); break;
    case Operation::kSubtract: o.Bits = (x - y).Bits(); break;
    case Operation::kMultiply: o.Bits = (x * y).Bits(); break;
    case Operation::kDivide: o.Bits = (x / y).Bits(); break;
    case Operation::kSquareRoot: o.Bits = Sqrt(x).Bits(); break;
    case Operation::kTrunc: o.Bits = Trunc(x).Bits(); break;
    case Operation::kToInt32: o.Bits = {0, static_cast<std::uint32_t>(ToInt32(x))}; break;
    case Operation::kEqual: o.Bits = {0, x == y}; break;
    case Operation::kNotEqual: o.Bits = {0, x != y}; break;
    case Operation::kLess: o.Bits = {0, x < y}; break;
    case Operation::kLessEqual: o.Bits = {0, x <= y}; break;
    case Operation::kGreater: o.Bits = {0, x > y}; break;
    case Operation::kGreaterEqual: o.Bits = {0, x >= y}; break;
    case Operation::kNegate: o.Bits = (-x).Bits(); break;
    case Operation::kAbs: o.Bits = Abs(x).Bits(); break;
  }
  o.Flags = portable_ext80::tRaisedFaults;
  return o;
}

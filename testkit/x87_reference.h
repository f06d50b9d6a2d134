// The x87 unit itself as the reference for the portable arithmetic: each operation run by its
// own instruction on 80-bit bit patterns, with the exception flags it raised. x86-64 only.
#pragma once

#include <cstdint>

#include "testkit/operation_outcome.h"

#if defined(__x86_64__)
#define VELKARO_HAS_X87_REFERENCE 1

namespace x87_reference {

struct Memory80 {  // an 80-bit operand as fldt and fstpt see it
  std::uint64_t Significand;
  std::uint16_t SignExponent;
  std::uint16_t Padding[3];
};

inline Memory80 ToMemory(Ext80Bits x) { return {x.Significand, x.SignExponent, {0, 0, 0}}; }
inline Ext80Bits FromMemory(const Memory80& m) { return {m.SignExponent, m.Significand}; }

// Flags of the last instruction sequence; the sequences start with fnclex.
inline unsigned Status() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  return status & 0x3F;
}

// Runs with the control word's rounding set to toward zero, as the compilers' Trunc and
// integer conversion do, then puts the engine's control word back.
struct Chopping {
  std::uint16_t Saved, Chop;
  Chopping() {
    asm volatile("fnstcw %0" : "=m"(Saved));
    Chop = static_cast<std::uint16_t>(Saved | 0x0C00);
    asm volatile("fldcw %0" : : "m"(Chop));
  }
  ~Chopping() { asm volatile("fldcw %0" : : "m"(Saved)); }
};

// The comparison of a with b by fcomi (ordered) or fucomi (equality), as the compilers emit
// them: ZF, PF and CF as the instruction leaves them.
inline bool Compare(Operation op, const Memory80& a, const Memory80& b) {
  unsigned char zf, pf, cf;
  if (op == Operation::kEqual || op == Operation::kNotEqual) {
    asm volatile("fnclex\n\tfldt %4\n\tfldt %3\n\tfucomip %%st(1), %%st\n\tfstp %%st(0)"
                 : "=@ccz"(zf), "=@ccp"(pf), "=@ccc"(cf)
                 : "m"(a), "m"(b));
  } else {
    asm volatile("fnclex\n\tfldt %4\n\tfldt %3\n\tfcomip %%st(1), %%st\n\tfstp %%st(0)"
                 : "=@ccz"(zf), "=@ccp"(pf), "=@ccc"(cf)
                 : "m"(a), "m"(b));
  }
  const bool unordered = pf;
  const bool equal = zf && !unordered, less = cf && !unordered, greater = !zf && !cf;
  switch (op) {
    case Operation::kEqual: return equal;
    case Operation::kNotEqual: return !equal;
    case Operation::kLess: return less;
    case Operation::kLessEqual: return less || equal;
    case Operation::kGreater: return greater;
    default: return greater || equal;
  }
}

}  // namespace x87_reference

inline Outcome X87(Operation op, Ext80Bits a, Ext80Bits b) {
  using namespace x87_reference;
  const Memory80 x = ToMemory(a), y = ToMemory(b);
  Memory80 r{};
  Outcome o;
  // st(0) = a, st(1) = b; "fsub %st(1), %st" is st(0) = st(0) - st(1) in this syntax.
#define VELKARO_X87_BINARY(instruction)                       \
  asm volatile("fnclex\n\tfldt %2\n\tfldt %1\n\t" instruction \
               " %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)"   \
               : "=m"(r)                                      \
               : "m"(x), "m"(y))
  switch (op) {
    case Operation::kAdd: VELKARO_X87_BINARY("fadd"); break;
    case Operation::kSubtract: VELKARO_X87_BINARY("fsub"); break;
    case Operation::kMultiply: VELKARO_X87_BINARY("fmul"); break;
    case Operation::kDivide: VELKARO_X87_BINARY("fdiv"); break;
    case Operation::kSquareRoot:
      asm volatile("fnclex\n\tfldt %1\n\tfsqrt\n\tfstpt %0" : "=m"(r) : "m"(x));
      break;
    case Operation::kTrunc: {
      const Chopping chopping;
      asm volatile("fnclex\n\tfldt %1\n\tfrndint\n\tfstpt %0" : "=m"(r) : "m"(x));
      break;
    }
    case Operation::kToInt32: {
      std::uint32_t n;
      {
        const Chopping chopping;
        asm volatile("fnclex\n\tfldt %1\n\tfistpl %0" : "=m"(n) : "m"(x));
      }
      o.Flags = Status();
      o.Bits = {0, n};
      return o;
    }
    case Operation::kNegate:
      asm volatile("fnclex\n\tfldt %1\n\tfchs\n\tfstpt %0" : "=m"(r) : "m"(x));
      break;
    case Operation::kAbs:
      asm volatile("fnclex\n\tfldt %1\n\tfabs\n\tfstpt %0" : "=m"(r) : "m"(x));
      break;
    default: {
      const bool holds = Compare(op, x, y);
      o.Flags = Status();
      o.Bits = {0, holds};
      return o;
    }
  }
#undef VELKARO_X87_BINARY
  o.Flags = Status();
  o.Bits = FromMemory(r);
  return o;
}

inline Outcome X87FromInt64(std::int64_t v) {
  x87_reference::Memory80 r{};
  asm volatile("fnclex\n\tfildq %1\n\tfstpt %0" : "=m"(r) : "m"(v));
  return {x87_reference::FromMemory(r), x87_reference::Status()};
}

#else
#define VELKARO_HAS_X87_REFERENCE 0
#endif

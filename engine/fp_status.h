// Floating-point faults are found by reading the status flags after each step that can raise
// one; the arithmetic itself runs with every fault masked, so no trap state leaks into the host.
#pragma once

#include <cfenv>

#include "evaluate.h"

[[noreturn]] void ThrowFloatingPointFault(int raisedFlags);

inline void ClearFloatingPointStatus() { std::feclearexcept(FE_ALL_EXCEPT); }

// Returns value unless the step that produced it raised invalid operation, division by zero or
// overflow. The empty asm makes the value exist before the flags are read, so the compiler
// cannot move the computation past the test.
inline Ext80 Checked(Ext80 value) {
  asm volatile("" : : "m"(value) : "memory");
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (raised != 0) ThrowFloatingPointFault(raised);
  return value;
}

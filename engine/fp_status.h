// Floating-point faults are found by reading the status flags after each step that can raise
// one; the arithmetic itself runs with every fault masked, so no trap state leaks into the host.
#pragma once

#include <cfenv>
#include <cstdint>

#include "evaluate.h"

[[noreturn]] void ThrowFloatingPointFault(int raisedFlags);

inline void ClearFloatingPointStatus() { std::feclearexcept(FE_ALL_EXCEPT); }

// Returns value unless the step that produced it raised invalid operation, division by zero or
// overflow. Every engine step computes on the x87 unit (the C library's long double functions
// too), so its status word holds the flags; its exception bits are those of <cfenv>. The
// value is an input of the read, so the compiler cannot move the computation past the test.
inline Ext80 Checked(Ext80 value) {
  std::uint16_t status;
  asm volatile("fnstsw %%ax" : "=a"(status) : "m"(value));
  if (status & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) ThrowFloatingPointFault(status);
  return value;
}

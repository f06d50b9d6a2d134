// The engine's floating point: the unit set up once by the host, faults found by reading the
// status flags after each step that can raise one, and the one exception that leaves the engine.
// The arithmetic runs with every fault masked, so no trap state leaks into the host.
#pragma once

#include <cfenv>
#include <cstdint>
#include <exception>

#include "ext80.h"

// A floating-point fault that no rule tests for beforehand ends the evaluation as this
// exception; Evaluate does not catch it. Spelt like std::exception's what(): kind().
class FloatingPointFault : public std::exception {
 public:
  enum Kind { kOverflow, kZeroDivide, kInvalid };
  explicit FloatingPointFault(Kind kind) : FaultKind(kind) {}
  Kind kind() const { return FaultKind; }
  const char* what() const noexcept override;

 private:
  Kind FaultKind;
};

// Sets the processor's floating-point unit as the engine expects it; a host calls it at start.
void SetUpFloatingPointUnit();

[[noreturn]] void ThrowFloatingPointFault(int raisedFlags);

// Clears the x87 exception flags, the only ones Checked reads: an earlier fault of the host or
// of the last call must not be taken for one of this call.
inline void ClearFloatingPointStatus() { asm volatile("fnclex"); }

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

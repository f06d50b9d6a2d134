// The engine's floating point: the unit set up once by the host, faults found by reading the
// status flags after each step that can raise one, and the one exception that leaves the engine.
// The arithmetic runs with every fault masked, so no trap state leaks into the host.
#pragma once

#include <cstdint>
#include <exception>

#include "engine/number/ext80.h"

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

// Sets the floating point up as the engine expects it; a host calls it at start.
void SetUpFloatingPointUnit();

// raisedFlags: FaultFlag bits, of which at least one of the three faults.
[[noreturn]] void ThrowFloatingPointFault(unsigned raisedFlags);

inline constexpr unsigned kFaultsThatEnd = kFaultInvalid | kFaultZeroDivide | kFaultOverflow;

// Raises FaultFlag bits as the arithmetic would: the engine's own functions report their faults
// this way, so that Checked finds them like those of any other step.
void RaiseFaults(unsigned faults);

#if VELKARO_NATIVE_EXT80

// Clears the x87 exception flags, the only ones Checked reads: an earlier fault of the host or
// of the last call must not be taken for one of this call.
inline void ClearFloatingPointStatus() { asm volatile("fnclex"); }

// Returns value unless the step that produced it raised invalid operation, division by zero or
// overflow. Every engine step computes on the x87 unit, so its status word holds the flags, at
// the places FaultFlag names. The value is an input of the read, so the compiler cannot move
// the computation past the test.
inline Ext80 Checked(Ext80 value) {
  std::uint16_t status;
  asm volatile("fnstsw %%ax" : "=a"(status) : "m"(value));
  if (status & kFaultsThatEnd) ThrowFloatingPointFault(status);
  return value;
}

// The faults raised since the flags were cleared, of the three that end an evaluation. Every
// step stored so far has been computed by then (the memory clobber keeps the steps before it).
inline unsigned RaisedFaults() {
  std::uint16_t status;
  asm volatile("fnstsw %%ax" : "=a"(status) : : "memory");
  return status & kFaultsThatEnd;
}

#else

// The portable arithmetic keeps its flags per thread; clearing them starts a call afresh.
inline void ClearFloatingPointStatus() { portable_ext80::tRaisedFaults = 0; }

// Returns value unless a step since the flags were cleared raised invalid operation, division
// by zero or overflow: the value was computed, and its flags raised, before the call.
inline Ext80 Checked(Ext80 value) {
  if (portable_ext80::tRaisedFaults & kFaultsThatEnd) [[unlikely]]
    ThrowFloatingPointFault(portable_ext80::tRaisedFaults);
  return value;
}

// The faults raised since the flags were cleared, of the three that end an evaluation.
inline unsigned RaisedFaults() { return portable_ext80::tRaisedFaults & kFaultsThatEnd; }

#endif

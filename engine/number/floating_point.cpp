// Setting up the floating point, raising fault flags, and turning raised flags into the
// engine's one exception.
#include "engine/number/floating_point.h"

const char* FloatingPointFault::what() const noexcept {
  switch (FaultKind) {
    case kOverflow: return "floating-point overflow";
    case kZeroDivide: return "floating-point division by zero";
    case kInvalid: break;
  }
  return "invalid floating-point operation";
}

void ThrowFloatingPointFault(unsigned raisedFlags) {
  // Invalid first: an invalid operation may raise other flags on the way.
  if (raisedFlags & kFaultInvalid) throw FloatingPointFault(FloatingPointFault::kInvalid);
  if (raisedFlags & kFaultZeroDivide) throw FloatingPointFault(FloatingPointFault::kZeroDivide);
  throw FloatingPointFault(FloatingPointFault::kOverflow);
}

#if VELKARO_NATIVE_EXT80

#include <cfenv>

void SetUpFloatingPointUnit() {
  // 64-bit significand, rounding to nearest, every fault masked: faults are read from the flags.
  const std::uint16_t kControlWord = 0x037F;
  asm volatile("fldcw %0" : : "m"(kControlWord));
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Each flag is raised by an x87 operation that raises it and, at most, inexact besides; flags
// already raised (inexact, mostly) cost nothing.
void RaiseFaults(unsigned faults) {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  faults &= ~static_cast<unsigned>(status);
  if (faults == 0) return;
  static const double kZero = 0, kThree = 3;
  static const Ext80 kLargest = MakeExt80(0x7FFE, 0xFFFFFFFFFFFFFFFF);
  static const Ext80 kSmallest = MakeExt80(0x0001, 0x8000000000000000);
  if (faults & kFaultInvalid) asm volatile("fldz\n\tfdivl %0\n\tfstp %%st(0)" : : "m"(kZero));
  if (faults & kFaultZeroDivide) asm volatile("fld1\n\tfdivl %0\n\tfstp %%st(0)" : : "m"(kZero));
  if (faults & kFaultOverflow)
    asm volatile("fldt %0\n\tfmul %%st(0), %%st\n\tfstp %%st(0)" : : "m"(kLargest));
  if (faults & kFaultUnderflow)
    asm volatile("fldt %0\n\tfmul %%st(0), %%st\n\tfstp %%st(0)" : : "m"(kSmallest));
  if (faults & kFaultInexact) asm volatile("fld1\n\tfdivl %0\n\tfstp %%st(0)" : : "m"(kThree));
}

#else

void SetUpFloatingPointUnit() { ClearFloatingPointStatus(); }

void RaiseFaults(unsigned faults) { portable_ext80::Raise(faults); }

#endif

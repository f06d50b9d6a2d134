// Setting up the floating-point unit and turning raised flags into the engine's one exception.
#include "floating_point.h"

const char* FloatingPointFault::what() const noexcept {
  switch (FaultKind) {
    case kOverflow: return "floating-point overflow";
    case kZeroDivide: return "floating-point division by zero";
    case kInvalid: break;
  }
  return "invalid floating-point operation";
}

void ThrowFloatingPointFault(int raisedFlags) {
  // Invalid first: an invalid operation may raise other flags on the way.
  if (raisedFlags & FE_INVALID) throw FloatingPointFault(FloatingPointFault::kInvalid);
  if (raisedFlags & FE_DIVBYZERO) throw FloatingPointFault(FloatingPointFault::kZeroDivide);
  throw FloatingPointFault(FloatingPointFault::kOverflow);
}

void SetUpFloatingPointUnit() {
  // 64-bit significand, rounding to nearest, every fault masked: faults are read from the flags.
  const std::uint16_t controlWord = 0x037F;
  asm volatile("fldcw %0" : : "m"(controlWord));
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

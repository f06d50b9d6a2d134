// INTERIM, to be replaced by the engine's correctly rounded functions: the x87 C library's.
// e^x, ln x, sine, cosine and arc tangent with today's values and faults while the integer
// versions are written; x86-64 only, so that any other build needing them fails to link.
#include <bit>
#include <cmath>
#include <cstdint>

#include "elementary.h"
#include "ext80.h"

namespace {

struct X87Fields {
  std::uint64_t Significand;
  std::uint16_t SignExponent;
  std::uint16_t Padding[3];
};

long double ToLongDouble(Ext80Bits x) {
  return std::bit_cast<long double>(X87Fields{x.Significand, x.SignExponent, {0, 0, 0}});
}

// The function applied on the x87 unit, with the fault flags it raised. A fault raised before
// and not yet checked (an unordered comparison's invalid operation) must survive the call, as
// it did when the engine called the C library itself; in a portable build those live elsewhere.
template <typename Function>
RoundedResult OnX87(Ext80Bits x, Function function) {
  std::uint16_t before;
  asm volatile("fnstsw %0\n\tfnclex" : "=m"(before));
  const long double result = function(ToLongDouble(x));
  std::uint16_t after;
  asm volatile("fnstsw %%ax" : "=a"(after) : "m"(result));
  const auto fields = std::bit_cast<X87Fields>(result);
  unsigned faults =
      after & (kFaultInvalid | kFaultZeroDivide | kFaultOverflow | kFaultUnderflow | kFaultInexact);
#if VELKARO_NATIVE_EXT80
  faults |= before & (kFaultInvalid | kFaultZeroDivide | kFaultOverflow);
#else
  (void)before;
#endif
  return {{fields.SignExponent, fields.Significand}, faults};
}

}  // namespace

RoundedResult ExpBits(Ext80Bits x) {
  return OnX87(x, [](long double v) { return std::exp(v); });
}
RoundedResult LnBits(Ext80Bits x) {
  return OnX87(x, [](long double v) { return std::log(v); });
}
RoundedResult SinBits(Ext80Bits x) {
  return OnX87(x, [](long double v) { return std::sin(v); });
}
RoundedResult CosBits(Ext80Bits x) {
  return OnX87(x, [](long double v) { return std::cos(v); });
}
RoundedResult ArcTanBits(Ext80Bits x) {
  return OnX87(x, [](long double v) { return std::atan(v); });
}

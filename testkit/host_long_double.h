// Engine values as the host's long double, for tests whose expected values come from the C
// library: the same number on x86-64 whichever back end the engine computes with.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/number/ext80.h"

inline long double AsLongDouble(Ext80 x) {
#if VELKARO_NATIVE_EXT80
  return x;
#else
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    struct Fields {
      std::uint64_t Significand;
      std::uint16_t SignExponent;
      std::uint16_t Padding[3];
    };
    return std::bit_cast<long double>(Fields{SignificandOf(x), SignExponentOf(x), {0, 0, 0}});
  } else {
    // Elsewhere by its value, which the host's format may round.
    const int biased = BiasedExponentOf(x);
    const long double sign = SignBitOf(x) ? -1.0L : 1.0L;
    if (biased == 0x7FFF) {
      // A not-a-number keeps its sign, which the C library prints ("-nan").
      return (SignificandOf(x) << 1) == 0
                 ? sign * std::numeric_limits<long double>::infinity()
                 : std::copysign(std::numeric_limits<long double>::quiet_NaN(), sign);
    }
    return sign * std::ldexp(static_cast<long double>(SignificandOf(x)),
                             (biased == 0 ? 1 : biased) - 16383 - 63);
  }
#endif
}

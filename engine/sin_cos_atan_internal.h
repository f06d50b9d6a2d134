// The sine, cosine and arc tangent's two precisions, open to the tests: a fast attempt in 128-bit
// fixed point that proves its own rounding, and the 384-bit fallback taken when it cannot.
#pragma once

#include <cstdint>

#include "elementary.h"

enum class TrigPath {
  kAdaptive,  // the fast attempt first, the slow one only when the rounding is not proven
  kSlowOnly,  // straight to the slow precision, so that the tests reach it on any argument
};

RoundedResult SinBitsVia(Ext80Bits x, TrigPath path);
RoundedResult CosBitsVia(Ext80Bits x, TrigPath path);
RoundedResult ArcTanBitsVia(Ext80Bits x, TrigPath path);

// How often this thread's evaluations fell back to the slow precision.
std::uint64_t TrigSlowPathCount();

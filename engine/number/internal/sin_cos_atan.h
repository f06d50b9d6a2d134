// What the tests of the sine, cosine and arc tangent reach beyond the public functions: the
// careful path on its own, in 384-bit fixed point (the fast attempt in 128 bits proves its
// rounding for nearly every argument, so the careful one is rarely reached by chance) and how
// often it ran.
#pragma once

#include <cstdint>

#include "engine/number/elementary.h"

namespace sin_cos_atan_internal {

RoundedResult SinBitsCareful(Ext80Bits x);
RoundedResult CosBitsCareful(Ext80Bits x);
RoundedResult ArcTanBitsCareful(Ext80Bits x);

// How many times this thread took the careful path, forced or not.
std::uint64_t CarefulPathRuns();

}  // namespace sin_cos_atan_internal

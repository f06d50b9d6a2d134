// What the tests of e^x and ln x reach beyond the public functions: the accurate path on its
// own (the fast path settles nearly every argument, so it is rarely reached by chance) and
// how often it ran.
#pragma once

#include <cstdint>

#include "elementary.h"

namespace exp_ln_internal {

RoundedResult ExpBitsAccurate(Ext80Bits x);
RoundedResult LnBitsAccurate(Ext80Bits x);

// How many times this thread took the accurate path, forced or not.
std::uint64_t AccuratePathRuns();

}  // namespace exp_ln_internal

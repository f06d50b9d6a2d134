// What the tests of e^x and ln x reach beyond the public functions: the careful path on its own
// (the fast attempt proves its rounding for nearly every argument, so the careful one is rarely
// reached by chance) and how often it ran.
#pragma once

#include <cstdint>

#include "engine/number/elementary.h"

namespace exp_ln_internal {

RoundedResult ExpBitsCareful(Ext80Bits x);
RoundedResult LnBitsCareful(Ext80Bits x);

// How many times this thread took the careful path, forced or not.
std::uint64_t CarefulPathRuns();

}  // namespace exp_ln_internal

// Sine and cosine as the engine uses them: from 2^63 on, where the processor's own
// instructions give up, they give 0 (so TAN of such an argument reports a zero cosine).
#pragma once

#include <cmath>

#include "ext80.h"

inline constexpr Ext80 kTwoTo63 = 9223372036854775808.0L;

inline Ext80 Sine(Ext80 x) { return std::fabs(x) >= kTwoTo63 ? 0 : std::sin(x); }
inline Ext80 Cosine(Ext80 x) { return std::fabs(x) >= kTwoTo63 ? 0 : std::cos(x); }

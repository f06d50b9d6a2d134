// Sine and cosine as the engine uses them: from 2^63 on, where the processor's own
// instructions give up, they give 0 (so TAN of such an argument reports a zero cosine).
#pragma once

#include "engine/number/elementary_adapters.h"
#include "engine/number/ext80.h"

inline constexpr Ext80 kTwoTo63 = MakeExt80(0x403E, 0x8000000000000000);  // 9223372036854775808

inline Ext80 Sine(Ext80 x) { return Abs(x) >= kTwoTo63 ? 0 : Sin(x); }
inline Ext80 Cosine(Ext80 x) { return Abs(x) >= kTwoTo63 ? 0 : Cos(x); }

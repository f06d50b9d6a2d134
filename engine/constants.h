// The engine's constants, fixed by their bit patterns (sign-and-exponent word, significand):
// pi/180, pi/2, pi and the square roots of 2 and 3, each the nearest Ext80.
#pragma once

#include "ext80.h"

inline constexpr Ext80 DegToRad = MakeExt80(0x3FF9, 0x8EFA351294E9C8AE);
inline constexpr Ext80 HalfPi = MakeExt80(0x3FFF, 0xC90FDAA22168C235);
inline constexpr Ext80 kPi = MakeExt80(0x4000, 0xC90FDAA22168C235);
// What the processor's extended square root gives for 2 and 3 (a test holds them to it).
inline constexpr Ext80 Sqrt2 = MakeExt80(0x3FFF, 0xB504F333F9DE6484);
inline constexpr Ext80 kSqrt3 = MakeExt80(0x3FFF, 0xDDB3D742C265539E);

static_assert(DegToRad > 0.0174532925199432957L && DegToRad < 0.0174532925199432958L);
static_assert(HalfPi * 2 == kPi);
static_assert(Sqrt2 > 1.41421356237309504L && Sqrt2 < 1.41421356237309505L);
static_assert(kSqrt3 > 1.73205080756887729L && kSqrt3 < 1.73205080756887730L);

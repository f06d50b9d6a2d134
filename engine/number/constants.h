// The engine's constants, fixed by their bit patterns (sign-and-exponent word, significand):
// pi/180, pi/2, pi and the square roots of 2 and 3, each the nearest Ext80. Named as the
// engine's state names its constants (DegToRad, HalfPi, Sqrt2), all alike.
#pragma once

#include "engine/number/ext80.h"

inline constexpr Ext80 DegToRad = MakeExt80(0x3FF9, 0x8EFA351294E9C8AE);
inline constexpr Ext80 HalfPi = MakeExt80(0x3FFF, 0xC90FDAA22168C235);
inline constexpr Ext80 Pi = MakeExt80(0x4000, 0xC90FDAA22168C235);
// What the processor's extended square root gives for 2 and 3 (a test holds them to it).
inline constexpr Ext80 Sqrt2 = MakeExt80(0x3FFF, 0xB504F333F9DE6484);
inline constexpr Ext80 Sqrt3 = MakeExt80(0x3FFF, 0xDDB3D742C265539E);

// Each lies between the nearest Ext80s to decimal bounds of its value, and pi is twice pi/2.
// clang-format off
static_assert(SignificandOf(DegToRad) > 0x8EFA351294E9C885 &&  // 0.0174532925199432957
              SignificandOf(DegToRad) < 0x8EFA351294E9C8C0);   // 0.0174532925199432958
static_assert(SignificandOf(Sqrt2)    > 0xB504F333F9DE6433 &&  // 1.41421356237309504
              SignificandOf(Sqrt2)    < 0xB504F333F9DE648F);   // 1.41421356237309505
static_assert(SignificandOf(Sqrt3)    > 0xDDB3D742C265537D &&  // 1.73205080756887729
              SignificandOf(Sqrt3)    < 0xDDB3D742C26553D9);   // 1.73205080756887730
static_assert(SignificandOf(Pi) == SignificandOf(HalfPi) &&
              SignExponentOf(Pi) == SignExponentOf(HalfPi) + 1);
// clang-format on

// Bit patterns the elementary functions' tests share: the special values and odd encodings
// every function must take, named once.
#pragma once

#include "engine/number/ext80_bits.h"

namespace ext80_patterns {

// clang-format off
inline constexpr Ext80Bits kOne            {0x3FFF, kExt80IntegerBit};
inline constexpr Ext80Bits kPlusInf        {0x7FFF, kExt80IntegerBit};
inline constexpr Ext80Bits kMinusInf       {0xFFFF, kExt80IntegerBit};
inline constexpr Ext80Bits kQuietNaN       {0x7FFF, 0xC000000000000123};
inline constexpr Ext80Bits kSignallingNaN  {0xFFFF, 0x8000000000000123};
inline constexpr Ext80Bits kQuietedNaN     {0xFFFF, 0xC000000000000123};  // kSignallingNaN made quiet
inline constexpr Ext80Bits kPseudoInfinity {0x7FFF, 0x0000000000000000};
inline constexpr Ext80Bits kUnnormal       {0x4000, 0x4000000000000000};
// clang-format on

}  // namespace ext80_patterns

// The angle mode a host sets, and the one place it becomes the factor the rules turn angles to
// and from radians with.
#pragma once

#include <cstdint>

#include "engine/number/constants.h"
#include "engine/number/ext80.h"

enum class AngleMode : std::uint8_t { kDegrees, kRadians };

// DegToRad in degree mode, 1 in radian mode.
constexpr Ext80 AngleFactorFor(AngleMode mode) {
  return mode == AngleMode::kDegrees ? DegToRad : Ext80{1};
}

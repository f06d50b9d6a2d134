// The engine's elementary functions on bit fields: e^x, ln x, sine, cosine and arc tangent,
// each correctly rounded to nearest-even in the 64-bit significand, computed with integers
// only so that every back end and every processor gives the same bits.
#pragma once

#include "engine/number/ext80_bits.h"

struct RoundedResult {
  Ext80Bits Value;
  unsigned Faults = 0;  // FaultFlag bits the x87 unit would raise for this result
};

// Every function takes any 80-bit pattern:
// - an unsupported encoding (exponent not zero, integer bit clear) is an invalid operation
//   giving kExt80Indefinite; a pseudo-denormal (exponent zero, integer bit set) is a number;
// - a not-a-number gives itself made quiet, invalid only when it was signalling.
RoundedResult ExpBits(Ext80Bits x);     // +inf -> +inf, -inf -> +0; overflow gives +inf
RoundedResult LnBits(Ext80Bits x);      // +-0 -> -inf (zero divide); x < 0 -> indefinite
RoundedResult SinBits(Ext80Bits x);     // +-inf -> indefinite; |x| >= 2^63 -> +0, no fault
RoundedResult CosBits(Ext80Bits x);     // as SinBits
RoundedResult ArcTanBits(Ext80Bits x);  // +-inf -> +-pi/2 rounded

// The engine's elementary functions over Ext80: each computes on the bit fields, raises the
// faults it reports on the back end, where Checked finds them, and gives the value back.
#pragma once

#include "engine/number/elementary.h"
#include "engine/number/ext80.h"
#include "engine/number/floating_point.h"

inline Ext80 FromRounded(const RoundedResult& result) {
  if (result.Faults != 0) RaiseFaults(result.Faults);
  return FromBits(result.Value);
}

inline Ext80 Exp(Ext80 x) { return FromRounded(ExpBits(BitsOf(x))); }
inline Ext80 Ln(Ext80 x) { return FromRounded(LnBits(BitsOf(x))); }
inline Ext80 Sin(Ext80 x) { return FromRounded(SinBits(BitsOf(x))); }
inline Ext80 Cos(Ext80 x) { return FromRounded(CosBits(BitsOf(x))); }
inline Ext80 ArcTan(Ext80 x) { return FromRounded(ArcTanBits(BitsOf(x))); }

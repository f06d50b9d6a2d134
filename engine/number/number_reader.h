// Decimal literals to Ext80, read in the same pass that finds where they end: correctly
// rounded, and independent of the process locale.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/number/ext80.h"

// A literal at the front of a text: digits with at most one decimal separator ("." or ","),
// then optionally "E", an optional sign and one to five digits.
struct Literal {
  std::size_t Length = 0;  // the characters it takes
  bool HasSeparator = false;
  bool HasExponent = false;
  bool Converted = true;  // false when "E" has no digit after it; Value is then 0
  Ext80Slot Value = {};   // the nearest Ext80 (ties to even); infinity beyond the range; 0 at first
};

Literal ScanLiteral(std::string_view text);

// The whole text as one literal, as ScanLiteral reads it.
Ext80 ReadDecimal(std::string_view text);

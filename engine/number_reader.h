// Decimal literals to Ext80, correctly rounded and independent of the process locale.
#pragma once

#include <string_view>

#include "ext80.h"

// text: digits, at most one ".", then optionally "E", a sign and one to five digits.
// Gives the nearest Ext80 (ties to even); a value beyond the range gives infinity.
Ext80 ReadDecimal(std::string_view text);

// Loads what the slow path needs, so that no conversion allocates later.
void PrepareNumberReader();

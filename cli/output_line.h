// What velkaro2-cli prints for one input: the result line made safe for a terminal, or one
// JSON object whose keys are the same, in the same order, for every kind of input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/evaluate.h"

// One input and what became of it; every text is UTF-8.
struct LineReport {
  std::string input;
  std::optional<EvalStatus> status;  // none when not evaluated or after a floating-point fault
  std::optional<Ext80> value;        // given with the status
  std::string error;                 // the error text
  std::string rest;                  // the text after ";" (the whole input after a fault)
  std::string text;                  // the result line
  std::optional<FloatingPointFault::Kind> fault;
  std::optional<int> cellsMissing;   // with a table of cells lent: the lookups that found none
};

// {"input":…,"status":…,"value":…,"bits":…,"error":…,"rest":…,"text":…[,"fault":…]
// [,"cells_missing":…]}: valid
// UTF-8 whatever the texts hold (broken bytes become U+FFFD) with every control escaped.
std::string JsonLine(const LineReport& report);

// The text with every control character, and every byte that is not UTF-8, shown as "?", so
// that nothing an input carries can move or reprogram the user's terminal.
std::string TerminalText(std::string_view text);

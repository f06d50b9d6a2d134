// What velkaro2-cli prints for one input: the result line made safe for a terminal, or one
// JSON object whose keys are the same, in the same order, for every kind of input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/evaluate.h"

// One input and what became of it; every text is UTF-8.
struct LineReport {
  std::string Input;
  std::optional<EvalStatus> Status;  // none when not evaluated or after a floating-point fault
  std::optional<Ext80> Value;        // given with the status
  std::string Error;                 // the error text
  std::string Rest;                  // the text after ";" (the whole input after a fault)
  std::string Text;                  // the result line
  std::optional<FloatingPointFault::Kind> Fault;
  std::optional<int> CellsMissing;   // with a table of cells lent: the lookups that found none
};

// {"input":…,"status":…,"value":…,"bits":…,"error":…,"rest":…,"text":…[,"fault":…]
// [,"cells_missing":…]}: valid
// UTF-8 whatever the texts hold (broken bytes become U+FFFD) with every control escaped.
std::string JsonLine(const LineReport& report);

// The text with every control character, and every byte that is not UTF-8, shown as "?", so
// that nothing an input carries can move or reprogram the user's terminal.
std::string TerminalText(std::string_view text);
// The same into out (its text replaced), whose memory a caller printing line after line keeps.
void TerminalText(std::string_view text, std::string& out);

// One input line through the session to what velkaro2-cli prints for it, in buffers kept from
// line to line: once they have grown to the longest line, a line allocates nothing in the
// plain output (the JSON object is built anew for each line).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/line_reader.h"
#include "cli/output_line.h"
#include "session/session.h"

class LineResult {
 public:
  // Evaluates the line (a blank one is not evaluated) and makes its output line: the JSON
  // object with json, else the result line made safe for a terminal. False when it gave no
  // value (a blank line gives no verdict: true).
  bool Enter(Session& calc, const InputLine& line, bool json);

  const std::string& Printed() const { return Output; }
  // With a table of cells lent and no fault: the lookups that found no cell or an empty one.
  std::optional<int> CellsMissing() const { return Report.CellsMissing; }
  // The text the engine read (Windows-1252); empty when the line was not evaluated.
  std::string_view Evaluated() const { return Outcome.Trimmed; }

 private:
  EnterOutcome Outcome;
  LineReport Report;
  std::string Output;
};

// What one input line gives: the session's outcome turned into the printed line.
#include "cli/line_result.h"

#include "display/entry_limits.h"
#include "text/cp1252.h"
#include "text/utf8.h"

namespace {

constexpr const char* kTooLongError = "input longer than 250 characters";
static_assert(kEntryLineLength == 250, "the message names the entry line's length");
constexpr const char* kEmptyError = "input is empty";

}  // namespace

bool LineResult::Enter(Session& calc, const InputLine& line, bool json) {
  LineReport& report = Report;
  // Cleared, not made anew: the strings keep their memory.
  report.Input.clear();
  report.Status.reset();
  report.Value.reset();
  report.Error.clear();
  report.Rest.clear();
  report.Text.clear();
  report.Fault.reset();
  report.CellsMissing.reset();
  bool failed = false;
  if (line.TooLong) {
    Outcome.Trimmed.clear();
    report.Input = FirstUtf8Characters(line.Text, kEntryLineLength);
    report.Error = kTooLongError;
    report.Text = FailureText(std::string(" ") + kTooLongError);
    failed = true;
  } else if (line.Entry.empty()) {
    // Nothing to evaluate: an empty result line, and no verdict on the exit status.
    Outcome.Trimmed.clear();
    report.Error = kEmptyError;
  } else {
    calc.Enter(line.Entry, Outcome);
    const EnterOutcome& outcome = Outcome;
    // The input, the error text and the rest appear only in the JSON object.
    if (json) {
      report.Input = line.Text;
      report.Error = Cp1252ToUtf8(outcome.ErrorText);
    }
    if (calc.Evaluator().CellGrid() != nullptr && !outcome.Fault)
      report.CellsMissing = outcome.CellsMissing;
    if (outcome.Fault) {
      report.Fault = outcome.Fault;
      if (json) report.Rest = Cp1252ToUtf8(line.Entry);
      report.Text = FaultMessage(*outcome.Fault);
    } else {
      report.Status = outcome.Status;
      report.Value = outcome.Value;
      if (json) report.Rest = Cp1252ToUtf8(outcome.Rest);
      report.Text = outcome.ResultText;
    }
    failed = outcome.Colour != ResultColour::kBlack;
  }
  if (json) {
    Output = JsonLine(report);
  } else {
    TerminalText(report.Text, Output);
  }
  return !failed;
}

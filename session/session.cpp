// The road of one Enter, from the entry line's text to the result line's text and colour.
#include "session/session.h"

#include "display/entry_limits.h"
#include "text/cp1252.h"

// One entry text passes through a fixed sequence: clear the outcome, trim, evaluate, sort by
// status, format, record. An empty text, a fault or a failure returns early, so only a success
// reaches the steps that rewrite the session's digits and display item, store the last result and
// extend the history. The two error-text functions chain: the cell message, with its leading
// blank, is fed to FailureText. A fault leaves only its kind in the outcome; its message comes
// from FaultMessage.
std::string FaultMessage(FloatingPointFault::Kind kind) {
  switch (kind) {
    case FloatingPointFault::kOverflow: return "Überlauf bei Fließkommaoperation.";
    case FloatingPointFault::kZeroDivide: return "Fließkommadivision durch Null.";
    case FloatingPointFault::kInvalid: break;
  }
  return "Fehler bei Fließkommaoperation.";
}

std::string FailureText(std::string_view errorText) {
  if (errorText.empty()) return "=== Error ===";
  Text255 text("Err");
  text.Append(errorText);  // the error text begins with a blank: "Err parentheses"
  return Cp1252ToUtf8(text.view());
}

std::string MissingCellsError(int cellsMissing) {
  // Enter gets here with 0 only when no lookup failed but the engine cleared cellsReady. A count
  // of 1 gives "Err 1 cell missing or empty" after FailureText.
  if (cellsMissing == 0) return " cells not ready";
  std::string text(1, ' ');
  text += std::to_string(cellsMissing);
  text += cellsMissing == 1 ? " cell missing or empty" : " cells missing or empty";
  return text;
}

Session::Session(const NumberSettings& settings, HistoryUse history)
    : Settings(settings), Keeping(history) {}

EnterOutcome Session::Enter(std::string_view entryText) {
  EnterOutcome outcome;
  Enter(entryText, outcome);
  return outcome;
}

void Session::Enter(std::string_view entryText, EnterOutcome& outcome) {
  // The early returns below rely on this reset: a field they skip would otherwise still hold the
  // previous Enter's value.
  outcome.Evaluated = false;
  outcome.Trimmed.clear();
  outcome.Status = 0;
  outcome.Value = 0;
  outcome.Rest.clear();
  outcome.ErrorText.clear();
  outcome.CellsMissing = 0;
  outcome.Fault.reset();
  outcome.ResultText.clear();
  outcome.Colour = ResultColour::kUnchanged;
  outcome.SelectFirstDisplayItem = false;
  outcome.Added = HistoryAddition{};
  // Cutting comes before trimming, so characters that TrimText removes still use up the limit.
  Text255 expression(entryText.substr(0, kEntryReadLength));
  TrimText(expression);
  if (expression.empty()) return;
  outcome.Evaluated = true;
  // Copied before evaluation, because Evaluate works on expression itself and what remains there
  // afterwards becomes Rest.
  outcome.Trimmed.assign(expression.view());

  EvalStatus status = 0;
  bool cellsReady = true;
  // Only the growth of this counter matters: 7 before and 9 after means 2 cells missing.
  const std::int32_t emptyBefore = ExprEngine.EmptyCellCount();
  try {
    outcome.Value = ExprEngine.Evaluate(expression.Ref(), status, cellsReady);
  } catch (const FloatingPointFault& fault) {
    outcome.Fault = fault.kind();
    outcome.ErrorText.assign(ExprEngine.ErrorText().view());
    return;
  }
  outcome.Status = status;
  outcome.Rest.assign(expression.view());

  // Without a grid, status 2 falls through to the general failure below.
  const bool cellsLent = ExprEngine.CellGrid() != nullptr && status == 2;
  if (cellsLent) outcome.CellsMissing = static_cast<int>(ExprEngine.EmptyCellCount() - emptyBefore);
  if (cellsLent && (outcome.CellsMissing != 0 || !cellsReady)) {
    outcome.ErrorText = MissingCellsError(outcome.CellsMissing);
    outcome.ResultText = FailureText(outcome.ErrorText);
    outcome.Colour = ResultColour::kRed;
    return;
  }
  if (status != 1 && !cellsLent) {
    outcome.ErrorText.assign(ExprEngine.ErrorText().view());
    outcome.ResultText = FailureText(outcome.ErrorText);
    outcome.Colour = ResultColour::kRed;
    return;
  }
  // Must precede formatting, which reads the layout and digit counts from Fields.
  const ResDigitsOutcome digits = ResDigits(DisplayItem, Digits, Fields);
  Digits = digits.DigitsText;
  if (digits.SelectFirstItem) {
    DisplayItem = DisplayLayout::kGeneral;
    outcome.SelectFirstDisplayItem = true;
  }
  FormatValueText(outcome.ResultText, outcome.Value, Fields.DisplayMode, Fields.FormatPrecision,
                  Fields.FormatDigits, Settings);
  if (SwapCommas) SwapCommasAndDots(outcome.ResultText);
  outcome.Colour = ResultColour::kBlack;
  // The engine keeps the full value, not the rounded or comma-swapped text.
  ExprEngine.SetLastResult(outcome.Value);
  if (Keeping == HistoryUse::kKept) outcome.Added = AddToHistory(Items, outcome.Trimmed);
}

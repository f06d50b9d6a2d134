// The road of one Enter, from the entry line's text to the result line's text and colour.
#include "enter.h"

#include "entry_limits.h"
#include "cp1252.h"

namespace {

// Each character is tested once and changed at most once, so a comma turned into a dot is not
// turned back: "1.234,5" becomes "1,234.5".
void SwapCommasAndDots(std::string& text) {
  for (char& c : text) {
    if (c == ',') c = '.';
    else if (c == '.') c = ',';
  }
}

}  // namespace

// kInvalid leaves the switch and shares the general message after it with a kind not listed here.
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

// The leading blank is needed because FailureText joins this directly to "Err": 2 gives "Err 2
// cells missing or empty". Zero is reached when no lookup failed but the cells were not ready.
std::string MissingCellsError(int cellsMissing) {
  if (cellsMissing == 0) return " cells not ready";
  std::string text(1, ' ');
  text += std::to_string(cellsMissing);
  text += cellsMissing == 1 ? " cell missing or empty" : " cells missing or empty";
  return text;
}

EnterOutcome RunEnter(Engine& engine, std::string_view entryText, DisplayControls& controls,
                      FormatFields& fields, const NumberSettings& settings,
                      HistoryList* history) {
  EnterOutcome outcome;
  // The cut comes before the trim, so leading blanks use up part of the 253 characters.
  Text255 expression(entryText.substr(0, kEntryReadLength));
  TrimText(expression);
  if (expression.empty()) return outcome;
  outcome.Evaluated = true;
  // Copied before Evaluate, which gets the expression by reference; Rest later takes what that
  // call left in it.
  outcome.Trimmed.assign(expression.view());
  EvalStatus status = 0;
  bool cellsReady = true;
  // The engine's count is not reset here, so the difference gives this evaluation's share: 5
  // before and 7 after means 2 missing.
  const std::int32_t emptyBefore = engine.EmptyCellCount();
  try {
    outcome.Value = engine.Evaluate(expression.Ref(), status, cellsReady);
  } catch (const FloatingPointFault& fault) {
    // A fault leaves before the controls, LastResult and the history are touched, with the colour
    // still kUnchanged.
    outcome.Fault = fault.kind();
    return outcome;
  }
  outcome.Status = status;
  outcome.Rest.assign(expression.view());

  const bool cellsLent = engine.CellGrid() != nullptr && status == 2;
  if (cellsLent) outcome.CellsMissing = static_cast<int>(engine.EmptyCellCount() - emptyBefore);
  if (cellsLent && (outcome.CellsMissing != 0 || !cellsReady)) {
    outcome.ErrorText = MissingCellsError(outcome.CellsMissing);
    outcome.ResultText = FailureText(outcome.ErrorText);
    outcome.Colour = ResultColour::kRed;
    return outcome;
  }
  // Status 2 without a grid ends here as a failure; with a grid it has passed the check above and
  // goes on as a success.
  if (status != 1 && !cellsLent) {
    outcome.ErrorText.assign(engine.ErrorText().view());
    outcome.ResultText = FailureText(outcome.ErrorText);
    outcome.Colour = ResultColour::kRed;
    return outcome;
  }
  // Must precede FormatValueText, which reads the same fields.
  const ResDigitsOutcome digits =
      ResDigits(SelectedLayout(controls.SelectedDisplayItem), controls.DigitsText, fields);
  controls.DigitsText = digits.DigitsText;
  if (digits.SelectFirstItem) {
    controls.SelectedDisplayItem = 0;
    outcome.SelectFirstDisplayItem = true;
  }
  std::string text = FormatValueText(outcome.Value, fields.DisplayMode, fields.FormatPrecision,
                                     fields.FormatDigits, settings);
  if (controls.SwapCommas) SwapCommasAndDots(text);
  outcome.ResultText = std::move(text);
  outcome.Colour = ResultColour::kBlack;
  engine.SetLastResult(outcome.Value);
  if (history != nullptr) outcome.Added = AddToHistory(*history, outcome.Trimmed);
  return outcome;
}

// The road of one Enter, from the entry line's text to the result line's text and colour.
#include "display/enter.h"

#include "display/entry_limits.h"
#include "text/cp1252.h"

namespace {

void SwapCommasAndDots(std::string& text) {
  for (char& c : text) {
    if (c == ',') c = '.';
    else if (c == '.') c = ',';
  }
}

}  // namespace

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
  if (cellsMissing == 0) return " cells not ready";
  return " " + std::to_string(cellsMissing) + (cellsMissing == 1 ? " cell" : " cells") +
         " missing or empty";
}

EnterOutcome RunEnter(Engine& engine, std::string_view entryText, DisplayControls& controls,
                      FormatFields& fields, const NumberSettings& settings,
                      HistoryList* history) {
  EnterOutcome outcome;
  Text255 expression(entryText.substr(0, kEntryReadLength));
  TrimText(expression);
  if (expression.empty()) return outcome;
  outcome.evaluated = true;
  outcome.trimmed.assign(expression.view());

  Text255 aux;
  EvalStatus status = 0;
  bool cellsReady = true;
  const std::int32_t emptyBefore = engine.EmptyCellCount;
  try {
    outcome.value = engine.Evaluate(expression.Ref(), aux.Ref(), status, cellsReady);
  } catch (const FloatingPointFault& fault) {
    outcome.fault = fault.kind();
    return outcome;
  }
  outcome.status = status;
  outcome.rest.assign(expression.view());

  const bool cellsLent = engine.CellGrid != nullptr && status == 2;
  if (cellsLent) outcome.cellsMissing = static_cast<int>(engine.EmptyCellCount - emptyBefore);
  if (cellsLent && (outcome.cellsMissing != 0 || !cellsReady)) {
    outcome.errorText = MissingCellsError(outcome.cellsMissing);
    outcome.resultText = FailureText(outcome.errorText);
    outcome.colour = ResultColour::kRed;
    return outcome;
  }
  if (status != 1 && !cellsLent) {
    outcome.errorText.assign(engine.ErrorText.view());
    outcome.resultText = FailureText(outcome.errorText);
    outcome.colour = ResultColour::kRed;
    return outcome;
  }
  const ResDigitsOutcome digits = ResDigits(controls.selectedDisplayItem, controls.digitsText, fields);
  controls.digitsText = digits.digitsText;
  if (digits.selectFirstItem) {
    controls.selectedDisplayItem = 0;
    outcome.selectFirstDisplayItem = true;
  }
  std::string text = FormatValueText(outcome.value, fields.DisplayMode, fields.FormatPrecision,
                                     fields.FormatDigits, settings);
  if (controls.swapCommas) SwapCommasAndDots(text);
  outcome.resultText = std::move(text);
  outcome.colour = ResultColour::kBlack;
  engine.LastResult = outcome.value;
  if (history != nullptr) outcome.enteredHistory = AddToHistory(*history, outcome.trimmed);
  return outcome;
}

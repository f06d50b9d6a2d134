// The road of one Enter, shared by the window and the command line so they cannot drift
// apart: trim, evaluate, format, swap commas, and decide what the result line shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "history.h"
#include "number_settings.h"
#include "res_digits.h"
#include "result_display.h"
#include "evaluate.h"

// The display controls as the window reads them after a successful evaluation.
struct DisplayControls {
  int SelectedDisplayItem = 0;  // ResultDisplay's selected item, -1 for none
  std::string DigitsText = "18";  // ResultDigits' text; rewritten after each success
  bool SwapCommas = false;       // CheckBoxKomma1
};

enum class ResultColour { kUnchanged, kBlack, kRed };

struct EnterOutcome {
  bool Evaluated = false;        // false for a text that was empty after trimming
  std::string Trimmed;           // the trimmed text (Windows-1252), kept for the history
  EvalStatus Status = 0;         // valid when evaluated and no fault
  Ext80 Value = 0;               // what Evaluate returned
  std::string Rest;              // ExprText after the call (Windows-1252)
  std::string ErrorText;         // what follows "Err" on a failure (Windows-1252)
  int CellsMissing = 0;          // with cells lent: lookups that found no cell or an empty one
  std::optional<FloatingPointFault::Kind> Fault;
  std::string ResultText;        // UTF-8: what the result line shows (unchanged on a fault)
  ResultColour Colour = ResultColour::kUnchanged;
  bool SelectFirstDisplayItem = false;
  HistoryAddition Added;         // what the trimmed text did to the history
};

// The error box's text for a floating-point fault (UTF-8).
std::string FaultMessage(FloatingPointFault::Kind kind);

// The result line's text for a failed evaluation: "Err" and the error text, or "=== Error ===".
std::string FailureText(std::string_view errorText);

// The error text (Windows-1252, behind a blank like the engine's) when a table of cells is lent
// and some referenced cells were missing, empty or not ready.
std::string MissingCellsError(int cellsMissing);

// Runs one Enter over the entry line's text (Windows-1252), of which the first kEntryReadLength
// characters count. On success it stores LastResult, adds the trimmed text to the history (when
// one is given) and rewrites the digits box text. With a table of cells lent (engine.CellGrid()),
// a value from cell references (status 2) counts as a success when every referenced cell was
// there with a number and ready; without one, a cell reference is always a failure.
EnterOutcome RunEnter(Engine& engine, std::string_view entryText, DisplayControls& controls,
                      FormatFields& fields, const NumberSettings& settings,
                      HistoryList* history);

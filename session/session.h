// One calculator session, shared by the window and the command line so they cannot drift
// apart: the engine, the number settings, the display controls' values and the history, and
// the road of one Enter over them (trim, evaluate, format, swap commas, what the result line
// shows and whether the text enters the history).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/evaluate.h"
#include "history/history.h"
#include "display/number_settings.h"
#include "display/res_digits.h"
#include "display/result_display.h"

enum class ResultColour { kUnchanged, kBlack, kRed };

struct EnterOutcome {
  bool Evaluated = false;        // false for a text that was empty after trimming
  std::string Trimmed;           // the trimmed text (Windows-1252), kept for the history
  EvalStatus Status = 0;         // valid when evaluated and no fault
  Ext80 Value = 0;               // what Evaluate returned
  std::string Rest;              // ExprText after the call (Windows-1252)
  std::string ErrorText;         // what follows "Err" on a failure; on a fault, the messages
                                 // reported before it (Windows-1252)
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

// Whether a successful Enter puts its text into the session's history: the window keeps one,
// the command line does not.
enum class HistoryUse { kKept, kNone };

class Session {
 public:
  // The start-up: degree mode, the general layout selected, 18 in the digits box, no swap, an
  // empty history.
  explicit Session(const NumberSettings& settings, HistoryUse history = HistoryUse::kKept);

  // Runs one Enter over the entry line's text (Windows-1252), of which the first
  // kEntryReadLength characters count. On success it stores the last result, adds the trimmed
  // text to the history (when the session keeps one) and rewrites the digits text. With a table
  // of cells lent, a value from cell references (status 2) counts as a success when every
  // referenced cell was there with a number and ready; without one, a cell reference is always
  // a failure.
  EnterOutcome Enter(std::string_view entryText);
  // The same into outcome, every field of it written: a host that keeps one outcome from Enter
  // to Enter keeps its texts' memory, so that a run of successes allocates nothing.
  void Enter(std::string_view entryText, EnterOutcome& outcome);

  // --- The controls as the host shows them, set before an Enter and read after it ---
  void SetAngleMode(AngleMode mode) { ExprEngine.SetAngleMode(mode); }
  // The display-mode selector's layout, nullopt for none selected.
  void SetDisplayItem(std::optional<DisplayLayout> layout) { DisplayItem = layout; }
  std::optional<DisplayLayout> SelectedDisplayItem() const { return DisplayItem; }
  // The digits box's text; rewritten by each success (a corrected or clamped number).
  void SetDigitsText(std::string text) { Digits = std::move(text); }
  const std::string& DigitsText() const { return Digits; }
  void SetSwapCommas(bool swap) { SwapCommas = swap; }
  void SetNumberSettings(const NumberSettings& settings) { Settings = settings; }
  const NumberSettings& Numbers() const { return Settings; }

  // The cells a host lends the engine, and its current cell (the contract is in cells.h).
  void LendCells(const CellTable* grid, char currentColumn, std::int32_t currentRow) {
    ExprEngine.LendCells(grid, currentColumn, currentRow);
  }

  // --- What the Enters left ---
  Ext80 LastResult() const { return ExprEngine.LastResult(); }
  const FormatFields& Format() const { return Fields; }  // the layout the result line is in
  const Engine& Evaluator() const { return ExprEngine; }
  // The history, top first; the host replaces it with what its file held.
  const HistoryList& History() const { return Items; }
  void SetHistory(HistoryList items) { Items = std::move(items); }

 private:
  Engine ExprEngine;
  NumberSettings Settings;
  std::optional<DisplayLayout> DisplayItem = DisplayLayout::kGeneral;
  std::string Digits = "18";
  bool SwapCommas = false;
  FormatFields Fields;  // what ResDigits made of the controls at the last success
  HistoryUse Keeping;
  HistoryList Items;
};

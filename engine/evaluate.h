// The expression engine: one line of text in, one Ext80 value, a status and an error text out.
// A host owns an Engine, sets the angle mode, the last result and the cells it lends between
// calls and calls Evaluate; the lexer, the parser and the rules behind them are the engine's own.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/angle_mode.h"
#include "engine/cells.h"
#include "engine/number/ext80.h"
#include "engine/number/floating_point.h"
#include "engine/short_string.h"

// Status of Evaluate: 0 syntax failure, 1 a value, 2 a value from a text with a cell reference;
// 8 is added when a math error discarded the value (9, 10).
using EvalStatus = std::uint16_t;

class Engine {
 public:
  Engine();  // the start-up: degree mode, no cells, LastResult 0; all the memory it will use
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // exprText is replaced by the text after the ";" (upper-cased, cut to its capacity) on
  // success and left alone otherwise; status is written once at the end; a cell lookup may
  // clear cellsReady. Gives the value for status 1 and 2, else 0. A fault that no rule tests
  // for leaves as FloatingPointFault, and nothing is written. Allocates nothing.
  Ext80 Evaluate(TextRef exprText, EvalStatus& status, bool& cellsReady);

  // --- What the host sets and reads between calls ---
  AngleMode Angles() const { return Mode; }
  void SetAngleMode(AngleMode mode) { Mode = mode; }
  Ext80 AngleFactor() const { return AngleFactorFor(Mode); }

  Ext80 LastResult() const { return Last; }  // "$": the last value the host accepted
  void SetLastResult(Ext80 value) { Last = value; }

  const Text255& ErrorText() const;  // the messages of the last call, each behind one blank

  // The host's cells (nullptr: none) and its current cell, which "@" and out-of-range rows
  // stand for; the contract is in cells.h.
  void LendCells(const CellTable* grid, char currentColumn, std::int32_t currentRow) {
    Grid = grid;
    Column = currentColumn;
    Row = currentRow;
  }
  const CellTable* CellGrid() const { return Grid; }
  char CurrentColumn() const { return Column; }
  std::int32_t CurrentRow() const { return Row; }

  // Lookups that found no cell or an empty one, over every call so far.
  std::int32_t EmptyCellCount() const { return EmptyCells; }
  // The cells of the table the last call looked up (none without a table).
  const CellsLookedUp& LookedUpCells() const;

 private:
  struct Stages;                  // the error sink, the lexer, the parser with its stack, the
                                  // cells looked up
  std::unique_ptr<Stages> Parts;  // made once, in the constructor
  AngleMode Mode = AngleMode::kDegrees;
  Ext80 Last = 0;
  const CellTable* Grid = nullptr;
  char Column = 0;
  std::int32_t Row = 0;
  std::int32_t EmptyCells = 0;
};

// Evaluate: the pipeline of one call, from the text through the lexer and the parser to the
// status word.
#include "engine/evaluate.h"

#include "engine/error_sink.h"
#include "engine/lexer.h"
#include "engine/parser.h"

struct Engine::Stages {
  ErrorSink Errors;
  Lexer InputLexer{Errors};
  Parser ExprParser{Errors};
  CellsLookedUp LookedUp;
};

Engine::Engine() : Parts(std::make_unique<Stages>()) {}

Engine::~Engine() = default;

const Text255& Engine::ErrorText() const { return Parts->Errors.Messages(); }

const CellsLookedUp& Engine::LookedUpCells() const { return Parts->LookedUp; }

// The common steps leave their fault flags to one test at the end (and one before any cell
// lookup). A pass that finds a fault so is taken again, testing after every step: that pass ends
// at the first fault, with its kind (a later step could raise another: an overflow's infinity
// minus itself is invalid), the error text, the cell counts and the cells looked up as they
// stood then.
Ext80 Engine::Evaluate(TextRef exprText, EvalStatus& status, bool& cellsReady) {
  Stages& stages = *Parts;
  const std::int32_t emptyCellsBefore = EmptyCells;
  const bool cellsReadyBefore = cellsReady;
  // false when a deferred test found a fault; nothing the caller sees is written before.
  const auto pass = [&](FaultTests tests, Ext80& value) {
    stages.Errors.Clear();
    stages.LookedUp.Clear();
    ClearFloatingPointStatus();
    stages.InputLexer.Start(exprText.view(), {Last, Mode, Column, Row});
    RuleContext context{AngleFactorFor(Mode),
                        {Grid, Column, Row, EmptyCells, cellsReady, stages.LookedUp}};
    stages.ExprParser.Parse(stages.InputLexer, context, tests);
    if (tests == FaultTests::kDeferred && RaisedFaults() != 0) return false;

    if (stages.Errors.HasSyntaxError()) {
      status = 0;
      value = 0;
      return true;
    }
    status = stages.InputLexer.SawCellRef() ? 2 : 1;
    if (stages.Errors.HasMathError()) {
      status = static_cast<EvalStatus>(status + 8);
      value = 0;
      return true;
    }
    exprText.Assign(stages.InputLexer.Rest());
    value = stages.ExprParser.Result();
    return true;
  };

  Ext80 value = 0;
  try {
    if (pass(FaultTests::kDeferred, value)) return value;
  } catch (const FloatingPointFault&) {
    // A step that tests after itself found the fault first: the same again.
  }
  EmptyCells = emptyCellsBefore;
  cellsReady = cellsReadyBefore;
  pass(FaultTests::kEachStep, value);
  return value;
}

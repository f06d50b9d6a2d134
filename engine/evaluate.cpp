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

// Every step tests its fault flags after itself, so an evaluation ends at the first fault, with
// its kind, the error text, the cell counts and the cells looked up as they stood then. The
// parser can also leave the common steps' flags to one test at the end (FaultTests::kDeferred),
// but a step that tests after itself may then throw on a flag a deferred step left where testing
// each step finds no fault, and the exception's own allocation would break the promise that an
// evaluation that returns allocates nothing: until that case is told apart, every step tests.
Ext80 Engine::Evaluate(TextRef exprText, EvalStatus& status, bool& cellsReady) {
  Stages& stages = *Parts;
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
  pass(FaultTests::kEachStep, value);
  return value;
}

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

Ext80 Engine::Evaluate(TextRef exprText, EvalStatus& status, bool& cellsReady) {
  Stages& stages = *Parts;
  stages.Errors.Clear();
  stages.LookedUp.Clear();
  ClearFloatingPointStatus();
  stages.InputLexer.Start(exprText.view(), {Last, Mode, Column, Row});
  RuleContext context{AngleFactorFor(Mode),
                      {Grid, Column, Row, EmptyCells, cellsReady, stages.LookedUp}};
  stages.ExprParser.Parse(stages.InputLexer, context);

  if (stages.Errors.HasSyntaxError()) {
    status = 0;
    return 0;
  }
  status = stages.InputLexer.SawCellRef() ? 2 : 1;
  if (stages.Errors.HasMathError()) {
    status = static_cast<EvalStatus>(status + 8);
    return 0;
  }
  exprText.Assign(stages.InputLexer.Rest());
  return stages.ExprParser.Result();
}

// Evaluate: the pipeline of one call, from the text through the lexer and the parser to the
// status word.
#include "evaluate.h"

Engine::Engine() : ErrorText(Errors.Messages()) {}

// auxText is only handed back: nothing in the engine writes it, so it stays as it went in.
Ext80 Engine::Evaluate(TextRef exprText, TextRef /*auxText*/, EvalStatus& status,
                       bool& cellsReady) {
  Errors.Clear();
  ClearFloatingPointStatus();
  InputLexer.Start(exprText.view(), {LastResult, AngleFactor, CurrentColumn, CurrentRow});
  RuleContext context{AngleFactor,
                      {CellGrid, CurrentColumn, CurrentRow, EmptyCellCount, cellsReady}};
  ExprParser.Parse(InputLexer, context);

  if (Errors.HasSyntaxError()) {
    status = 0;
    return 0;
  }
  status = InputLexer.SawCellRef() ? 2 : 1;
  if (Errors.HasMathError()) {
    status = static_cast<EvalStatus>(status + 8);
    return 0;
  }
  exprText.Assign(InputLexer.Rest());
  return ExprParser.Result();
}

// The parser's steps: each looks up the action for the state on top and the lookahead, and
// shifts, reduces, accepts or reports "parentheses".
#include "parser.h"

#include "functions.h"
#include "operators.h"
#include "parse_tables.h"

bool Parser::Parse(Lexer& input, RuleContext& context) {
  Input = &input;
  Context = &context;
  StackCount = 0;
  WorkEntry = StackEntry{};  // the value carried into every evaluation is 0
  PushEntry(WorkEntry);      // the bottom entry: state 0, value 0
  Lookahead = Input->NextToken(WorkEntry.Value);
  for (;;) {
    const Action action = kParseTables.Actions[ParseStack[StackCount - 1].State][Lookahead.Kind];
    switch (action.Kind) {
      case Act::kShift: Shift(action.Target); break;
      case Act::kReduce: Reduce(static_cast<Rule>(action.Target)); break;
      case Act::kAccept: return true;
      case Act::kError: Errors.ReportSyntaxError(message::kParentheses); break;
    }
    if (Errors.HasSyntaxError()) return false;
  }
}

void Parser::PushEntry(const StackEntry& entry) {
  if (StackCount >= kParseStackSize) {
    Errors.ReportSyntaxError(message::kStackOverrun);
    return;
  }
  ParseStack[StackCount++] = entry;
}

void Parser::Shift(std::uint8_t state) {
  if (Lookahead.Kind == tkNumber) WorkEntry.Value = Lookahead.Value;
  WorkEntry.Func = Lookahead.Func;
  WorkEntry.Op = Lookahead.Op;
  WorkEntry.Cell = Lookahead.Cell;
  WorkEntry.State = state;
  PushEntry(WorkEntry);
  Lookahead = Input->NextToken(WorkEntry.Value);  // read even when the push was refused
}

// A rule that reported a math error has no result: WorkEntry keeps the value it holds.
void Parser::Keep(const std::optional<Ext80>& result) {
  if (result) WorkEntry.Value = *result;
}

// The rule's entries lie from `first` (the deepest) to the top; they are read where they lie, as
// nothing overwrites them before the push. The push replaces at least one popped entry, so it
// is never refused.
void Parser::Reduce(Rule rule) {
  const RuleInfo& info = InfoOf(rule);
  const StackEntry* const first = ParseStack + StackCount - info.Popped;
  const Ext80 angleFactor = Context->AngleFactor;
  switch (rule) {
    case Rule::kExprOp:  // Expr ::= Expr op Term
    case Rule::kTermOp:  // Term ::= Term op Power
      Keep(ApplyOperator(first[1].Op, first[0].Value, first[2].Value, angleFactor, Errors));
      break;
    case Rule::kExprMinus:  // Expr ::= Expr - Term
      WorkEntry.Value = Subtract(first[0].Value, first[2].Value);
      break;
    case Rule::kTermTimes:  // Term ::= Term * Power
      WorkEntry.Value = Multiply(first[0].Value, first[2].Value);
      break;
    case Rule::kPowerRaise:  // Power ::= Signed ^ Power
      Keep(Power(first[0].Value, first[2].Value, Errors));
      break;
    case Rule::kSignedMinus:  // Signed ::= - Operand
      WorkEntry.Value = Negate(first[1].Value);
      break;
    case Rule::kOperandRange:  // Operand ::= cellref : cellref
      WorkEntry.Value = RangeSum(Context->Cells, first[0].Cell, first[2].Cell);
      break;
    case Rule::kPrimaryCell:  // Primary ::= cellref
      WorkEntry = first[0];
      WorkEntry.Value = CellValue(Context->Cells, first[0].Cell);
      break;
    case Rule::kPrimaryParens:  // Primary ::= ( Expr )
      WorkEntry = first[1];
      break;
    case Rule::kPrimaryCall:  // Primary ::= function ( Expr )
      WorkEntry = first[2];
      Keep(ApplyFunction(first[0].Func, first[2].Value, angleFactor, Errors));
      break;
    case Rule::kExprTerm:
    case Rule::kTermPower:
    case Rule::kPowerSigned:
    case Rule::kSignedOperand:
    case Rule::kOperandPrimary:
    case Rule::kPrimaryNumber: WorkEntry = first[0]; break;
  }
  StackCount = static_cast<std::uint16_t>(StackCount - info.Popped);
  const int produced = static_cast<int>(info.Produces);
  WorkEntry.State =
      kParseTables.Landing[produced][ParseStack[StackCount - 1].State][Lookahead.Kind];
  ParseStack[StackCount++] = WorkEntry;
}

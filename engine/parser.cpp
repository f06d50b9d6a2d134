// The parser's steps: each looks up the action for the state on top and the lookahead, and
// shifts, reduces, accepts or reports "parentheses".
#include "engine/parser.h"

#include "engine/functions.h"
#include "engine/operators.h"
#include "engine/parse_tables.h"

// The next entry of the stack, or nullptr with "eval stack overrun" when all 200 are in use.
StackEntry* Parser::PushEntry() {
  if (Top == ParseStack + kParseStackSize - 1) {
    Errors.ReportSyntaxError(message::kStackOverrun);
    return nullptr;
  }
  return ++Top;
}

// The token goes onto the stack with the state: a number's value (which the evaluation then
// carries), else the carried value, and what it names. Then the next token is read, even when
// the push was refused. An entry whose row is one unit reduction (a number) lands at once,
// unless the step already failed. Fields are copied one by one: a copy of the whole record would
// read the value's 10 stored bytes as 16 and make the processor wait for the store.
inline void Parser::Shift(std::uint8_t state) {
  const Token& token = *Lookahead;
  if (token.Kind == tkNumber) WorkEntry.Value = token.Value;
  if (StackEntry* entry = PushEntry()) {
    entry->Value = WorkEntry.Value;
    entry->State = state;
    entry->Names = token.Names;
  }
  Lookahead = &Input->NextToken(WorkEntry.Value);
  const std::uint8_t symbol = kParseTables.LandsAfterShift[state];
  if (symbol != kNoSymbol && !Errors.HasSyntaxError())
    Top->State = kParseTables.Landing[symbol][Top[-1].State][Lookahead->Kind];
}

// A lookup is the host's to see (it counts missing cells), so no fault may lie before it.
inline void Parser::BeforeCellLookup() const {
  if (Tests == FaultTests::kDeferred) {
    if (const unsigned faults = RaisedFaults()) ThrowFloatingPointFault(faults);
  }
}

// A rule that reported a math error without giving a result (all but the arc sine, the
// hyperbolic functions and a negative base's power, which give values of their own):
// WorkEntry keeps the value it holds.
inline void Parser::Keep(const std::optional<Ext80>& result) {
  if (result) WorkEntry.Value = *result;
}

// The rule's entries lie from `first` (the deepest) to the top and are read where they lie. The
// result goes into WorkEntry and over `first`, the new top: only its value and state, as no rule
// reads more of a reduced entry. A unit rule passes its entry on as it lies.
inline void Parser::Reduce(Rule rule) {
  const RuleInfo& info = InfoOf(rule);
  StackEntry* const first = Top - (info.Popped - 1);
  const Ext80 angleFactor = Context->AngleFactor;
  switch (rule) {
    case Rule::kExprOp:  // Expr ::= Expr op Term
    case Rule::kTermOp:  // Term ::= Term op Power
    {
      const Operator op = first[1].Names.Op;
      const Ext80 left = first[0].Value, right = first[2].Value;
      if (op == Operator::kAdd) {
        WorkEntry.Value = Step(left + right);
      } else if (op == Operator::kDivide && right != 0) {
        WorkEntry.Value = Step(left / right);
      } else {
        Keep(ApplyOperator(op, left, right, angleFactor, Errors));
      }
      break;
    }
    case Rule::kExprMinus:  // Expr ::= Expr - Term
      WorkEntry.Value = Step(Ext80(first[0].Value) - first[2].Value);
      break;
    case Rule::kTermTimes:  // Term ::= Term * Power
      WorkEntry.Value = Step(Ext80(first[0].Value) * first[2].Value);
      break;
    case Rule::kPowerRaise:  // Power ::= Signed ^ Power
      Keep(Power(first[0].Value, first[2].Value, Errors));
      break;
    case Rule::kSignedMinus:  // Signed ::= - Operand
      WorkEntry.Value = Negate(first[1].Value);
      break;
    case Rule::kOperandRange:  // Operand ::= cellref : cellref
      BeforeCellLookup();
      WorkEntry.Value = RangeSum(Context->Cells, first[0].Names.Cell, first[2].Names.Cell);
      break;
    case Rule::kPrimaryCell:  // Primary ::= cellref
      BeforeCellLookup();
      WorkEntry.Value = CellValue(Context->Cells, first[0].Names.Cell);
      break;
    case Rule::kPrimaryParens:  // Primary ::= ( Expr )
      WorkEntry.Value = first[1].Value;
      break;
    case Rule::kPrimaryCall:  // Primary ::= function ( Expr )
      WorkEntry.Value = first[2].Value;
      Keep(ApplyFunction(first[0].Names.Func, first[2].Value, angleFactor, Errors));
      break;
    case Rule::kExprTerm:
    case Rule::kTermPower:
    case Rule::kPowerSigned:
    case Rule::kSignedOperand:
    case Rule::kOperandPrimary:
    case Rule::kPrimaryNumber: WorkEntry.Value = first[0].Value; break;
  }
  const int produced = static_cast<int>(info.Produces);
  WorkEntry.State = kParseTables.Landing[produced][first[-1].State][Lookahead->Kind];
  first->Value = WorkEntry.Value;
  first->State = WorkEntry.State;
  Top = first;
}

bool Parser::Parse(Lexer& input, RuleContext& context, FaultTests tests) {
  Input = &input;
  Context = &context;
  Tests = tests;
  WorkEntry = StackEntry{};  // the value carried into every evaluation is 0
  Top = ParseStack;
  *Top = WorkEntry;  // the bottom entry: state 0, value 0
  Lookahead = &Input->NextToken(WorkEntry.Value);
  for (;;) {
    const Action action = kParseTables.Actions[Top->State][Lookahead->Kind];
    switch (action.Kind) {
      case Act::kShift: Shift(action.Target); break;
      case Act::kReduce: Reduce(static_cast<Rule>(action.Target)); break;
      case Act::kAccept: return true;
      case Act::kError: Errors.ReportSyntaxError(message::kParentheses); break;
    }
    if (Errors.HasSyntaxError()) return false;
  }
}

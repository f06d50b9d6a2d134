// The parser: a table-driven LR automaton of 30 states over ParseStack. Every reduction
// computes its value at once and pushes one entry; no tree is built, nothing recurses.
#include "parser.h"

#include "fp_status.h"

namespace {

constexpr Action Error() { return {}; }
constexpr Action Shift(std::uint8_t state) { return {Act::kShift, state, 0}; }
constexpr Action ShiftCoded(std::uint8_t state, char code) { return {Act::kShiftCoded, state, code}; }
constexpr Action Reduce(std::uint8_t rule) { return {Act::kReduce, rule, 0}; }
constexpr Action MulOrReduce(std::uint8_t rule) { return {Act::kMulOrReduce, rule, 0}; }
constexpr Action Accept() { return {Act::kAccept, 0, 0}; }

// One state's actions: what every lookahead does unless a token is named with On().
struct ActionRow {
  Action cells[kTokenKinds];
  constexpr explicit ActionRow(Action otherwise) : cells{} {
    for (Action& cell : cells) cell = otherwise;
  }
  constexpr ActionRow On(TokenKind token, Action action) const {
    ActionRow row = *this;
    row.cells[token] = action;
    return row;
  }
};

// The states that expect an operand: 0, 9, 12, 13, 14, 15, 16 and 20.
constexpr ActionRow kOperandRow = ActionRow(Error())
    .On(tkMinus, Shift(5)).On(tkLParen, Shift(9)).On(tkNumber, Shift(10))
    .On(tkCellRef, Shift(7)).On(tkFunction, Shift(11));

// An Expr inside "(" or a function's "(": ">" , "<" and the end are errors here.
constexpr ActionRow InnerExprRow(std::uint8_t closeState) {
  return ActionRow(Error())
      .On(tkPlus, ShiftCoded(12, '+')).On(tkMinus, Shift(13)).On(tkRParen, Shift(closeState))
      .On(tkOr, ShiftCoded(12, '|')).On(tkAnd, ShiftCoded(12, '&'))
      .On(tkPar, ShiftCoded(12, ';')).On(tkQar, ShiftCoded(12, 'q'));
}

// clang-format off
constexpr ActionRow kActionTable[kParserStates] = {
  /*  0 bottom only          */ kOperandRow,
  /*  1 Expr on the bottom   */ ActionRow(Error())
                                  .On(tkPlus, ShiftCoded(12, '+')).On(tkMinus, Shift(13))
                                  .On(tkOr, ShiftCoded(12, '|')).On(tkAnd, ShiftCoded(12, '&'))
                                  .On(tkGreater, ShiftCoded(12, '>')).On(tkLess, ShiftCoded(12, '<'))
                                  .On(tkPar, ShiftCoded(12, ';')).On(tkQar, ShiftCoded(12, 'q'))
                                  .On(tkEnd, Accept()),
  /*  2 Term begins an Expr  */ ActionRow(MulOrReduce(3)),
  /*  3 Power begins a Term  */ ActionRow(Reduce(6)),
  /*  4 Signed               */ ActionRow(Reduce(8)).On(tkPower, Shift(16)),
  /*  5 unary minus          */ ActionRow(Error())  // a second minus is an error
                                  .On(tkLParen, Shift(9)).On(tkNumber, Shift(10))
                                  .On(tkCellRef, Shift(7)).On(tkFunction, Shift(11)),
  /*  6 Operand              */ ActionRow(Reduce(10)),
  /*  7 cell reference       */ ActionRow(Reduce(13)).On(tkColon, Shift(18)),
  /*  8 Primary              */ ActionRow(Reduce(12)),
  /*  9 after "("            */ kOperandRow,
  /* 10 number               */ ActionRow(Reduce(15)),
  /* 11 function name        */ ActionRow(Error()).On(tkLParen, Shift(20)),
  /* 12 after additive op    */ kOperandRow,
  /* 13 after binary minus   */ kOperandRow,
  /* 14 after "*"            */ kOperandRow,
  /* 15 after mult. op       */ kOperandRow,
  /* 16 after "^"            */ kOperandRow,
  /* 17 minus Operand        */ ActionRow(Reduce(9)),
  /* 18 cell reference ":"   */ ActionRow(Error()).On(tkCellRef, Shift(26)),
  /* 19 "(" Expr             */ InnerExprRow(27),
  /* 20 after function "("   */ kOperandRow,
  /* 21 Expr op Term         */ ActionRow(MulOrReduce(1)),
  /* 22 Expr - Term          */ ActionRow(MulOrReduce(2)),
  /* 23 Term * Power         */ ActionRow(Reduce(4)),
  /* 24 Term op Power        */ ActionRow(Reduce(5)),
  /* 25 Signed ^ Power       */ ActionRow(Reduce(7)),
  /* 26 range's second cell  */ ActionRow(Reduce(11)),
  /* 27 "(" Expr ")"         */ ActionRow(Reduce(14)),
  /* 28 function "(" Expr    */ InnerExprRow(29),
  /* 29 function ( Expr )    */ ActionRow(Reduce(16)),
};

constexpr std::uint8_t no = 0xFF;  // never arises from the action table
constexpr int kGotoColumns = 9;
constexpr std::uint8_t kGotoColumnStates[kGotoColumns] = {0, 5, 9, 12, 13, 14, 15, 16, 20};
constexpr std::uint8_t kGotoTable[6][kGotoColumns] = {
  //   s =     0    5    9   12   13   14   15   16   20
  /* Expr    */ { 1,  no,  19,  no,  no,  no,  no,  no,  28},
  /* Term    */ { 2,  no,   2,  21,  22,  no,  no,  no,   2},
  /* Power   */ { 3,  no,   3,   3,   3,  23,  24,  25,   3},
  /* Signed  */ { 4,  no,   4,   4,   4,   4,   4,   4,   4},
  /* Operand */ { 6,  17,   6,   6,   6,   6,   6,   6,   6},
  /* Primary */ { 8,   8,   8,   8,   8,   8,   8,   8,   8},
};
// clang-format on

// The OperatorCode of each multiplicative operator that MulOrReduce shifts, 0 for the others.
constexpr char MultiplicativeCode(TokenKind token) {
  switch (token) {
    case tkDivide: return '/';
    case tkMod: return '\\';
    case tkDiag: return '\xE9';
    case tkPhi: return '\xE8';
    case tkRmod: return '#';
    case tkImag: return 'j';
    case tkReal: return 'r';
    case tkPercent: return '%';
    default: return 0;
  }
}

}  // namespace

// clang-format off
const Rule kRuleTable[kRules] = {
  // group     popped  rule
  {kExpr,     0, "(no rule)"},
  {kExpr,     3, "Expr ::= Expr op Term"},
  {kExpr,     3, "Expr ::= Expr - Term"},
  {kExpr,     1, "Expr ::= Term"},
  {kTerm,     3, "Term ::= Term * Power"},
  {kTerm,     3, "Term ::= Term op Power"},
  {kTerm,     1, "Term ::= Power"},
  {kPower,    3, "Power ::= Signed ^ Power"},
  {kPower,    1, "Power ::= Signed"},
  {kSigned,   2, "Signed ::= - Operand"},
  {kSigned,   1, "Signed ::= Operand"},
  {kOperand,  3, "Operand ::= cellref : cellref"},
  {kOperand,  1, "Operand ::= Primary"},
  {kPrimary,  1, "Primary ::= cellref"},
  {kPrimary,  3, "Primary ::= ( Expr )"},
  {kPrimary,  1, "Primary ::= number"},
  {kPrimary,  4, "Primary ::= function ( Expr )"},
};
// clang-format on

namespace {

// The unit rule the next step reduces by, or 0 when that step does anything else: the action
// itself, or MulOrReduce when the lookahead is no multiplicative operator.
std::uint8_t UnitReductionFor(const Action& action, TokenKind lookahead) {
  const bool reduces = action.act == Act::kReduce ||
                       (action.act == Act::kMulOrReduce && lookahead != tkTimes &&
                        MultiplicativeCode(lookahead) == 0);
  return reduces && kRuleTable[action.target].popped == 1 && action.target != 13 ? action.target
                                                                                  : 0;
}

}  // namespace

namespace {

// The goto grid spread over every state, so that a reduction finds its state in one step.
struct FullGotoTable {
  std::uint8_t next[6][kParserStates];
  constexpr FullGotoTable() : next{} {
    for (auto& row : next)
      for (std::uint8_t& cell : row) cell = no;
    for (int group = 0; group < 6; ++group)
      for (int column = 0; column < kGotoColumns; ++column)
        next[group][kGotoColumnStates[column]] = kGotoTable[group][column];
  }
};
constexpr FullGotoTable kGoto;

}  // namespace

const Action& ActionFor(std::uint8_t state, TokenKind lookahead) {
  return kActionTable[state].cells[lookahead];
}

std::uint8_t GotoFor(RuleGroup group, std::uint8_t s) {
  return s < kParserStates ? kGoto.next[group][s] : no;
}

void Engine::PushEntry(const StackEntry& entry) {
  if (StackCount >= kParseStackSize) {
    ReportSyntaxError("eval stack overrun");
    return;
  }
  ParseStack[StackCount++] = entry;
}

void Engine::PopEntry(StackEntry& into) { into = ParseStack[--StackCount]; }

void Engine::Shift(std::uint8_t state) {
  WorkEntry.state = state;
  PushEntry(WorkEntry);
  Lookahead = NextToken();  // read even when the push was refused
}

void Engine::ShiftCoded(std::uint8_t state, char code) {
  WorkEntry.name.Assign(std::string_view(&code, 1));
  Shift(state);
}

void Engine::MulOrReduce(std::uint8_t rule) {
  if (Lookahead == tkTimes) return Shift(14);
  if (const char code = MultiplicativeCode(Lookahead)) return ShiftCoded(15, code);
  Reduce(rule);
}

bool Engine::ParseStep() {
  const Action& action = kActionTable[ParseStack[StackCount - 1].state].cells[Lookahead];
  switch (action.act) {
    case Act::kError: ReportSyntaxError("parentheses"); break;
    case Act::kShift: Shift(action.target); break;
    case Act::kShiftCoded: ShiftCoded(action.target, action.code); break;
    case Act::kReduce: Reduce(action.target); break;
    case Act::kMulOrReduce: MulOrReduce(action.target); break;
    case Act::kAccept: return true;
  }
  return false;
}

// Steps until the parse is accepted or a syntax error ends it; the first step is always taken,
// and a step in progress always completes.
void Engine::Parse() {
  bool accepted;
  do {
    accepted = ParseStep();
  } while (!accepted && !SyntaxErrorSeen);
}

// The popped entries are read where they lie: nothing overwrites them before the final push.
// A reduction pops at least one entry before it pushes one, so its push is never refused.
void Engine::Reduce(std::uint8_t rule) {
  const RuleGroup group = kRuleTable[rule].group;
  StackEntry* top = ParseStack + StackCount - 1;
  switch (rule) {
    case 3: case 6: case 8: case 10: case 12: case 15: {
      // A unit rule passes its entry on whole: popping it into WorkEntry and pushing that back
      // with the goto state leaves the same entry in the same place. The steps that follow are
      // often unit reductions again (a number climbs Primary, Operand, Signed, Power, Term,
      // Expr); they are taken here, each exactly as the action table would take it.
      for (RuleGroup climbing = group;;) {
        const std::uint8_t next = kGoto.next[climbing][top[-1].state];
        if (next == no) return ReportSyntaxError("parentheses");  // cannot arise from the tables
        top->state = next;
        const std::uint8_t unit = UnitReductionFor(kActionTable[next].cells[Lookahead], Lookahead);
        if (unit == 0) break;
        climbing = kRuleTable[unit].group;
      }
      WorkEntry = *top;
      return;
    }
    case 1:  // Expr ::= Expr op Term; the operator entry's name holds the OperatorCode
      StackCount = static_cast<std::uint16_t>(StackCount - 3);
      ReduceAdditive(top[-1].name[0], top[-2].value, top[0].value);
      break;
    case 2:  // Expr ::= Expr - Term
      StackCount = static_cast<std::uint16_t>(StackCount - 3);
      WorkEntry.value = Checked(top[-2].value - top[0].value);
      break;
    case 4:  // Term ::= Term * Power
      StackCount = static_cast<std::uint16_t>(StackCount - 3);
      WorkEntry.value = Checked(top[-2].value * top[0].value);
      break;
    case 5:  // Term ::= Term op Power
      StackCount = static_cast<std::uint16_t>(StackCount - 3);
      ReduceMultiplicative(top[-1].name[0], top[-2].value, top[0].value);
      break;
    case 7:  // Power ::= Signed ^ Power
      StackCount = static_cast<std::uint16_t>(StackCount - 3);
      WorkEntry.value = Power(top[-2].value, top[0].value);
      break;
    case 9:  // Signed ::= - Operand; the sign flips for 0 too, giving -0
      StackCount = static_cast<std::uint16_t>(StackCount - 2);
      WorkEntry.value = -top[0].value;
      break;
    case 11:  // Operand ::= cellref : cellref
      StackCount = static_cast<std::uint16_t>(StackCount - 3);
      RangeSum(top[-2], top[0]);
      break;
    case 13:  // Primary ::= cellref
      PopEntry(WorkEntry);
      WorkEntry.value = CellValue(WorkEntry.column, WorkEntry.row);
      break;
    case 14:  // Primary ::= ( Expr ): the ")" and the "(" are dropped
      WorkEntry = top[-1];
      StackCount = static_cast<std::uint16_t>(StackCount - 2);
      if (StackCount > 1) --StackCount;
      break;
    case 16:  // Primary ::= function ( Expr ): the function entry's name is its keyword
      WorkEntry = top[-1];
      StackCount = static_cast<std::uint16_t>(StackCount - 4);
      WorkEntry.value = ApplyFunction(top[-3].name.view(), WorkEntry.value);
      break;
    default:  // rule 0: nothing
      break;
  }
  const std::uint8_t next = kGoto.next[group][ParseStack[StackCount - 1].state];
  if (next == no) return ReportSyntaxError("parentheses");  // cannot arise from the tables
  WorkEntry.state = next;
  PushEntry(WorkEntry);
}

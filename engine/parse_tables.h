// The parser's tables: the rules, the action grid of 30 states by token, the goto grid, and what
// is derived from them at compile time. The grids are the parser; parser.cpp only carries out
// what a cell says.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/token.h"

// ORDER Symbol: the groups of rules, from the loosest binding to the tightest.
enum class Symbol : std::uint8_t { kExpr, kTerm, kPower, kSigned, kOperand, kPrimary };
inline constexpr int kSymbols = 6;

// ORDER Rule, kRuleTable: numbered as the grammar is, so that R8 in the grid reduces by rule 8.
enum class Rule : std::uint8_t {
  kExprOp = 1,
  kExprMinus,
  kExprTerm,
  kTermTimes,
  kTermOp,
  kTermPower,
  kPowerRaise,
  kPowerSigned,
  kSignedMinus,
  kSignedOperand,
  kOperandRange,
  kOperandPrimary,
  kPrimaryCell,
  kPrimaryParens,
  kPrimaryNumber,
  kPrimaryCall,
};
inline constexpr int kRules = 16;

struct RuleInfo {
  Symbol Produces;
  std::uint8_t Popped;  // entries the rule takes off the stack
  bool PassesOn;        // a unit rule: its one entry goes on whole, value and all
  std::string_view Text;
};

// "op" is an operator that shares the rule: + OR AND > < PAR QAR in an Expr, / MOD DIAG PHI
// RMOD IMAG REAL % in a Term. Rule 13 pops one entry but is no unit rule: it looks the cell up.
// clang-format off
inline constexpr RuleInfo kRuleTable[kRules] = {
  // produces        popped unit   rule
  {Symbol::kExpr,     3,  false, "Expr ::= Expr op Term"},          //  1
  {Symbol::kExpr,     3,  false, "Expr ::= Expr - Term"},           //  2
  {Symbol::kExpr,     1,  true,  "Expr ::= Term"},                  //  3
  {Symbol::kTerm,     3,  false, "Term ::= Term * Power"},          //  4
  {Symbol::kTerm,     3,  false, "Term ::= Term op Power"},         //  5
  {Symbol::kTerm,     1,  true,  "Term ::= Power"},                 //  6
  {Symbol::kPower,    3,  false, "Power ::= Signed ^ Power"},       //  7
  {Symbol::kPower,    1,  true,  "Power ::= Signed"},               //  8
  {Symbol::kSigned,   2,  false, "Signed ::= - Operand"},           //  9
  {Symbol::kSigned,   1,  true,  "Signed ::= Operand"},             // 10
  {Symbol::kOperand,  3,  false, "Operand ::= cellref : cellref"},  // 11
  {Symbol::kOperand,  1,  true,  "Operand ::= Primary"},            // 12
  {Symbol::kPrimary,  1,  false, "Primary ::= cellref"},            // 13
  {Symbol::kPrimary,  3,  false, "Primary ::= ( Expr )"},           // 14
  {Symbol::kPrimary,  1,  true,  "Primary ::= number"},             // 15
  {Symbol::kPrimary,  4,  false, "Primary ::= function ( Expr )"},  // 16
};
// clang-format on

constexpr const RuleInfo& InfoOf(Rule rule) { return kRuleTable[static_cast<int>(rule) - 1]; }

enum class Act : std::uint8_t { kError, kShift, kReduce, kAccept };

struct Action {
  Act Kind = Act::kError;
  std::uint8_t Target = 0;  // the state a shift enters, or the rule a reduction applies
};

inline constexpr int kStates = 30;
inline constexpr std::uint8_t kNoState = 0xFF;

// The columns of the action grid. tkError has none: it arrives only after the lexer reported a
// syntax error, which ends the parse after that step, so it is acted on only as the first token,
// where state 0 has err for it like every code without a column.
inline constexpr TokenKind kGridColumns[] = {
    tkPlus,    tkMinus,    tkTimes, tkDivide, tkPower,   tkColon, tkLParen, tkRParen, tkNumber,
    tkCellRef, tkFunction, tkOr,    tkAnd,    tkGreater, tkLess,  tkMod,    tkPar,    tkDiag,
    tkPhi,     tkRmod,     tkImag,  tkReal,   tkPercent, tkQar,   tkEnd};
inline constexpr int kGridColumnCount = sizeof kGridColumns / sizeof kGridColumns[0];

// The grids' notation: Sn shifts the token and enters state n, Rn reduces by rule n, ACC
// accepts, err reports "parentheses"; in the goto grid "no" marks what never arises.
namespace grid {

constexpr Action Shift(int state) { return {Act::kShift, static_cast<std::uint8_t>(state)}; }
constexpr Action Reduce(Rule rule) { return {Act::kReduce, static_cast<std::uint8_t>(rule)}; }

constexpr Action err{};
constexpr Action ACC{Act::kAccept, 0};
constexpr Action S5 = Shift(5), S7 = Shift(7), S9 = Shift(9), S10 = Shift(10), S11 = Shift(11),
                 S12 = Shift(12), S13 = Shift(13), S14 = Shift(14), S15 = Shift(15),
                 S16 = Shift(16), S18 = Shift(18), S20 = Shift(20), S26 = Shift(26),
                 S27 = Shift(27), S29 = Shift(29);
constexpr Action R1 = Reduce(Rule::kExprOp), R2 = Reduce(Rule::kExprMinus),
                 R3 = Reduce(Rule::kExprTerm), R4 = Reduce(Rule::kTermTimes),
                 R5 = Reduce(Rule::kTermOp), R6 = Reduce(Rule::kTermPower),
                 R7 = Reduce(Rule::kPowerRaise), R8 = Reduce(Rule::kPowerSigned),
                 R9 = Reduce(Rule::kSignedMinus), R10 = Reduce(Rule::kSignedOperand),
                 R11 = Reduce(Rule::kOperandRange), R12 = Reduce(Rule::kOperandPrimary),
                 R13 = Reduce(Rule::kPrimaryCell), R14 = Reduce(Rule::kPrimaryParens),
                 R15 = Reduce(Rule::kPrimaryNumber), R16 = Reduce(Rule::kPrimaryCall);
constexpr std::uint8_t no = kNoState;

// States: 0 the bottom entry alone; 1 an Expr on the bottom; 2 a Term that begins an Expr;
// 3 a Power that begins a Term; 4 a Signed; 5 a unary minus; 6 an Operand; 7 a cell reference;
// 8 a Primary; 9 after "("; 10 a number; 11 a function name; 12 after an additive op;
// 13 after a subtraction minus; 14 after "*"; 15 after a multiplicative op; 16 after "^";
// 17 an Operand after a unary minus; 18 a cell reference and ":"; 19 an Expr after "(";
// 20 after a function's "("; 21 a Term after an additive op; 22 a Term after a subtraction
// minus; 23 a Power after "*"; 24 a Power after a multiplicative op; 25 a Power after "^";
// 26 the second cell of a range; 27 ")" closing a parenthesis; 28 an Expr after a function's
// "("; 29 ")" closing a function's argument.
// The operand states 0, 9, 12 to 16 and 20 act alike; a unary minus (5) takes no second one.
// ">" and "<" stand only at the outermost level (state 1), never inside parentheses (19, 28).
// clang-format off
constexpr Action kActionGrid[kStates][kGridColumnCount] = {
  //      +   -   *   /   ^   :   (   )   num cel fn  OR  AND >   <   MOD PAR DIA PHI RMO IMA REA %   QAR end
  /* 0*/ {err,S5, err,err,err,err,S9, err,S10,S7, S11,err,err,err,err,err,err,err,err,err,err,err,err,err,err},
  /* 1*/ {S12,S13,err,err,err,err,err,err,err,err,err,S12,S12,S12,S12,err,S12,err,err,err,err,err,err,S12,ACC},
  /* 2*/ {R3, R3, S14,S15,R3, R3, R3, R3, R3, R3, R3, R3, R3, R3, R3, S15,R3, S15,S15,S15,S15,S15,S15,R3, R3},
  /* 3*/ {R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6, R6},
  /* 4*/ {R8, R8, R8, R8, S16,R8, R8, R8, R8, R8, R8, R8, R8, R8, R8, R8, R8, R8, R8, R8, R8, R8, R8, R8, R8},
  /* 5*/ {err,err,err,err,err,err,S9, err,S10,S7, S11,err,err,err,err,err,err,err,err,err,err,err,err,err,err},
  /* 6*/ {R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10,R10},
  /* 7*/ {R13,R13,R13,R13,R13,S18,R13,R13,R13,R13,R13,R13,R13,R13,R13,R13,R13,R13,R13,R13,R13,R13,R13,R13,R13},
  /* 8*/ {R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12,R12},
  /* 9*/ {err,S5, err,err,err,err,S9, err,S10,S7, S11,err,err,err,err,err,err,err,err,err,err,err,err,err,err},
  /*10*/ {R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15,R15},
  /*11*/ {err,err,err,err,err,err,S20,err,err,err,err,err,err,err,err,err,err,err,err,err,err,err,err,err,err},
  /*12*/ {err,S5, err,err,err,err,S9, err,S10,S7, S11,err,err,err,err,err,err,err,err,err,err,err,err,err,err},
  /*13*/ {err,S5, err,err,err,err,S9, err,S10,S7, S11,err,err,err,err,err,err,err,err,err,err,err,err,err,err},
  /*14*/ {err,S5, err,err,err,err,S9, err,S10,S7, S11,err,err,err,err,err,err,err,err,err,err,err,err,err,err},
  /*15*/ {err,S5, err,err,err,err,S9, err,S10,S7, S11,err,err,err,err,err,err,err,err,err,err,err,err,err,err},
  /*16*/ {err,S5, err,err,err,err,S9, err,S10,S7, S11,err,err,err,err,err,err,err,err,err,err,err,err,err,err},
  /*17*/ {R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9, R9},
  /*18*/ {err,err,err,err,err,err,err,err,err,S26,err,err,err,err,err,err,err,err,err,err,err,err,err,err,err},
  /*19*/ {S12,S13,err,err,err,err,err,S27,err,err,err,S12,S12,err,err,err,S12,err,err,err,err,err,err,S12,err},
  /*20*/ {err,S5, err,err,err,err,S9, err,S10,S7, S11,err,err,err,err,err,err,err,err,err,err,err,err,err,err},
  /*21*/ {R1, R1, S14,S15,R1, R1, R1, R1, R1, R1, R1, R1, R1, R1, R1, S15,R1, S15,S15,S15,S15,S15,S15,R1, R1},
  /*22*/ {R2, R2, S14,S15,R2, R2, R2, R2, R2, R2, R2, R2, R2, R2, R2, S15,R2, S15,S15,S15,S15,S15,S15,R2, R2},
  /*23*/ {R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4, R4},
  /*24*/ {R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5, R5},
  /*25*/ {R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7, R7},
  /*26*/ {R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11,R11},
  /*27*/ {R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14,R14},
  /*28*/ {S12,S13,err,err,err,err,err,S29,err,err,err,S12,S12,err,err,err,S12,err,err,err,err,err,err,S12,err},
  /*29*/ {R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16,R16},
};

// The state entered after a reduction, by the symbol it produced and the state s of the entry
// left on top once its entries are popped.
constexpr int kGotoColumnCount = 9;
constexpr std::uint8_t kGotoColumns[kGotoColumnCount] = {0, 5, 9, 12, 13, 14, 15, 16, 20};
constexpr std::uint8_t kGotoGrid[kSymbols][kGotoColumnCount] = {
  //       s =     0   5   9  12  13  14  15  16  20
  /* Expr    */ {  1, no, 19, no, no, no, no, no, 28},
  /* Term    */ {  2, no,  2, 21, 22, no, no, no,  2},
  /* Power   */ {  3, no,  3,  3,  3, 23, 24, 25,  3},
  /* Signed  */ {  4, no,  4,  4,  4,  4,  4,  4,  4},
  /* Operand */ {  6, 17,  6,  6,  6,  6,  6,  6,  6},
  /* Primary */ {  8,  8,  8,  8,  8,  8,  8,  8,  8},
};
// clang-format on

}  // namespace grid

inline constexpr std::uint8_t kNoSymbol = 0xFF;

// The grids spread over every state and token code, so that a step is one lookup; and the
// landing of each reduction. A unit rule passes its entry on whole, so the reductions by unit
// rules that would follow a reduction only change the state of the entry it pushed: the landing
// is the state in which that chain ends, found from the produced symbol, the state below and the
// lookahead. The parser pushes it at once. A shifted number is a Primary whatever follows (its
// row reduces by one unit rule for every token), so its entry lands as soon as the next token
// is read.
struct ParseTables {
  Action Actions[kStates][kTokenKinds] = {};
  std::uint8_t Goto[kSymbols][kStates] = {};
  std::uint8_t Landing[kSymbols][kStates][kTokenKinds] = {};
  std::uint8_t LandsAfterShift[kStates] = {};  // the symbol its entry becomes, or kNoSymbol

  constexpr ParseTables() {
    for (int state = 0; state < kStates; ++state)
      for (int column = 0; column < kGridColumnCount; ++column)
        Actions[state][kGridColumns[column]] = grid::kActionGrid[state][column];
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
      for (int state = 0; state < kStates; ++state) Goto[symbol][state] = kNoState;
      for (int column = 0; column < grid::kGotoColumnCount; ++column)
        Goto[symbol][grid::kGotoColumns[column]] = grid::kGotoGrid[symbol][column];
    }
    for (int symbol = 0; symbol < kSymbols; ++symbol)
      for (int below = 0; below < kStates; ++below)
        for (int token = 0; token < kTokenKinds; ++token)
          Landing[symbol][below][token] = LandingOf(symbol, below, token);
    for (int state = 0; state < kStates; ++state) LandsAfterShift[state] = UnitRowOf(state);
  }

  // The symbol of the unit rule that a state's whole row reduces by, or kNoSymbol.
  static constexpr std::uint8_t UnitRowOf(int state) {
    const Action first = grid::kActionGrid[state][0];
    if (first.Kind != Act::kReduce || !kRuleTable[first.Target - 1].PassesOn) return kNoSymbol;
    for (const Action& action : grid::kActionGrid[state])
      if (action.Kind != first.Kind || action.Target != first.Target) return kNoSymbol;
    return static_cast<std::uint8_t>(kRuleTable[first.Target - 1].Produces);
  }

  constexpr std::uint8_t LandingOf(int symbol, int below, int token) const {
    std::uint8_t state = Goto[symbol][below];
    while (state != kNoState) {
      const Action action = Actions[state][token];
      if (action.Kind != Act::kReduce || !kRuleTable[action.Target - 1].PassesOn) break;
      state = Goto[static_cast<int>(kRuleTable[action.Target - 1].Produces)][below];
    }
    return state;
  }
};
inline constexpr ParseTables kParseTables;

// --- Compile-time checks that the tables hang together ---

// Each rule pops as many entries as its text has symbols on the right, and produces the symbol
// on the left.
constexpr bool RulesMatchTheirText() {
  constexpr std::string_view kNames[kSymbols] = {"Expr",   "Term",    "Power",
                                                 "Signed", "Operand", "Primary"};
  for (const RuleInfo& rule : kRuleTable) {
    const std::size_t arrow = rule.Text.find(" ::= ");
    if (rule.Text.substr(0, arrow) != kNames[static_cast<int>(rule.Produces)]) return false;
    int symbols = 1;
    for (std::size_t i = arrow + 5; i < rule.Text.size(); ++i) symbols += rule.Text[i] == ' ';
    if (symbols != rule.Popped || (rule.PassesOn && rule.Popped != 1)) return false;
  }
  return true;
}
static_assert(RulesMatchTheirText(), "a rule's popped count or symbol differs from its text");

// Every state that a shift or a goto enters has a row that acts on some token.
constexpr bool EveryTargetHasARow() {
  auto hasRow = [](int state) {
    if (state >= kStates) return false;
    for (const Action& action : grid::kActionGrid[state])
      if (action.Kind != Act::kError) return true;
    return false;
  };
  for (const auto& row : grid::kActionGrid)
    for (const Action& action : row)
      if (action.Kind == Act::kShift && !hasRow(action.Target)) return false;
  for (const auto& row : grid::kGotoGrid)
    for (const std::uint8_t target : row)
      if (target != kNoState && !hasRow(target)) return false;
  return true;
}
static_assert(EveryTargetHasARow(), "a shift or goto enters a state without a row");

// Every reduction finds its goto and leaves the bottom entry in place. The states that can lie
// n entries below an entry of state s are found by walking back n times over the states from
// which s is entered (by a shift or a goto); only state 0, the bottom entry, has none.
struct EnteredFrom {
  std::uint32_t States[kStates] = {};  // bit s: entered from state s
  constexpr EnteredFrom() {
    for (int s = 0; s < kStates; ++s) {
      for (const Action& action : grid::kActionGrid[s])
        if (action.Kind == Act::kShift) States[action.Target] |= 1u << s;
      for (int symbol = 0; symbol < kSymbols; ++symbol)
        if (kParseTables.Goto[symbol][s] != kNoState)
          States[kParseTables.Goto[symbol][s]] |= 1u << s;
    }
  }
};

constexpr bool EveryReductionFindsItsGoto() {
  constexpr EnteredFrom kEnteredFrom;
  for (int state = 0; state < kStates; ++state) {
    for (const Action& action : grid::kActionGrid[state]) {
      if (action.Kind != Act::kReduce) continue;
      const RuleInfo& rule = kRuleTable[action.Target - 1];
      std::uint32_t below = 1u << state;
      for (int step = 0; step < rule.Popped; ++step) {
        if (below & 1u) return false;  // the bottom entry would be popped
        std::uint32_t next = 0;
        for (int s = 0; s < kStates; ++s)
          if (below & (1u << s)) next |= kEnteredFrom.States[s];
        below = next;
      }
      for (int s = 0; s < kStates; ++s)
        if ((below & (1u << s)) &&
            kParseTables.Goto[static_cast<int>(rule.Produces)][s] == kNoState)
          return false;
    }
  }
  return true;
}
static_assert(EveryReductionFindsItsGoto(), "a reduction can leave a state with no goto");

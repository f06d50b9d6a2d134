// The parser: a table-driven LR automaton of 30 states over ParseStack. It reads tokens from
// the lexer and, whenever a rule is complete, reduces it: the rule's value is computed at once
// and pushed, so no tree is built and nothing recurses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/cells.h"
#include "engine/error_sink.h"
#include "engine/lexer.h"
#include "engine/token.h"

struct StackEntry {
  Ext80Slot Value = {};    // a literal's value or a reduction's result (0 at first)
  std::uint8_t State = 0;  // the parser state entered when the entry was pushed
  Naming Names = {};       // a function's, an operator's or a cell reference's entry: what it names
};
static_assert(sizeof(StackEntry) <= 32);

inline constexpr int kParseStackSize = 200;

// What the rules read besides their operands.
struct RuleContext {
  Ext80 AngleFactor;  // angles to and from radians
  CellLookup Cells;
};

enum class Rule : std::uint8_t;

// When the four common steps (+, -, *, / by a number other than 0) test the fault flags: after
// each step, which ends the parse at the first fault, or once the host could observe something
// (before a cell lookup; at the end, which is the caller's), which leaves the fault's kind and
// place to an evaluation that tests after each step. Every other step tests after itself.
enum class FaultTests : std::uint8_t { kEachStep, kDeferred };

class Parser {
 public:
  explicit Parser(ErrorSink& errors) : Errors(errors) {}
  Parser(const Parser&) = delete;  // Top points into the parser's own stack
  Parser& operator=(const Parser&) = delete;

  // Reads the lexer's tokens and reduces as the tables say, until the parse is accepted (true;
  // Result() is then the value) or a syntax error ends it (false). The first step is always
  // taken, and a step in progress completes. A fault that a test finds leaves as
  // FloatingPointFault.
  bool Parse(Lexer& input, RuleContext& context, FaultTests tests = FaultTests::kEachStep);

  Ext80 Result() const { return Top->Value; }
  std::span<const StackEntry> Stack() const { return {ParseStack, Top + 1}; }

 private:
  StackEntry* PushEntry();
  void Shift(std::uint8_t state);
  void Reduce(Rule rule);
  void Keep(const std::optional<Ext80>& result);
  Ext80 Step(Ext80 result) const {
    return Tests == FaultTests::kEachStep ? Checked(result) : result;
  }
  void BeforeCellLookup() const;

  ErrorSink& Errors;
  Lexer* Input = nullptr;                    // during Parse
  RuleContext* Context = nullptr;            // during Parse
  FaultTests Tests = FaultTests::kEachStep;  // during Parse
  StackEntry ParseStack[kParseStackSize];
  StackEntry* Top = ParseStack;  // the last entry in use; ParseStack[0] is the bottom entry
  // The entry a reduction builds before it goes over the rule's first entry: its value and its
  // state. Its value is what the evaluation carries: a shifted number writes it, a rule that
  // reports a math error writes none, and a literal that fails to convert stands for it.
  StackEntry WorkEntry;
  const Token* Lookahead = nullptr;  // the token just read
};

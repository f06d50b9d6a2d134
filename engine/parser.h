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
  Ext80 Value = 0;         // a literal's value or a reduction's result
  std::uint8_t State = 0;  // the parser state entered when the entry was pushed
  Naming Names = {};       // a function's, an operator's or a cell reference's entry: what it names
};
static_assert(sizeof(StackEntry) == 32);

inline constexpr int kParseStackSize = 200;

// What the rules read besides their operands.
struct RuleContext {
  Ext80 AngleFactor;  // angles to and from radians
  CellLookup Cells;
};

enum class Rule : std::uint8_t;

class Parser {
 public:
  explicit Parser(ErrorSink& errors) : Errors(errors) {}
  Parser(const Parser&) = delete;  // Top points into the parser's own stack
  Parser& operator=(const Parser&) = delete;

  // Reads the lexer's tokens and reduces as the tables say, until the parse is accepted (true;
  // Result() is then the value) or a syntax error ends it (false). The first step is always
  // taken, and a step in progress completes.
  bool Parse(Lexer& input, RuleContext& context);

  Ext80 Result() const { return Top->Value; }
  std::span<const StackEntry> Stack() const { return {ParseStack, Top + 1}; }

 private:
  StackEntry* PushEntry();
  void Shift(std::uint8_t state);
  void Reduce(Rule rule);
  void Keep(const std::optional<Ext80>& result);

  ErrorSink& Errors;
  Lexer* Input = nullptr;          // during Parse
  RuleContext* Context = nullptr;  // during Parse
  StackEntry ParseStack[kParseStackSize];
  StackEntry* Top = ParseStack;  // the last entry in use; ParseStack[0] is the bottom entry
  // The entry a reduction builds before it goes over the rule's first entry: its value and its
  // state. Its value is what the evaluation carries: a shifted number writes it, a rule that
  // reports a math error writes none, and a literal that fails to convert stands for it.
  StackEntry WorkEntry;
  const Token* Lookahead = nullptr;  // the token just read
};

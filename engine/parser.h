// The parser: a table-driven LR automaton of 30 states over ParseStack. It reads tokens from
// the lexer and, whenever a rule is complete, reduces it: the rule's value is computed at once
// and pushed, so no tree is built and nothing recurses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "cells.h"
#include "error_sink.h"
#include "lexer.h"
#include "token.h"

struct StackEntry {
  Ext80 Value = 0;         // a literal's value or a reduction's result
  std::uint8_t State = 0;  // the parser state entered when the entry was pushed
  Function Func = {};      // a function name's entry: its function
  Operator Op = {};        // an operator's entry: its operator
  CellRef Cell = {};       // a cell reference's entry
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

  // Reads the lexer's tokens and reduces as the tables say, until the parse is accepted (true;
  // Result() is then the value) or a syntax error ends it (false). The first step is always
  // taken, and a step in progress completes.
  bool Parse(Lexer& input, RuleContext& context);

  Ext80 Result() const { return ParseStack[StackCount - 1].Value; }
  std::span<const StackEntry> Stack() const { return {ParseStack, StackCount}; }

 private:
  void PushEntry(const StackEntry& entry);
  void Shift(std::uint8_t state);
  void Reduce(Rule rule);
  void Keep(const std::optional<Ext80>& result);

  ErrorSink& Errors;
  Lexer* Input = nullptr;          // during Parse
  RuleContext* Context = nullptr;  // during Parse
  StackEntry ParseStack[kParseStackSize];
  std::uint16_t StackCount = 0;  // entries in use; the top is ParseStack[StackCount - 1]
  // The entry a shift or a reduction builds before pushing it: a shift gives it what the token
  // carries, a reduction its value. Its value is what the evaluation carries: a rule that
  // reports a math error writes none, and a literal that fails to convert stands for it.
  StackEntry WorkEntry;
  Token Lookahead;  // the token just read
};

// The parser's tables: actions by state and lookahead, gotos by rule group and state, and the
// rules themselves. Exposed so that tests can name rules and walk the tables.
#pragma once

#include <cstdint>
#include <string_view>

#include "evaluate.h"

enum class Act : std::uint8_t { kError, kShift, kShiftCoded, kReduce, kMulOrReduce, kAccept };

struct Action {
  Act act = Act::kError;
  std::uint8_t target = 0;  // the state to shift to, or the rule to reduce by
  char code = 0;            // the OperatorCode a coded shift stores
};

enum RuleGroup : std::uint8_t { kExpr, kTerm, kPower, kSigned, kOperand, kPrimary };

struct Rule {
  RuleGroup group;
  std::uint8_t popped;  // entries the rule takes off the stack
  std::string_view text;
};

inline constexpr int kParserStates = 30;
inline constexpr int kRules = 17;

extern const Rule kRuleTable[kRules];
const Action& ActionFor(std::uint8_t state, TokenKind lookahead);
// The state entered after reducing a rule of the group onto state s; 0xFF where none arises.
std::uint8_t GotoFor(RuleGroup group, std::uint8_t s);

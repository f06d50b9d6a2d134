// The grammar as the tables implement it: precedence, associativity, the unary minus, where
// ">" and "<" may stand, ranges, and the limits of the stack.
#include "engine/parser.h"

#include "engine_test_support.h"

namespace {

struct GrammarCase {
  std::string name;
  std::string text;
  EvalStatus status;
  Ext80 value;
  long double tolerance = 0;
};

class Grammar : public testing::TestWithParam<GrammarCase> {};

TEST_P(Grammar, Evaluates) {
  const GrammarCase& c = GetParam();
  Engine engine;
  const Outcome out = EvaluateText(engine, c.text);
  EXPECT_EQ(out.status, c.status) << out.error;
  EXPECT_EQ(out.error, "");
  EXPECT_TRUE(Near(out.value, c.value, c.tolerance));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Grammar,
    testing::Values(GrammarCase{"TimesBeforePlus", "2+3*4", 1, 14},
                    GrammarCase{"TimesFirstThenPlus", "2*3+4", 1, 10},
                    GrammarCase{"MinusIsLeftAssociative", "10-2-3", 1, 5},
                    GrammarCase{"DivideThenTimes", "2/3*4", 1, 2.0L / 3.0L * 4.0L},
                    GrammarCase{"PowerIsRightAssociative", "2^3^2", 1, 512, 1e-17L},
                    GrammarCase{"MinusBindsTighterThanPower", "-2^2", 1, 4, 1e-18L},
                    GrammarCase{"MinusOnParenthesis", "-(2)^2", 1, 4, 1e-18L},
                    GrammarCase{"NegativeExponent", "2^-1", 1, 0.5L, 1e-18L},
                    GrammarCase{"SquareOfNegativeExponent", "2^-2^2", 1, 16, 1e-17L},
                    GrammarCase{"MinusAfterMinus", "3--2", 1, 5},
                    GrammarCase{"MinusAfterTimes", "3*-2", 1, -6},
                    GrammarCase{"NestedMinus", "-(-(1))", 1, 1},
                    GrammarCase{"GreaterAtOutermostLevel", "2>3", 1, 3},
                    GrammarCase{"LessAtOutermostLevel", "2<3", 1, 2},
                    GrammarCase{"CommentEndsTheExpression", "1+2;3", 1, 3},
                    GrammarCase{"Range", "A1:B2", 2, 0},
                    GrammarCase{"NegatedRange", "-A1:B2", 2, -0.0L},
                    GrammarCase{"RangeToAPower", "A1:B2^2", 2, 0},
                    GrammarCase{"RangeAsArgument", "SIN(A1:B2)", 2, 0},
                    GrammarCase{"MultiplicativeWords", "7 MOD 4 RMOD 2 % 50", 1, 0.5L, 1e-18L}),
    CaseName<GrammarCase>);

class SyntaxErrors : public testing::TestWithParam<const char*> {};

TEST_P(SyntaxErrors, ReportParenthesesOnce) {
  Engine engine;
  const Outcome out = EvaluateText(engine, GetParam());
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.error, " parentheses");
  EXPECT_TRUE(Near(out.value, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, SyntaxErrors,
                         testing::Values("--2", "+2", "(2>3)", "SIN(2>1)", "SIN 1", "2 3", "2(3)",
                                         "1+", "()", "(1))", "((1)", "A1:B2:C3", "A1:2", "2:3",
                                         "(1;2)", "*", "2**3"));

TEST(ParseStack, TwoHundredParenthesesOverrunTheStack) {
  Engine engine;
  EXPECT_EQ(EvaluateText(engine, std::string(200, '(')).error, " eval stack overrun");
  EXPECT_EQ(EvaluateText(engine, std::string(199, '(')).error, " parentheses");
}

TEST(ParseStack, DeepButBalancedNestingEvaluates) {
  Engine engine;
  const Outcome out = EvaluateText(engine, std::string(98, '(') + "2" + std::string(98, ')'));
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(Near(out.value, 2, 0));
}

TEST(ParseStack, AcceptLeavesTheBottomAndOneExpr) {
  Engine engine;
  EvaluateText(engine, "(1+2)*3");
  EXPECT_EQ(engine.StackCount, 2);
  EXPECT_EQ(engine.ParseStack[0].state, 0);
  EXPECT_EQ(engine.ParseStack[1].state, 1);
}

// Every state a shift or a goto can enter must have been given its own row: a row that is
// all errors would be a state the tables forgot.
TEST(ParserTables, EveryEnteredStateActs) {
  for (int state = 0; state < kParserStates; ++state) {
    bool acts = false;
    for (int token = 0; token < kTokenKinds; ++token)
      acts = acts || ActionFor(state, static_cast<TokenKind>(token)).act != Act::kError;
    EXPECT_TRUE(acts) << "state " << state;
  }
}

}  // namespace

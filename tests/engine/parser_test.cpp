// The grammar as the tables implement it: precedence, associativity, the unary minus, where
// ">" and "<" may stand, ranges, and the limits of the stack.
#include "engine/parser.h"

#include <random>
#include <set>
#include <vector>

#include "engine/parse_tables.h"
#include "tests/engine/engine_test_support.h"

namespace {

// There is no field for an error text because the cases of this suite must evaluate without any
// message.
struct GrammarCase {
  std::string name;
  std::string text;
  // 1 for a number, 2 where a cell range takes part; the range cases expect a zero value.
  EvalStatus status;
  Ext80 value;
  // Left at zero where the result must match without allowance; the cases that go through a power
  // or a percentage set a small one.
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

// The values are chosen to tell groupings apart. 2^3^2 is 2^9 = 512, where grouping from the left
// would give 64. -2^2 is (-2)^2 = 4, and 2^-2^2 is 2^4 = 16. The multiplicative words share one
// level and run from the left: 7 MOD 4 is 3, 3 RMOD 2 is 1, and 1 % 50 is 0.5.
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

// The whole message is compared, so a second report of the same error would fail the test as well.
TEST_P(SyntaxErrors, ReportParenthesesOnce) {
  Engine engine;
  const Outcome out = EvaluateText(engine, GetParam());
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.error, " parentheses");
  EXPECT_TRUE(Near(out.value, 0, 0));
}

// ">" is accepted only at the outermost level, so "(2>3)" fails where "2>3" passes. In "(1;2)" the
// semicolon starts a comment that hides the closing parenthesis. There is no unary plus, and a
// range needs a cell on both sides and cannot be chained.
INSTANTIATE_TEST_SUITE_P(Cases, SyntaxErrors,
                         testing::Values("--2", "+2", "(2>3)", "SIN(2>1)", "SIN 1", "2 3", "2(3)",
                                         "1+", "()", "(1))", "((1)", "A1:B2:C3", "A1:2", "2:3",
                                         "(1;2)", "*", "2**3"));

// The bottom state takes one entry, so 199 parentheses fill 200 entries and fail only at the end
// of the text, while the 200th finds no room.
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

// A parser of its own over a text, with no cells lent, in radian mode.
struct ParserRun {
  // The order of the members matters, since they are initialised as declared: the lexer and the
  // parser are built from errors, and context from emptyCells, cellsReady and lookedUp.
  ErrorSink errors;
  Lexer lexer{errors};
  Parser parser{errors};
  std::int32_t emptyCells = 0;
  bool cellsReady = true;
  CellsLookedUp lookedUp;
  RuleContext context{AngleFactorFor(AngleMode::kRadians),
                      {nullptr, 0, 0, emptyCells, cellsReady, lookedUp}};

  // The lexer must be started on the text before the parser draws tokens from it. The stack and
  // the messages remain readable afterwards, which the tests rely on.
  bool Parse(std::string_view text) {
    lexer.Start(text, {});
    return parser.Parse(lexer, context);
  }
  // The states are listed from the bottom of the stack up, the order in which ReadByTheGrid keeps
  // its own.
  std::vector<int> States() const {
    std::vector<int> states;
    for (const StackEntry& entry : parser.Stack()) states.push_back(entry.State);
    return states;
  }
};

// State 0 is the bottom, and state 1 is where the finished expression lands on it.
TEST(ParseStack, AcceptLeavesTheBottomAndOneExpr) {
  ParserRun run;
  EXPECT_TRUE(run.Parse("(1+2)*3"));
  EXPECT_EQ(run.States(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(Near(run.parser.Result(), 9, 0));
}

// The grids read the plain way, one cell at a time: every unit reduction is its own step
// through the goto grid. The parser lands a reduction in one step; on any text both must stop
// with the same states on the stack and the same messages.
Action CellOf(int state, TokenKind token) {
  // A token kind without a column of its own is an error in every state.
  for (int column = 0; column < kGridColumnCount; ++column)
    if (kGridColumns[column] == token) return grid::kActionGrid[state][column];
  return grid::err;
}

// The goto grid is turned round compared with the action grid: symbols are its rows, and its
// columns stand for states. A state without a column has no goto.
int GotoOf(Symbol symbol, int state) {
  for (int column = 0; column < grid::kGotoColumnCount; ++column)
    if (grid::kGotoColumns[column] == state)
      return grid::kGotoGrid[static_cast<int>(symbol)][column];
  return kNoState;
}

struct Reading {
  std::vector<int> states;
  std::string error;
};

// Marks in `reached` every cell of the action grid the reading acts on.
Reading ReadByTheGrid(std::string_view text, std::set<std::pair<int, int>>& reached) {
  ErrorSink errors;
  Lexer lexer(errors);
  lexer.Start(text, {});
  Reading reading{{0}, ""};
  // No value is computed in this reading, so a constant zero is passed wherever the lexer wants
  // one.
  Token lookahead = lexer.NextToken(Ext80{0});
  bool accepted = false;
  do {  // the first step is taken even after the first token failed
    const Action action = CellOf(reading.states.back(), lookahead.Kind);
    // Marked before acting, so that the accepting cell and a shift that overruns the stack are
    // counted too.
    reached.insert({reading.states.back(), lookahead.Kind});
    switch (action.Kind) {
      case Act::kError: errors.ReportSyntaxError("parentheses"); break;
      case Act::kAccept: accepted = true; break;
      case Act::kShift:
        if (reading.states.size() < kParseStackSize)
          reading.states.push_back(action.Target);
        else
          errors.ReportSyntaxError("eval stack overrun");
        lookahead = lexer.NextToken(Ext80{0});
        break;
      case Act::kReduce: {
        const RuleInfo& rule = InfoOf(static_cast<Rule>(action.Target));
        // Popping uncovers the state in which the rule began, and the goto is looked up from that
        // one. A unit rule pops one state and pushes one, so the depth stays the same.
        reading.states.resize(reading.states.size() - rule.Popped);
        const int next = GotoOf(rule.Produces, reading.states.back());
        EXPECT_NE(next, kNoState) << text;
        reading.states.push_back(next);
        break;
      }
    }
  } while (!accepted && !errors.HasSyntaxError());
  // Copied into a string because the sink ends with this function.
  reading.error.assign(errors.Messages().view());
  return reading;
}

// Texts that alternate operands and operators, with a stray piece now and then where an error
// may begin; numbers stay small so that no step overflows.
std::vector<std::string> Texts() {
  const std::vector<std::string> operands = {"1",  "2.5",  "0",      "A1",  "A1:B2", "-1",
                                             "(1", "SIN(", "EXP(2)", "(-2", "\xBD"};
  const std::vector<std::string> operators = {"+",   "-",    "*",    "/",    "^",   "%",    "AND",
                                              "OR",  ">",    "<",    "MOD",  "PAR", "QAR",  "DIAG",
                                              "PHI", "RMOD", "IMAG", "REAL", ")",   "\xB2", ";"};
  const std::vector<std::string> strays = {":", "(", ")", ")", "?", " ", "SIN", "-", "1", "A1"};
  // The seed is fixed and the standard prescribes the output of mt19937, so a failing text comes
  // back on the next run. Plain remainders keep the choice just as repeatable, which a library
  // distribution would not promise.
  std::mt19937 random(2024);
  auto pick = [&random](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  // The empty text and both sides of the stack limit are put in by hand, as pieces drawn at random
  // would hardly reach them.
  std::vector<std::string> texts = {"", std::string(200, '('), std::string(199, '(')};
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 14);
    // One piece in eight is a stray; otherwise even positions take operands and odd ones
    // operators, so that many texts get far before an error.
    for (int i = 0; i < length; ++i)
      text += random() % 8 == 0 ? pick(strays) : pick(i % 2 == 0 ? operands : operators);
    texts.push_back(text);
  }
  return texts;
}

TEST(ParserTables, LandingAgreesWithTheGridReadCellByCell) {
  std::set<std::pair<int, int>> reached;
  for (const std::string& text : Texts()) {
    const Reading expected = ReadByTheGrid(text, reached);
    ParserRun run;
    // A fault stops the parser in the middle of its work while the grid reading knows no
    // arithmetic, so the two stacks cannot be compared. The cells marked for the text still count.
    try {
      run.Parse(text);
    } catch (const FloatingPointFault&) {
      continue;
    }
    EXPECT_EQ(run.States(), expected.states) << text;
    // Only the two syntax messages are compared, since the parser also reports arithmetic errors
    // the grid reading cannot produce.
    const std::string_view error = run.errors.Messages().view();
    for (const std::string_view message : {" parentheses", " eval stack overrun"})
      EXPECT_EQ(error.find(message) != error.npos, expected.error.find(message) != error.npos)
          << text << " gave" << error;
  }
  // Every shift and the accept of the grid is taken by some text.
  int cells = 0;
  for (int state = 0; state < kStates; ++state) {
    for (int column = 0; column < kGridColumnCount; ++column) {
      const Act act = grid::kActionGrid[state][column].Kind;
      if (act != Act::kShift && act != Act::kAccept) continue;
      ++cells;
      EXPECT_TRUE(reached.count({state, kGridColumns[column]})) << state << " " << column;
    }
  }
  // Guards the loop above against passing because it found hardly any cells to check.
  EXPECT_GT(cells, 90);
}

}  // namespace

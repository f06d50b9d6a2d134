// The road of one Enter through a session: what the result line shows with a table of cells
// lent, what the digits box and the selector show afterwards, commas swapped, the last result,
// what enters the history and what a fault leaves.
#include "session/session.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"

namespace {

struct CellEnterCase {
  const char* Name;
  const char* Expression;
  const char* Shown;
  ResultColour Colour;
  int CellsMissing;
};

// A1 1.5, A2 text, A3 not ready, B1 missing, B2 4.
// clang-format off
constexpr CellEnterCase kCellEnterCases[] = {
  {"OneCell",        "A1*2",        "3",                  ResultColour::kBlack, 0},
  {"Range",          "A1:A1+B2",    "5.5",                ResultColour::kBlack, 0},
  {"TextCell",       "A1+A2",       "Err 1 cell missing or empty", ResultColour::kRed,   1},
  {"MissingCells",   "B1+B1:B2",    "Err 2 cells missing or empty", ResultColour::kRed,  2},
  {"NotReady",       "A3",          "Err cells not ready", ResultColour::kRed,  0},
  {"MathError",      "SQRT(-A1)",   "Err SQRT(<0)",       ResultColour::kRed,   0},
  {"NoCellAtAll",    "1+2",         "3",                  ResultColour::kBlack, 0},
};
// clang-format on

class EnterWithCells : public testing::TestWithParam<CellEnterCase> {
 protected:
  EnterWithCells() {
    A1.Value = 1.5L;
    A2.Kind = 0;
    A3.Kind = 2;
    A3.Ready = 0;
    B2.Value = 4;
    Grid[CellSlot('A', 1)] = &A1;
    Grid[CellSlot('A', 2)] = &A2;
    Grid[CellSlot('A', 3)] = &A3;
    Grid[CellSlot('B', 2)] = &B2;
    Calc.LendCells(&Grid, 'A', 1);
    // Counts of earlier lines do not leak into this one: an earlier line missed seven cells.
    Calc.Enter("B1+B1+B1+B1+B1+B1+B1");
    Calc.Enter("77");
  }
  CellRecord A1, A2, A3, B2;
  CellTable Grid{};
  Session Calc{NumberSettings{}, HistoryUse::kNone};
};

TEST_P(EnterWithCells, ShowsTheValueOnlyWhenEveryCellWasThere) {
  const CellEnterCase& c = GetParam();
  ASSERT_EQ(Calc.Evaluator().EmptyCellCount(), 7);
  ASSERT_EQ(Calc.LastResult(), 77);
  const EnterOutcome outcome = Calc.Enter(c.Expression);
  EXPECT_EQ(outcome.ResultText, c.Shown);
  EXPECT_EQ(outcome.Colour, c.Colour);
  EXPECT_EQ(outcome.CellsMissing, c.CellsMissing);
  // Only a shown value becomes the last result.
  EXPECT_EQ(Calc.LastResult(), c.Colour == ResultColour::kBlack ? outcome.Value : 77);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterWithCells, testing::ValuesIn(kCellEnterCases),
                         CaseName<CellEnterCase>);

TEST(EnterWithoutCells, ACellReferenceIsAFailure) {
  Session calc(NumberSettings{});
  const EnterOutcome outcome = calc.Enter("A1+1");
  EXPECT_EQ(outcome.Status, 2);
  EXPECT_EQ(outcome.ResultText, "=== Error ===");
  EXPECT_EQ(outcome.Colour, ResultColour::kRed);
  EXPECT_TRUE(calc.History().empty());
}

// One Enter after another, as the window makes them: the controls set before, the outcome and
// the session's values read after.
TEST(Enter, TrimsEvaluatesFormatsAndEntersTheHistory) {
  Session calc(NumberSettings{});
  const EnterOutcome outcome = calc.Enter("  1/3 ;third  ");
  EXPECT_TRUE(outcome.Evaluated);
  EXPECT_EQ(outcome.Trimmed, "1/3 ;third");
  EXPECT_EQ(outcome.Rest, "THIRD");
  EXPECT_EQ(outcome.ResultText, "0.333333333333333333");
  EXPECT_EQ(outcome.Colour, ResultColour::kBlack);
  EXPECT_TRUE(outcome.Added.Inserted);
  EXPECT_EQ(calc.History(), HistoryList{"1/3 ;third"});
  EXPECT_EQ(calc.LastResult(), outcome.Value);

  // The same text again (in other letters) is no new item.
  EXPECT_FALSE(calc.Enter("1/3 ;THIRD").Added.Inserted);
  EXPECT_EQ(calc.History().size(), 1u);
}

TEST(Enter, EmptyTextEvaluatesNothing) {
  Session calc(NumberSettings{});
  calc.Enter("5");
  const EnterOutcome outcome = calc.Enter(" \t ");
  EXPECT_FALSE(outcome.Evaluated);
  EXPECT_EQ(outcome.Colour, ResultColour::kUnchanged);
  EXPECT_EQ(calc.LastResult(), 5);
  EXPECT_EQ(calc.History().size(), 1u);
}

TEST(Enter, FailureKeepsLastResultDigitsAndHistory) {
  Session calc(NumberSettings{});
  calc.Enter("5");
  calc.SetDigitsText("1X");  // corrected only by a success
  const EnterOutcome outcome = calc.Enter("(1/0");
  EXPECT_EQ(outcome.ResultText, "Err /0 parentheses");
  EXPECT_EQ(outcome.ErrorText, " /0 parentheses");
  EXPECT_EQ(outcome.Colour, ResultColour::kRed);
  EXPECT_EQ(calc.LastResult(), 5);
  EXPECT_EQ(calc.DigitsText(), "1X");
  EXPECT_EQ(calc.History(), HistoryList{"5"});
}

// The digits text is corrected by the success it was read at; the corrected count shows from
// the next Enter on. No item selected: the general layout, 14 digits, and the first item.
TEST(Enter, DigitsAndDisplayItemAfterASuccess) {
  Session calc(NumberSettings{});
  calc.SetDisplayItem(DisplayLayout::kFixed);
  calc.SetDigitsText("1X");
  // The fixed layout at once, with the four decimals in force before.
  EXPECT_EQ(calc.Enter("2/3").ResultText, "0.6667");
  EXPECT_EQ(calc.DigitsText(), "1");
  EXPECT_EQ(calc.Enter("2/3").ResultText, "0.7");
  EXPECT_EQ(calc.Format().DisplayMode, DisplayLayout::kFixed);

  calc.SetDisplayItem(std::nullopt);
  const EnterOutcome none = calc.Enter("2/3");
  EXPECT_TRUE(none.SelectFirstDisplayItem);
  EXPECT_EQ(none.ResultText, "0.66666666666667");
  EXPECT_EQ(calc.DigitsText(), "14");
  EXPECT_EQ(calc.SelectedDisplayItem(), DisplayLayout::kGeneral);
}

TEST(Enter, SwapsCommasAndDotsLast) {
  Session calc(NumberSettings{".", ",", "$", 0, 1});
  calc.SetDisplayItem(DisplayLayout::kNumber);
  calc.SetDigitsText("2");
  calc.SetSwapCommas(true);
  EXPECT_EQ(calc.Enter("1234567.891").ResultText, "1.234.567,89");
  calc.SetSwapCommas(false);
  EXPECT_EQ(calc.Enter("1234567.891").ResultText, "1,234,567.89");
}

TEST(Enter, AngleModeReachesTheEngine) {
  Session calc(NumberSettings{});
  EXPECT_EQ(calc.Enter("SIN(90)").ResultText, "1");
  calc.SetAngleMode(AngleMode::kRadians);
  EXPECT_EQ(calc.Evaluator().Angles(), AngleMode::kRadians);
  EXPECT_EQ(calc.Enter("SIN(90)").ResultText, "0.893996663600557891");
}

// A fault leaves the result line, the last result and the history alone; the messages reported
// before it come along.
TEST(Enter, FaultChangesNothing) {
  Session calc(NumberSettings{});
  calc.Enter("5");
  const EnterOutcome outcome = calc.Enter("1/0+1E4000*1E4000");  // the division runs on
  ASSERT_EQ(outcome.Fault, FloatingPointFault::kOverflow);
  EXPECT_EQ(outcome.Colour, ResultColour::kUnchanged);
  EXPECT_EQ(outcome.ResultText, "");
  EXPECT_EQ(outcome.ErrorText, " /0");
  EXPECT_EQ(calc.LastResult(), 5);
  EXPECT_EQ(calc.History(), HistoryList{"5"});
}

// The window's history is the file's, and a success at the 37th place pushes the last one out.
TEST(Enter, ReportsTheItemPushedOut) {
  Session calc(NumberSettings{});
  HistoryList full;
  for (int i = 1; i <= 36; ++i) full.push_back(std::to_string(i));
  calc.SetHistory(full);
  const EnterOutcome outcome = calc.Enter("0");
  EXPECT_TRUE(outcome.Added.Inserted);
  EXPECT_EQ(outcome.Added.Dropped, "36");
  EXPECT_EQ(calc.History().size(), 36u);
  EXPECT_EQ(calc.History().front(), "0");
}

TEST(Enter, CommandLineSessionKeepsNoHistory) {
  Session calc(NumberSettings{}, HistoryUse::kNone);
  EXPECT_FALSE(calc.Enter("1+2").Added.Inserted);
  EXPECT_TRUE(calc.History().empty());
}

}  // namespace

// The road of one Enter with a table of cells lent: when a value from cell references is shown,
// and what the result line says when cells were missing.
#include "enter.h"

#include <gtest/gtest.h>

#include "case_name.h"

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
    ExprEngine.LendCells(&Grid, 'A', 1);
    // Counts of earlier lines do not leak into this one: an earlier line missed seven cells.
    Text255 earlier("B1+B1+B1+B1+B1+B1+B1");
    EvalStatus status = 0;
    bool ready = true;
    ExprEngine.Evaluate(earlier.Ref(), status, ready);
    ExprEngine.SetLastResult(77);
  }
  CellRecord A1, A2, A3, B2;
  CellTable Grid{};
  Engine ExprEngine;
  DisplayControls Controls;
  FormatFields Fields;
  NumberSettings Settings;
};

TEST_P(EnterWithCells, ShowsTheValueOnlyWhenEveryCellWasThere) {
  const CellEnterCase& c = GetParam();
  ASSERT_EQ(ExprEngine.EmptyCellCount(), 7);
  const EnterOutcome outcome = RunEnter(ExprEngine, c.Expression, Controls, Fields, Settings, nullptr);
  EXPECT_EQ(outcome.ResultText, c.Shown);
  EXPECT_EQ(outcome.Colour, c.Colour);
  EXPECT_EQ(outcome.CellsMissing, c.CellsMissing);
  // Only a shown value becomes the last result.
  EXPECT_EQ(ExprEngine.LastResult(), c.Colour == ResultColour::kBlack ? outcome.Value : 77);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterWithCells, testing::ValuesIn(kCellEnterCases),
                         CaseName<CellEnterCase>);

TEST(EnterWithoutCells, ACellReferenceIsAFailure) {
  Engine engine;
  DisplayControls controls;
  FormatFields fields;
  const EnterOutcome outcome = RunEnter(engine, "A1+1", controls, fields, NumberSettings{}, nullptr);
  EXPECT_EQ(outcome.Status, 2);
  EXPECT_EQ(outcome.ResultText, "=== Error ===");
  EXPECT_EQ(outcome.Colour, ResultColour::kRed);
}

}  // namespace

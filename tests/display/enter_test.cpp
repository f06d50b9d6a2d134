// The road of one Enter with a table of cells lent: when a value from cell references is shown,
// and what the result line says when cells were missing.
#include "display/enter.h"

#include <gtest/gtest.h>

#include "case_name.h"

namespace {

struct CellEnterCase {
  const char* name;
  const char* expression;
  const char* shown;
  ResultColour colour;
  int cellsMissing;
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
    a1_.Value = 1.5L;
    a2_.Kind = 0;
    a3_.Kind = 2;
    a3_.Ready = 0;
    b2_.Value = 4;
    grid_[CellSlot('A', 1)] = &a1_;
    grid_[CellSlot('A', 2)] = &a2_;
    grid_[CellSlot('A', 3)] = &a3_;
    grid_[CellSlot('B', 2)] = &b2_;
    engine_.CellGrid = &grid_;
    engine_.CurrentColumn = 'A';
    engine_.CurrentRow = 1;
    engine_.EmptyCellCount = 7;  // counts of earlier lines do not leak into this one
    engine_.LastResult = 77;
  }
  CellRecord a1_, a2_, a3_, b2_;
  CellTable grid_{};
  Engine engine_;
  DisplayControls controls_;
  FormatFields fields_;
  NumberSettings settings_;
};

TEST_P(EnterWithCells, ShowsTheValueOnlyWhenEveryCellWasThere) {
  const CellEnterCase& c = GetParam();
  const EnterOutcome outcome = RunEnter(engine_, c.expression, controls_, fields_, settings_, nullptr);
  EXPECT_EQ(outcome.resultText, c.shown);
  EXPECT_EQ(outcome.colour, c.colour);
  EXPECT_EQ(outcome.cellsMissing, c.cellsMissing);
  // Only a shown value becomes the last result.
  EXPECT_EQ(engine_.LastResult, c.colour == ResultColour::kBlack ? outcome.value : 77);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterWithCells, testing::ValuesIn(kCellEnterCases),
                         CaseName<CellEnterCase>);

TEST(EnterWithoutCells, ACellReferenceIsAFailure) {
  Engine engine;
  DisplayControls controls;
  FormatFields fields;
  const EnterOutcome outcome = RunEnter(engine, "A1+1", controls, fields, NumberSettings{}, nullptr);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.resultText, "=== Error ===");
  EXPECT_EQ(outcome.colour, ResultColour::kRed);
}

}  // namespace

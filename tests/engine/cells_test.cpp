// Cell references and ranges against a small host table: lookups, counting of missing cells,
// readiness, rounding by the current cell's flags, corner order, positions off the table and
// the cells a call looked up.
#include <initializer_list>
#include <memory>
#include <string>

#include "tests/engine/engine_test_support.h"

namespace {

class CellHost : public testing::Test {
 protected:
  void SetUp() override {
    table_.fill(nullptr);
    // A1..A3 and B1..B3 hold 1..6, column by column.
    int n = 1;
    for (char column : {'A', 'B'})
      for (int row = 1; row <= 3; ++row) Put(column, row, n++);
    Current('Z', 99);
  }

  // The current cell, with the table lent.
  void Current(char column, std::int32_t row) { engine_.LendCells(&table_, column, row); }

  CellRecord& Put(char column, int row, Ext80 value, std::uint8_t kind = 1) {
    records_.push_back(std::make_unique<CellRecord>());
    CellRecord& record = *records_.back();
    record.Kind = kind;
    record.Value = value;
    table_[CellSlot(column, row)] = &record;
    return record;
  }

  Outcome Eval(std::string_view text, bool* ready = nullptr) {
    Text255 expr(text);
    Outcome out;
    bool cellsReady = true;
    out.value = engine_.Evaluate(expr.Ref(), out.status, cellsReady);
    out.error.assign(engine_.ErrorText().view());
    if (ready != nullptr) *ready = cellsReady;
    return out;
  }

  Engine engine_;
  CellTable table_;
  std::vector<std::unique_ptr<CellRecord>> records_;
};

TEST_F(CellHost, RangesSumInAnyCornerOrder) {
  for (const char* text : {"A1:B3", "B3:A1", "A3:B1", "B1:A3"}) {
    const Outcome out = Eval(text);
    EXPECT_EQ(out.status, 2) << text;
    EXPECT_TRUE(Near(out.value, 21, 0)) << text;
  }
  EXPECT_TRUE(Near(Eval("A2:A2").value, 2, 0));
  EXPECT_TRUE(Near(Eval("B2").value, 5, 0));
}

TEST_F(CellHost, SumRunsColumnByColumn) {
  // 1e20 + (-1e20) + 1 only survives when the large values meet first: A1, A2, then B1.
  Put('A', 1, 1e20L);
  Put('A', 2, -1e20L);
  Put('B', 1, 1);
  Put('B', 2, 0);
  EXPECT_TRUE(Near(Eval("A1:B2").value, 1, 0));
}

TEST_F(CellHost, MissingAndEmptyCellsAreCounted) {
  Put('C', 1, 42, /*kind=*/0);
  EXPECT_TRUE(Near(Eval("D1").value, 0, 0));
  EXPECT_EQ(engine_.EmptyCellCount(), 1);
  EXPECT_TRUE(Near(Eval("C1").value, 42, 0));  // an empty record still gives its value
  EXPECT_EQ(engine_.EmptyCellCount(), 2);
  Eval("D1:D3");
  EXPECT_EQ(engine_.EmptyCellCount(), 5);
}

TEST_F(CellHost, CellsNotReadyClearTheFlag) {
  Put('C', 1, 3, /*kind=*/2).Ready = 0;
  Put('C', 2, 4, /*kind=*/2).Ready = 1;
  bool ready = true;
  EXPECT_TRUE(Near(Eval("C2", &ready).value, 4, 0));
  EXPECT_TRUE(ready);
  EXPECT_TRUE(Near(Eval("C1", &ready).value, 3, 0));
  EXPECT_FALSE(ready);
}

TEST_F(CellHost, CurrentCellFlagsRoundRangesButNotSingleCells) {
  Put('C', 1, 1.005L);
  Put('C', 2, 2.004L);
  for (std::uint8_t flags : {1, 2}) {
    Put('D', 9, 0).Flags = flags;
    Current('D', 9);
    EXPECT_TRUE(Near(Eval("C1:C2").value, 3.01L, 1e-18L)) << int(flags);
    EXPECT_TRUE(Near(Eval("C1").value, 1.005L, 0));
  }
  Put('D', 9, 0).Flags = 4;  // other bits do not round
  EXPECT_TRUE(Near(Eval("C1:C2").value, Ext80{1.005L} + Ext80{2.004L}, 0));  // the cells' own sum
}

TEST_F(CellHost, CurrentCellStandsInForAtAndRowZero) {
  Current('B', 2);
  EXPECT_TRUE(Near(Eval("@3").value, 6, 0));
  EXPECT_TRUE(Near(Eval("A0").value, 2, 0));
  EXPECT_TRUE(Near(Eval("A100").value, 2, 0));
}

TEST_F(CellHost, PositionsOffTheTableReadNothingAndCountAsMissing) {
  Current(0, 0);  // a host that never set its current cell
  const int before = engine_.EmptyCellCount();
  EXPECT_TRUE(Near(Eval("@1").value, 0, 0));
  EXPECT_TRUE(Near(Eval("A0").value, 0, 0));
  EXPECT_EQ(engine_.EmptyCellCount(), before + 2);
  Current(0, 300);  // only the low byte of the row reaches a reference: 44
  EXPECT_TRUE(Near(Eval("A0").value, 0, 0));
  EXPECT_EQ(Eval("@1:A0").status, 2);  // a range from column 0 runs over 65 columns off the table
}

// The cells a call looked up, as a host names those that held no number: each once, in the
// order first looked up, a range's column by column.
TEST_F(CellHost, NameTheCellsTheLastCallLookedUp) {
  const auto lookedUp = [&](const char* text) {
    Eval(text);
    std::string names;
    for (const int slot : engine_.LookedUpCells().InOrder())
      names.append(names.empty() ? "" : " ")
          .append(1, CellSlotColumn(slot))
          .append(std::to_string(CellSlotRow(slot)));
    return names;
  };
  struct Case {
    const char* text;
    const char* names;
  };
  Current('C', 7);
  // clang-format off
  for (const Case& c : std::initializer_list<Case>{
      {"A1+b2:C3*2",        "A1 B2 B3 C2 C3"},
      {"C3:B2",             "B2 B3 C2 C3"},
      {"B3+A1:B3",          "B3 A1 A2 A3 B1 B2"},    // a cell already looked up is not named again
      {"@1+A0+A100",        "C1 A7"},                // "@" and rows off the table: the current cell's
      {"RND2(2E5+E5)",      "E5"},                   // words and exponents name no cell
      {"A1+A1",             "A1"},
      {"1+2;A1",            ""},                     // the text after ";" is a note
      {"Z99",               "Z99"},
      {"1",                 ""},                     // nothing left from the call before
  }) {
    // clang-format on
    EXPECT_EQ(lookedUp(c.text), c.names) << c.text;
  }
  Current(0, 0);  // positions off the table are read nowhere and named nowhere
  EXPECT_EQ(lookedUp("@1+A0"), "");
  engine_.LendCells(nullptr, 'C', 7);
  EXPECT_EQ(lookedUp("A1:B3"), "");
}

TEST(Cells, WithoutTableReferencesGiveZeroAndCountNothing) {
  Engine engine;
  for (const char* text : {"A1", "A1:B3", "-A1:B2", "2*A1+1"}) {
    const Outcome out = EvaluateText(engine, text);
    EXPECT_EQ(out.status, 2) << text;
    EXPECT_EQ(out.error, "") << text;
  }
  EXPECT_TRUE(Near(EvaluateText(engine, "2*A1+1").value, 1, 0));
  EXPECT_EQ(engine.EmptyCellCount(), 0);
}

}  // namespace

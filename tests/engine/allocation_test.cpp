// An evaluation allocates nothing: not on success, not on any error path, not in the slow
// path of the number reader.
#include "testkit/alloc_counter.h"
#include "tests/engine/engine_test_support.h"

namespace {

// The allocations of one evaluation.
std::size_t AllocationsOf(Engine& engine, const char* text) {
  Text255 expr(text);
  EvalStatus status = 0;
  bool ready = true;
  const std::size_t before = AllocationCount();
  engine.Evaluate(expr.Ref(), status, ready);
  return AllocationCount() - before;
}

TEST(Allocation, EvaluateAllocatesNothing) {
  Engine engine;
  engine.SetLastResult(3);
  EvaluateText(engine, "1.5");  // warm-up
  for (const char* text :
       {"2+3*4", "SQRT(10,22+3,6774)", "1/0", "(((", "?", "1.2345678901234567890123456789E-4000",
        "123456789012345678901234567890", "45\xB0" "30'15\"", "3\xB2", "A1:B3+@5", "$*PI;note",
        "SIN(30)+ASIN(0.5)+TANH(2)+ROUND(2.5)", "1E+", "3E9 AND 1", "2^0.5", "(-2)^-3"}) {
    EXPECT_EQ(AllocationsOf(engine, text), 0u) << text;
  }
}

// With a table lent, every lookup is also recorded for the host: in fixed memory.
TEST(Allocation, CellLookupsAllocateNothing) {
  Engine engine;
  CellTable table{};
  CellRecord record;
  table[CellSlot('B', 2)] = &record;
  engine.LendCells(&table, 'C', 7);
  EvaluateText(engine, "A1");  // warm-up
  for (const char* text : {"A1:Z99+B2", "@1+A0+A1:A1", "B2*(C3:D4", "A1:Z99+A1:Z99"}) {
    EXPECT_EQ(AllocationsOf(engine, text), 0u) << text;
  }
}

TEST(Allocation, CounterSeesAllocations) {
  const std::size_t before = AllocationCount();
  std::string* grown = new std::string(100, 'x');
  delete grown;
  EXPECT_GE(AllocationCount() - before, 2u);
}

}  // namespace

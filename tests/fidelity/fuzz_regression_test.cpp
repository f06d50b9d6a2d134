// Inputs the fuzz targets found, kept as ordinary cases: an evaluation must not depend on the
// call before it, and an operand the processor refuses must end as the invalid-operation fault
// whatever the compiler makes of the not-a-number test.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"
#include "testkit/mpfr_reference.h"

namespace {

// A literal whose exponent has no digits reports itself and stands for the value the evaluation
// carries, 0 where nothing came before it. It must not be whatever the engine's working entry
// held from the call before.
struct HistoryCase {
  std::string name;
  std::string previous;  // evaluated first on the same engine
  std::string text;
  EvalStatus status;
  std::string error;
};

class AfterAnyCall : public testing::TestWithParam<HistoryCase> {};

TEST_P(AfterAnyCall, GivesWhatAFreshEngineGives) {
  const HistoryCase& c = GetParam();
  SetUpFloatingPointUnit();
  Engine fresh;
  const Evaluation alone = EvaluateText(fresh, c.text);
  EXPECT_FALSE(alone.fault);
  EXPECT_EQ(alone.status, c.status);
  EXPECT_EQ(alone.error, c.error);

  Engine used;
  EvaluateText(used, c.previous);
  const Evaluation after = EvaluateText(used, c.text);
  EXPECT_FALSE(after.fault) << "fault after " << c.previous;
  EXPECT_EQ(after.status, c.status) << "after " << c.previous;
  EXPECT_EQ(after.error, c.error) << "after " << c.previous;
}

INSTANTIATE_TEST_SUITE_P(MissingExponentDigits, AfterAnyCall,
                         testing::Values(
                             // 0 * 1E4000 is 0; 1E4000 * 1E4000 would overflow.
                             HistoryCase{"AfterHugeValue", "1E4000", "2E+*1E4000", 9, " \"2E+\""},
                             // 0 ^ 0.5 fails; 5 ^ 0.5 would not.
                             HistoryCase{"AfterPositiveValue", "5", "2E+^0.5", 9, " \"2E+\" ^"},
                             // LN(0) reports "Log0"; LN(5) would not.
                             HistoryCase{"AfterPositiveArgument", "5", "LN(2E-)", 9,
                                         " \"2E-\" Log0"}),
                         CaseName<HistoryCase>);

// AND, OR and MOD convert their operands to integers; a last result the processor cannot
// compare (a not-a-number, or an encoding it refuses) must stop the evaluation as an invalid
// operation. A compiler may decide not-a-number by bit tests that let such encodings through to
// a float-to-integer conversion, which is undefined behaviour.
struct RefusedOperandCase {
  std::string name;
  std::uint16_t signExponent;
  std::uint64_t significand;
};

class RefusedOperand : public testing::TestWithParam<RefusedOperandCase> {};

TEST_P(RefusedOperand, EndsAsInvalidOperation) {
  const RefusedOperandCase& c = GetParam();
  SetUpFloatingPointUnit();
  for (const char* text : {"$ MOD 3", "7 MOD $", "5 AND $", "$ OR 1"}) {
    Engine engine;
    engine.SetLastResult(MakeExt80(c.signExponent, c.significand));
    const Evaluation got = EvaluateText(engine, text);
    EXPECT_TRUE(got.fault) << text << " gave status " << got.status << " " << got.error;
    EXPECT_EQ(got.faultKind, FloatingPointFault::kInvalid) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, RefusedOperand,
    testing::Values(RefusedOperandCase{"QuietNaN", 0x7FFF, 0xC000000000000000},
                    RefusedOperandCase{"FoundByFuzzing", 0x007E, 0x0000006030001C3E},
                    RefusedOperandCase{"Unnormal", 0x3FFF, 0x4000000000000000},
                    RefusedOperandCase{"PseudoNaN", 0x7FFF, 0x4000000000000001},
                    RefusedOperandCase{"PseudoInfinity", 0xFFFF, 0x0000000000000000}),
    CaseName<RefusedOperandCase>);

}  // namespace

// Evaluate's contract: status word, value, accumulated error text, the text after ";",
// whether cells are ready, start-up values and floating-point faults.
#include <string>

#include "tests/engine/engine_test_support.h"

namespace {

struct ContractCase {
  std::string name;
  std::string text;
  EvalStatus status;
  Ext80 value;
  std::string error;
  std::string rest;
};

class EvaluateContract : public testing::TestWithParam<ContractCase> {};

TEST_P(EvaluateContract, GivesStatusValueErrorAndRest) {
  const ContractCase& c = GetParam();
  Engine engine;
  const Outcome out = EvaluateText(engine, c.text);
  EXPECT_EQ(out.status, c.status);
  EXPECT_TRUE(Near(out.value, c.value, 0));
  EXPECT_EQ(out.error, c.error);
  EXPECT_EQ(out.rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateContract,
    testing::Values(
        ContractCase{"CommentComesBackUpperCase", "1+2;note", 1, 3, "", "NOTE"},
        ContractCase{"CommentKeepsLeadingBlank", "2; x", 1, 2, "", " X"},
        ContractCase{"WholeTextLeavesNoRest", "1+2", 1, 3, "", ""},
        ContractCase{"EmptyText", "", 0, 0, " parentheses", ""},
        ContractCase{"UnknownFirstCharacter", "?", 0, 0, " ? parentheses", "?"},
        ContractCase{"MathThenSyntaxError", "1/0)", 0, 0, " /0 parentheses", "1/0)"},
        ContractCase{"MathErrorAlone", "1/0", 9, 0, " /0", "1/0"},
        ContractCase{"MathErrorsAccumulate", "1/0+LN(0)", 9, 0, " /0 Log0", "1/0+LN(0)"},
        ContractCase{"CellWithoutTable", "A1+1", 2, 1, "", ""},
        ContractCase{"CellAndMathError", "A1/0+1/0", 10, 0, " /0", "A1/0+1/0"},
        ContractCase{"SyntaxErrorHidesMathError", "1/0+3E9 AND 1", 0, 0, " /0 Integer",
                     "1/0+3E9 AND 1"},
        ContractCase{"NegativeZeroResult", "-0", 1, -0.0L, "", ""}),
    CaseName<ContractCase>);

TEST(Evaluate, FailedCallLeavesNothingBehind) {
  Engine engine;
  EvaluateText(engine, "(1/0");
  const Outcome out = EvaluateText(engine, "2*3");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(Near(out.value, 6, 0));
  EXPECT_EQ(out.error, "");
}

TEST(Evaluate, ErrorTextStopsAtExactly255Characters) {
  // Each "1E+" reports seven characters ( "1E+" in quotes), so 63 of them pass 255.
  std::string text;
  for (int i = 0; i < 63; ++i) text += "1E++";
  text.pop_back();
  Engine engine;
  const Outcome out = EvaluateText(engine, text);
  EXPECT_EQ(out.status, 9);
  ASSERT_EQ(out.error.size(), 255u);
  std::string expected;
  for (int i = 0; i < 63; ++i) expected += " \"1E+\"";
  EXPECT_EQ(out.error, expected.substr(0, 255));
}

TEST(Evaluate, CellsReadyStaysSetWithoutCells) {
  Engine engine;
  for (const char* text : {"1+2", "(", "1/0", "A1+1"}) {
    Text255 expr(text);
    EvalStatus status = 0;
    bool ready = true;
    engine.Evaluate(expr.Ref(), status, ready);
    EXPECT_TRUE(ready) << text;
  }
}

TEST(Evaluate, RestIsCutToTheCallersCapacity) {
  Engine engine;
  ShortString<5> expr("1;abcdefgh");
  EXPECT_EQ(expr.view(), "1;abc");  // the caller's own text is already cut at its capacity
  EvalStatus status = 0;
  bool ready = true;
  engine.Evaluate(expr.Ref(), status, ready);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(expr.view(), "ABC");
}

TEST(Evaluate, StartUpValues) {
  Engine engine;
  EXPECT_TRUE(Near(DegToRad, 0.0174532925199432957691L, 0));
  EXPECT_EQ(SignExponentOf(DegToRad), 0x3FF9);
  EXPECT_EQ(SignificandOf(DegToRad), 0x8EFA351294E9C8AEull);
  EXPECT_EQ(SignExponentOf(HalfPi), 0x3FFF);
  EXPECT_EQ(SignificandOf(HalfPi), 0xC90FDAA22168C235ull);
  // RT2 and RT3 stand for the processor's extended square roots of 2 and 3.
  volatile long double two = 2, three = 3;
  EXPECT_TRUE(Near(Sqrt2, std::sqrt(static_cast<long double>(two)), 0));
  EXPECT_EQ(SignificandOf(Sqrt2), 0xB504F333F9DE6484ull);
  EXPECT_TRUE(Near(Sqrt3, std::sqrt(static_cast<long double>(three)), 0));
  EXPECT_EQ(engine.Angles(), AngleMode::kDegrees);
  EXPECT_TRUE(SameBits(engine.AngleFactor(), DegToRad));
  EXPECT_TRUE(SameBits(engine.LastResult(), 0));
  EXPECT_EQ(engine.CellGrid(), nullptr);
  EXPECT_EQ(engine.EmptyCellCount(), 0);
}

TEST(Evaluate, LastResultIsReadWhereverItStands) {
  Engine engine;
  engine.SetLastResult(7);
  EXPECT_TRUE(Near(EvaluateText(engine, "$+1").value, 8, 0));
  EXPECT_TRUE(Near(EvaluateText(engine, ",*2").value, 14, 0));
  EXPECT_TRUE(Near(EvaluateText(engine, "1.2.3").value, 0, 0));  // 1.2, then "." and 3 side by side
  EXPECT_EQ(EvaluateText(engine, "1.2.3").error, " parentheses");
}

// The value a failing rule leaves for the rest of the evaluation, one row at least per rule that
// reports an error. Most rules write no result, so the evaluation goes on with the value it
// carries: the argument of a function, the right operand of an operator. Three rules leave the
// values of their own: the arc sine +-pi/2, which ASIN and ACOS then use as any other; the
// hyperbolic functions 0; a negative base's power the running product that passed 1e1000, or
// its reciprocal. A literal that fails to convert
// stands for the last value of the evaluation, 0 at its start, so that no evaluation depends on
// the one before. What follows (a division by that value, say) shows which value went on.
struct CarriedCase {
  std::string name;
  std::string text;
  EvalStatus status;
  std::string error;
  bool radians = false;
};

class MathErrorValue : public testing::TestWithParam<CarriedCase> {};

TEST_P(MathErrorValue, IsTheValueTheRuleLeaves) {
  const CarriedCase& c = GetParam();
  Engine engine;
  engine.SetAngleMode(c.radians ? AngleMode::kRadians : AngleMode::kDegrees);
  engine.SetLastResult(99);  // nothing of the host's values stands in for a missing result
  const Outcome out = EvaluateText(engine, c.text);
  EXPECT_EQ(out.status, c.status);
  EXPECT_EQ(out.error, c.error);
  EXPECT_TRUE(Near(out.value, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MathErrorValue,
    testing::Values(
        // Operators: the right operand stays.
        CarriedCase{"ParKeepsItsRightOperand", "1/(3 PAR -3)", 9, " PAR"},
        CarriedCase{"ParKeepsItsRightOperandExactly", "1/(3 PAR -3 +3)", 9, " PAR /0"},
        CarriedCase{"DivisionKeepsItsZero", "1/(7/0)", 9, " /0 /0"},
        CarriedCase{"ModKeepsItsDivisor", "1/(7 MOD 0.4)", 9, " /0"},
        CarriedCase{"ModKeepsItsDivisorExactly", "1/(7 MOD 0.4 - 0.4)", 9, " /0 /0"},
        CarriedCase{"ModDivisorBeyondIntegers", "1/(7 MOD 3E9)", 0, " Integer /0"},
        CarriedCase{"IntegerOperandStopsTheParse", "1/(3E9 AND 1)", 0, " Integer"},
        CarriedCase{"RmodKeepsItsZero", "5/(1 RMOD 0)", 9, " /0 /0"},
        CarriedCase{"PhiKeepsItsRightOperand", "1/(0 PHI 1E-21)", 9, " /0"},
        CarriedCase{"PhiKeepsItsRightOperandExactly", "1/(0 PHI 1E-21 - 1E-21)", 9, " /0 /0"},
        CarriedCase{"PhiAtTheOrigin", "1/(0 PHI 0)", 9, " /0 /0"},
        CarriedCase{"SecondErrorFollowsTheFirst", "1/(3 PAR -3)/(3 PAR -3)", 9, " PAR PAR"},
        // The power rule: the exponent stays where nothing is computed.
        CarriedCase{"PowerKeepsItsExponent", "1/(10^5000-5000)", 9, " ^ /0"},
        CarriedCase{"PowerOfSmallKeepsItsExponent", "1/(10^-5000+5000)", 9, " ^ /0"},
        CarriedCase{"FractionalExponentKept", "1/((-8)^(1/3)-1/3)", 9, " ^ /0"},
        CarriedCase{"ExponentBeyond2000Kept", "1/((-1)^2001-2001)", 9, " ^ /0"},
        // A negative base: the product that passed 1e1000 stays, not the exponent.
        CarriedCase{"NegativeBaseKeepsTheProduct", "1/((-10)^1001-1001)", 9, " ^"},
        CarriedCase{"NegativeBaseProductIsTheLastOne", "1/((-10)^1001-(-10)^999*(-10)*(-10))", 9,
                    " ^ /0"},
        // The loop stops at the first product beyond 1e1000: (-10)^1002 stays (-10)^1001.
        CarriedCase{"NegativeBaseStopsAtTheBound", "1/((-10)^1002-(-10)^999*(-10)*(-10))", 9, " ^ /0"},
        CarriedCase{"NegativeExponentTakesTheReciprocal", "1/((-10)^-1001)", 9, " ^"},
        CarriedCase{"NegativeExponentReciprocalExactly", "1/((-10)^-1001-1/(-10)^1001)", 9,
                    " ^ ^ /0"},
        CarriedCase{"HugeBaseStopsAtTheFirstProduct", "1/((-1E1001)^3+1E1001)", 9, " ^ /0"},
        // Functions: the argument stays.
        CarriedCase{"SqrtKeepsItsArgument", "1/SQRT(-1)", 9, " SQRT(<0)"},
        CarriedCase{"SqrtKeepsItsArgumentExactly", "1/(SQRT(-1)+1)", 9, " SQRT(<0) /0"},
        CarriedCase{"LnKeepsItsArgument", "1/LN(-5)", 9, " Log0"},
        CarriedCase{"LnOfZero", "1/LN(0)", 9, " Log0 /0"},
        CarriedCase{"LogKeepsItsArgument", "1/(LOG(-5)+5)", 9, " Log0 /0"},
        CarriedCase{"ExpKeepsItsArgument", "1/(EXP(2001)-2001)", 9, " EXP /0"},
        CarriedCase{"GolKeepsItsArgument", "1/(GOL(700)-700)", 9, " EXP /0"},
        CarriedCase{"IntKeepsItsArgument", "1/(INT(3E9)-3E9)", 9, " INT /0"},
        CarriedCase{"SqrKeepsItsArgument", "1/(SQR(1E2401)-1E2401)", 9, " SQR /0"},
        CarriedCase{"TanKeepsItsArgument", "1/(TAN(1E19)-1E19)", 9, " TAN /0", true},
        // The arc sine gives pi/2 with the sign of its argument; ASIN and ACOS go on with it.
        CarriedCase{"AsinGivesRightAngle", "1/(ASIN(2)-2)", 9, " ASIN"},
        CarriedCase{"AsinGivesRightAngleExactly", "1/(ASIN(2)-ASIN(1))", 9, " ASIN /0"},
        CarriedCase{"AsinOfNegativeGivesMinusRightAngle", "1/(ASIN(-2)-ASIN(-1))", 9,
                    " ASIN /0"},
        CarriedCase{"AsinInRadians", "1/(ASIN(1.5)-PI/2)", 9, " ASIN /0", true},
        CarriedCase{"AcosGivesZero", "1/(ACOS(2)-2)", 9, " ASIN"},
        CarriedCase{"AcosGivesZeroExactly", "1/ACOS(2)", 9, " ASIN /0"},
        CarriedCase{"AcosOfNegativeGivesStraightAngle", "1/(ACOS(-2)-ACOS(-1))", 9, " ASIN /0"},
        // The hyperbolic functions give 0 when the exponential is 0.
        CarriedCase{"SinhGivesZero", "1/(SINH(-20000)+20000)", 9, " EXP"},
        CarriedCase{"SinhGivesZeroExactly", "1/SINH(-20000)", 9, " EXP /0"},
        CarriedCase{"CoshGivesZero", "1/COSH(-20000)", 9, " EXP /0"},
        CarriedCase{"TanhGivesZero", "1/(TANH(-20000)+20000)", 9, " EXP"},
        CarriedCase{"TanhGivesZeroExactly", "1/TANH(-20000)", 9, " EXP /0"},
        // The lexer: a literal without exponent digits, bad minutes or seconds.
        CarriedCase{"LiteralKeepsTheLastValue", "7+5E/0", 9, " \"5E\" /0"},
        CarriedCase{"LiteralKeepsAReducedValue", "1/(2*3+(5E)-12)", 9, " \"5E\" /0"},
        CarriedCase{"LiteralFirstStandsForZero", "5E/0", 9, " \"5E\""},
        CarriedCase{"LiteralInParentheses", "1/(5E)", 9, " \"5E\""},
        // The apostrophe in the comment brings the minutes' window to "-10)": no digits there.
        CarriedCase{"BadMinutesKeepTheDegrees", "1/(10\xB0-10);'", 9, " n\xB0" "59'59\" /0"},
        CarriedCase{"BadMinutesKeepTheMinutesRead", "1/(10\xB0" "30'-10.5);'", 9,
                    " n\xB0" "59'59\" /0"}),
    CaseName<CarriedCase>);

struct FaultCase {
  std::string name;
  std::string text;
  FloatingPointFault::Kind kind;
};

class Faults : public testing::TestWithParam<FaultCase> {};

// Evaluates text, which must fault with kind; neither the status nor the text is written.
void ExpectFault(Engine& engine, const std::string& text, FloatingPointFault::Kind kind) {
  Text255 expr(text);
  EvalStatus status = 77;
  bool ready = true;
  try {
    engine.Evaluate(expr.Ref(), status, ready);
    ADD_FAILURE() << "no fault for " << text;
  } catch (const FloatingPointFault& fault) {
    EXPECT_EQ(fault.kind(), kind) << text;
  }
  EXPECT_EQ(status, 77);
  EXPECT_EQ(expr.view(), text);
}

TEST_P(Faults, EndTheEvaluationAndTheNextCallWorks) {
  const FaultCase& c = GetParam();
  Engine engine;
  engine.SetLastResult(5);
  ExpectFault(engine, c.text, c.kind);
  const Outcome next = EvaluateText(engine, "$*2");
  EXPECT_EQ(next.status, 1);
  EXPECT_TRUE(Near(next.value, 10, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Faults,
    testing::Values(FaultCase{"ProductOverflows", "1E4000*1E4000", FloatingPointFault::kOverflow},
                    FaultCase{"SinhOverflows", "SINH(12000)", FloatingPointFault::kOverflow},
                    FaultCase{"DegOverflows", "DEG(1E4931)", FloatingPointFault::kOverflow},
                    FaultCase{"LiteralBeyondRange", "1E5000", FloatingPointFault::kOverflow},
                    FaultCase{"SumOverflows", "1E4932+1E4932", FloatingPointFault::kOverflow},
                    FaultCase{"ZeroToNegativePower", "0^-1", FloatingPointFault::kZeroDivide},
                    FaultCase{"PowerLogarithmOverflows", "1E10^1E4931", FloatingPointFault::kOverflow},
                    FaultCase{"RoundNearTopOfRange", "RNDG(1E4931)", FloatingPointFault::kOverflow},
                    FaultCase{"DivisionBySmall", "1E4000/1E-4000", FloatingPointFault::kOverflow},
                    // A failed rule that writes no result: its argument goes on into the product.
                    FaultCase{"FailedExpKeepsItsArgument", "EXP(2001)*1E4930",
                              FloatingPointFault::kOverflow},
                    FaultCase{"FailedSqrKeepsItsArgument", "SQR(1E2401)*1E2600",
                              FloatingPointFault::kOverflow}),
    CaseName<FaultCase>);

// A fault ends the evaluation where the first one happens, whatever later steps would raise or
// report: its kind, the error text so far and the cells looked up so far are those at that step.
struct FirstFaultCase {
  std::string name;
  std::string text;
  FloatingPointFault::Kind kind;
  std::string error;  // the error text when the fault leaves
  int cellsMissing;   // lookups counted before the fault (the lent table has no cells)
};

class FirstFault : public testing::TestWithParam<FirstFaultCase> {};

TEST_P(FirstFault, EndsTheEvaluationAsItStoodThen) {
  const FirstFaultCase& c = GetParam();
  Engine engine;
  const CellTable noCells{};
  engine.LendCells(&noCells, 'C', 3);
  ExpectFault(engine, c.text, c.kind);
  EXPECT_EQ(engine.ErrorText().view(), c.error);
  EXPECT_EQ(engine.EmptyCellCount(), c.cellsMissing);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstFault,
    testing::Values(
        //            name                         text                     kind                             error   cells
        FirstFaultCase{"InfinityMinusItself",      "1E4932*10-1E4932*10",   FloatingPointFault::kOverflow,   "",      0},
        FirstFaultCase{"InfinityTimesZero",        "1E4932*10*0",           FloatingPointFault::kOverflow,   "",      0},
        FirstFaultCase{"InfinityOverItself",       "1E4932*10/(1E4932*10)", FloatingPointFault::kOverflow,   "",      0},
        FirstFaultCase{"SumThenFunction",          "1E4932+1E4932+SQRT(4)", FloatingPointFault::kOverflow,   "",      0},
        FirstFaultCase{"ZeroDivideThenOverflow",   "0^-1*1E4932",           FloatingPointFault::kZeroDivide, "",      0},
        FirstFaultCase{"MathErrorBeforeIsKept",    "1/0+1E4932*10",         FloatingPointFault::kOverflow,   " /0",   0},
        FirstFaultCase{"MathErrorAfterIsNot",      "1E4932*10+1/0",         FloatingPointFault::kOverflow,   "",      0},
        FirstFaultCase{"SyntaxErrorAfterIsNot",    "1E4932*10+3E9 AND 1",   FloatingPointFault::kOverflow,   "",      0},
        FirstFaultCase{"CellBeforeIsCountedOnce",  "A1+1E4932*10",          FloatingPointFault::kOverflow,   "",      1},
        FirstFaultCase{"CellAfterIsNotLookedUp",   "1E4932*10+A1",          FloatingPointFault::kOverflow,   "",      0},
        FirstFaultCase{"RangeAfterIsNotLookedUp",  "1E4932*10+A1:B2",       FloatingPointFault::kOverflow,   "",      0},
        FirstFaultCase{"CellsBothSides",           "B2+1E4932*10+A1:B2",    FloatingPointFault::kOverflow,   "",      1}),
    CaseName<FirstFaultCase>);
// clang-format on

TEST(Evaluate, NotANumberLastResultFaultsInIntegerConversion) {
  Engine engine;
  engine.SetLastResult(std::numeric_limits<Ext80>::quiet_NaN());
  EXPECT_THROW(EvaluateText(engine, "$ AND 1"), FloatingPointFault);
  EXPECT_EQ(EvaluateText(engine, "INT($)").error, " INT");  // the closed-range test refuses it
}

}  // namespace

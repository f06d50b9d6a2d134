// The function library: values, angle handling, domain tests and their error texts, the
// Chebyshev arc sine, the hyperbolic functions and the biased rounding.
#include "engine/functions.h"
#include "tests/engine/engine_test_support.h"

namespace {

using FunctionCase = ExpressionCase;

class Functions : public testing::TestWithParam<ExpressionCase> {};

// The fields of a case are, in order, its name, the expression, the expected status, the value,
// the error text, the tolerance and a flag for radian mode. In the tables below status 1 goes with
// a value, and status 9 with value 0 and an error text that starts with a blank.
TEST_P(Functions, Compute) { ExpectEvaluation(GetParam()); }

// INT accepts its bound of 2000000000 itself and refuses 2000000001. The limit of SQR is on the
// argument, not on overflow: 1E2401 squared would be 1E4802, which Ext80 can still hold, yet it is
// refused. INT and FRAC both work toward zero, so -2.75 leaves -0.75. The comma is a decimal
// point, so the SQRT case sums 10.22 and 3.6774.
INSTANTIATE_TEST_SUITE_P(
    Simple, Functions,
    testing::Values(FunctionCase{"Abs", "ABS(-4)", 1, 4},
                    FunctionCase{"SignNegative", "SIGN(-0.1)", 1, -1},
                    FunctionCase{"SignZero", "SIGN(0)", 1, 0},
                    FunctionCase{"PlusClipsNegative", "PLUS(-3)", 1, 0},
                    FunctionCase{"PlusKeepsPositive", "PLUS(3)", 1, 3},
                    FunctionCase{"IntTruncates", "INT(-2.7)", 1, -2},
                    FunctionCase{"IntUpperBoundAllowed", "INT(2000000000)", 1, 2000000000},
                    FunctionCase{"IntLowerBoundAllowed", "INT(-2E9)", 1, -2000000000},
                    FunctionCase{"IntBeyondBound", "INT(2000000001)", 9, 0, " INT"},
                    FunctionCase{"Frac", "FRAC(-2.75)", 1, -0.75L},
                    FunctionCase{"RegIsZero", "REG(5)", 1, 0},
                    FunctionCase{"Sqr", "SQR(1E2399)", 1, 1e4798L, "", 1e-18L},
                    FunctionCase{"SqrBeyondBound", "SQR(1E2401)", 9, 0, " SQR"},
                    FunctionCase{"SqrtWithComma", "SQRT(10,22+3,6774)", 1, std::sqrt(13.8974L)},
                    FunctionCase{"SqrtNegative", "SQRT(-1)", 9, 0, " SQRT(<0)"},
                    FunctionCase{"SqrtZero", "SQRT(0)", 1, 0}),
    CaseName<FunctionCase>);

// GOL raises 10 to its argument, so 2,5 gives 316.2. GOL(700) is refused although 10^700 is
// smaller than the accepted e^2000, about 10^868, so its limit is not that of EXP; only the error
// text is the same. Zero and negative arguments of the logarithms also share one text.
INSTANTIATE_TEST_SUITE_P(
    ExponentialsAndLogarithms, Functions,
    testing::Values(FunctionCase{"Log", "LOG(100)", 1, 2, "", 1e-18L},
                    FunctionCase{"Gol", "GOL(2,5)", 1, 316.22776601683793320L, "", 1e-17L},
                    FunctionCase{"LnZero", "LN(0)", 9, 0, " Log0"},
                    FunctionCase{"LogNegative", "LOG(-5)", 9, 0, " Log0"},
                    FunctionCase{"GolBeyondBound", "GOL(700)", 9, 0, " EXP"},
                    FunctionCase{"ExpBeyondBound", "EXP(2001)", 9, 0, " EXP"},
                    FunctionCase{"ExpAtBound", "EXP(2000)", 1, std::exp(2000.0L)},
                    FunctionCase{"Ln", "LN(EXP(1))", 1, 1, "", 1e-18L}),
    CaseName<FunctionCase>);

// Angles are in degrees unless the last field is true. TAN(90) is finite because 90 degrees,
// turned into radians and rounded, lies about 2.5e-20 above the true right angle, and the
// reciprocal of that is about 4e19. ACOS reports its domain error under the name ASIN. For a huge
// angle TAN fails, while COS gives 0 with status 1. ARC and DEG convert the same way whatever the
// mode.
INSTANTIATE_TEST_SUITE_P(
    Trigonometry, Functions,
    testing::Values(FunctionCase{"Sine", "SIN(30)", 1, 0.5L, "", 1e-18L},
                    FunctionCase{"ArcSine", "ASIN(0.5)", 1, 30, "", 1e-14L},
                    FunctionCase{"ArcCosineOfZero", "ACOS(0)", 1, 90, "", 1e-18L},
                    FunctionCase{"ArcTangent", "ATAN(1)", 1, 45, "", 1e-18L},
                    FunctionCase{"TangentOfRightAngle", "TAN(90)", 1, -3.9867976298117107068e19L,
                                 "", 1e-6L},
                    FunctionCase{"ArcSineOfOne", "ASIN(1)", 1, HalfPi / DegToRad},
                    FunctionCase{"ArcSineOfMinusOne", "ASIN(-1)", 1, -HalfPi, "", 0, true},
                    FunctionCase{"ArcSineBeyondOne", "ASIN(1.5)", 9, 0, " ASIN"},
                    FunctionCase{"ArcCosineBeyondOne", "ACOS(1.5)", 9, 0, " ASIN"},
                    FunctionCase{"ArcCosineOfMinusOne", "ACOS(-1)", 1, Pi, "", 0, true},
                    FunctionCase{"ArcInEitherMode", "ARC(180)", 1, 180 * DegToRad},
                    FunctionCase{"DegInRadianMode", "DEG(PI)", 1, Pi / DegToRad, "", 0, true},
                    FunctionCase{"TangentOfHugeAngle", "TAN(1E19)", 9, 0, " TAN", 0, true},
                    FunctionCase{"CosineOfHugeAngle", "COS(-1E19)", 1, 0, "", 0, true},
                    // The C library reduces exactly; FSIN would be wrong from the 7th digit
                    // and give -5.42e-20 for the sine of the rounded pi.
                    FunctionCase{"SineOfLargeArgument", "SIN(1E15)", 1, 0.858272793170235836L,
                                 "", 1e-17L, true},
                    FunctionCase{"SineOfRoundedPi", "SIN(PI)", 1, -5.01655761266833202e-20L, "",
                                 1e-15L, true}),
    CaseName<FunctionCase>);

// TANH(1000) is exactly 1 because its distance from 1, about 2e^-2000, is far below the last bit
// of Ext80. SINH(-20000) fails because e^-20000, about 10^-8686, is below the smallest denormal
// and becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Hyperbolic, Functions,
    testing::Values(FunctionCase{"SinhOfZero", "SINH(0)", 1, 0},
                    FunctionCase{"CoshOfZero", "COSH(0)", 1, 1},
                    FunctionCase{"TanhSaturates", "TANH(1000)", 1, 1},
                    FunctionCase{"Sinh", "SINH(1)", 1, std::sinh(1.0L), "", 1e-18L},
                    FunctionCase{"ExponentialUnderflows", "SINH(-20000)", 9, 0, " EXP"}),
    CaseName<FunctionCase>);

// The bias lies between 5e-14 and 2e-13: 1.49999999999995 is 5e-14 short of the half and still
// goes up, while 1.4999999999998 is 2e-13 short and goes down. Halves go away from zero on both
// sides. The expected cents are written as 101 * 0.01L, a whole number times the rounded step,
// since this product need not have the same last bit as the literal 1.01L.
INSTANTIATE_TEST_SUITE_P(
    Rounding, Functions,
    testing::Values(FunctionCase{"HalfGoesUp", "ROUND(2.5)", 1, 3},
                    FunctionCase{"NegativeHalfGoesDown", "ROUND(-2.5)", 1, -3},
                    FunctionCase{"JustBelowHalfWithinBias", "ROUND(1.49999999999995)", 1, 2},
                    FunctionCase{"BelowHalfOutsideBias", "ROUND(1.4999999999998)", 1, 1},
                    FunctionCase{"NegativeZeroCountsPositive", "ROUND(-0)", 1, 0},
                    FunctionCase{"Cents", "RNDG(1.005)", 1, 101 * 0.01L},
                    FunctionCase{"CentsOtherWord", "RND2(1.005)", 1, 101 * 0.01L},
                    FunctionCase{"NegativeCents", "RNDG(-1.005)", 1, -101 * 0.01L},
                    FunctionCase{"Thousandths", "RND3(2.0005)", 1, 2001 * 0.001L}),
    CaseName<FunctionCase>);

// Either side of the split between the two series branches the arc sine agrees with the true
// value to about 2e-15; at the ends it is exact.
TEST(ArcSine, AccurateAcrossTheSeriesSplit) {
  ClearFloatingPointStatus();  // as Evaluate does: earlier faults leave their flags
  // One sink serves the whole test, so its messages add up from call to call.
  ErrorSink errors;
  // The values 0.7071 and 0.7072 enclose 1/sqrt(2), about 0.707107, so each branch is tried close
  // to the split.
  for (const Ext80 x : {0.0L, 0.1L, 0.5L, 0.7071L, 0.7072L, 0.9L, 0.999L, -0.3L, -0.95L}) {
    const Ext80 got = ArcSine(x, errors);
    EXPECT_LE(std::fabs(AsLongDouble(got) - std::asin(AsLongDouble(x))), 3e-15L) << Describe(x);
  }
  EXPECT_TRUE(Near(ArcSine(1, errors), HalfPi, 0));
  EXPECT_TRUE(Near(ArcSine(-1, errors), -HalfPi, 0));
  // The sink must still be empty here, or the texts compared below could not be put down to the
  // arguments beyond 1.
  EXPECT_EQ(errors.Messages().view(), "");
  // Beyond 1 it reports "ASIN" and gives pi/2 with the argument's sign.
  EXPECT_TRUE(Near(ArcSine(1.0L + 0x1p-63L, errors), HalfPi, 0));
  // The argument just used, 1 + 2^-63, is the next Ext80 above 1, so the domain check has no slack
  // at all.
  EXPECT_EQ(errors.Messages().view(), " ASIN");
  EXPECT_TRUE(Near(ArcSine(-1e300L, errors), -HalfPi, 0));
  EXPECT_EQ(errors.Messages().view(), " ASIN ASIN");
}

// When e^x is 0 the hyperbolic functions report "EXP" and give 0.
TEST(Hyperbolic, ZeroExponentialGivesZero) {
  ClearFloatingPointStatus();
  for (const Hyperbolic kind : {Hyperbolic::kSinh, Hyperbolic::kCosh, Hyperbolic::kTanh}) {
    // A new sink for each kind keeps the expected text at one " EXP"; a shared one would collect a
    // further message on every pass.
    ErrorSink errors;
    // The 0 is the value given along with the error, not a limit of the function: tanh(-20000) is
    // really -1 to full precision, and cosh(-20000) is beyond the range of Ext80.
    EXPECT_TRUE(Near(HyperbolicOf(kind, -20000, errors), 0, 0)) << int(kind);
    EXPECT_EQ(errors.Messages().view(), " EXP") << int(kind);
  }
}

TEST(ChebyshevSum, SumsTheSeriesByClenshaw) {
  // c0/2 + c1 T1(t) + c2 T2(t) with T1 = t and T2 = 2t^2 - 1, at t = 0.5: 1 + 1.5 - 1.5 = 1.
  const Ext80 coefficients[] = {2, 3, 3};
  // The argument 2 is the highest index, not the number of coefficients, which is 3. By the
  // recurrence b2 = 3 and b1 = 3 + 2 * 0.5 * 3 = 6, so the sum is 2/2 + 0.5 * 6 - 3 = 1.
  EXPECT_TRUE(Near(ChebyshevSum(coefficients, 2, 0.5L), 1, 0));
}

}  // namespace

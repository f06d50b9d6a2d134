// The operators' arithmetic and their error texts, in both angle modes where angles matter.
#include "tests/engine/engine_test_support.h"

namespace {

using OperatorCase = ExpressionCase;

class Operators : public testing::TestWithParam<ExpressionCase> {};

TEST_P(Operators, Compute) { ExpectEvaluation(GetParam()); }

// The stored exponent 0x59F2 is 23026, and less the bias of 16383 that is 2^6643; 2000 times
// log2(10) is about 6643.86, so the significand supplies the remaining factor of about 1.81. It is
// spelled as bits because the one case that uses it compares without a tolerance.
constexpr Ext80 kTenTo2000 = MakeExt80(0x59F2, 0xE7B64E4DE2FC4251);

// A zero divisor of either sign ends in status 9, but 0/0 is a valid 0 with status 1 and no
// message.
INSTANTIATE_TEST_SUITE_P(
    Division, Operators,
    testing::Values(OperatorCase{"ByZero", "7/0", 9, 0, " /0"},
                    OperatorCase{"ZeroByZero", "0/0", 1, 0},
                    OperatorCase{"ByNegativeZero", "7/-0", 9, 0, " /0"},
                    OperatorCase{"Rounded", "1/3", 1, 1.0L / 3.0L}),
    CaseName<OperatorCase>);

// PAR is a*b/(a+b): 3 PAR 6 is 18/9 = 2, and a zero sum is an error. QAR is a*b/(a-b): 3 QAR 7 is
// 21/-4 = -5.25, and 3 PAR -5.25 is -15.75/-2.25 = 7 again. Equal operands of QAR give 10^2000
// with status 1, not an error.
INSTANTIATE_TEST_SUITE_P(
    Resistors, Operators,
    testing::Values(OperatorCase{"Parallel", "3 PAR 6", 1, 2},
                    OperatorCase{"ParallelShortForm", "3 # 6", 1, 2},
                    OperatorCase{"ParallelSumZero", "3 PAR -3", 9, 0, " PAR"},
                    OperatorCase{"Reverse", "6 QAR 3", 1, 6},
                    OperatorCase{"ReverseOfEqual", "5 QAR 5", 1, kTenTo2000},
                    OperatorCase{"ReverseUndoesParallel", "3 PAR (3 QAR 7)", 1, 7, "", 1e-18L}),
    CaseName<OperatorCase>);

// These are not comparisons: ">" yields the larger operand and "<" the smaller, so the result is a
// number and not a truth value.
INSTANTIATE_TEST_SUITE_P(
    MaximumAndMinimum, Operators,
    testing::Values(OperatorCase{"Greater", "5 > 3", 1, 5}, OperatorCase{"Less", "5 < 3", 1, 3},
                    OperatorCase{"EqualGreater", "4 > 4", 1, 4},
                    OperatorCase{"LeftAssociative", "1 > 5 < 3", 1, 3}),
    CaseName<OperatorCase>);

// Operands become integers first, halves going away from zero, and must lie strictly between -2E9
// and 2E9. Each operand that fails adds its own " Integer". MOD takes the sign of the dividend,
// and 7.6 MOD 3 is 8 MOD 3 = 2. A divisor of 3E9 adds " /0" after " Integer", yet the status stays
// 0, where a plain zero divisor gives 9.
INSTANTIATE_TEST_SUITE_P(
    Integers, Operators,
    testing::Values(
        OperatorCase{"And", "5 AND 3", 1, 1}, OperatorCase{"Or", "5 OR 3", 1, 7},
        OperatorCase{"OrBar", "5 | 8", 1, 13},
        OperatorCase{"NegativeAnd", "-1 AND 255", 1, 255},
        OperatorCase{"HalfRoundsUp", "2.5 OR 0", 1, 3},
        OperatorCase{"NegativeHalfRoundsDown", "-2.5 OR 0", 1, -3},
        OperatorCase{"TooLarge", "3E9 AND 1", 0, 0, " Integer"},
        OperatorCase{"BothOperandsConverted", "3E9 AND 3E9", 0, 0, " Integer Integer"},
        OperatorCase{"UpperBoundIsOpen", "2E9 OR 0", 0, 0, " Integer"},
        OperatorCase{"LowerBoundIsOpen", "-2E9 OR 0", 0, 0, " Integer"},
        OperatorCase{"JustInsideBound", "1999999999 OR 0", 1, 1999999999},
        OperatorCase{"Mod", "7 MOD 3", 1, 1}, OperatorCase{"ModNegativeDividend", "-7 MOD 3", 1, -1},
        OperatorCase{"ModNegativeDivisor", "7 MOD -3", 1, 1},
        OperatorCase{"ModRoundsOperands", "7.6 MOD 3", 1, 2},
        OperatorCase{"ModBackslash", "7 \\ 4", 1, 3},
        OperatorCase{"ModDivisorRoundsToZero", "7 MOD 0.4", 9, 0, " /0"},
        OperatorCase{"ModDivisorTooLarge", "7 MOD 3E9", 0, 0, " Integer /0"}),
    CaseName<OperatorCase>);

// RMOD keeps fractions and the dividend's sign: 14.235 less four times 3 is 2.235. "200 % 5" means
// 5 percent of 200, hence 10.
INSTANTIATE_TEST_SUITE_P(
    RealModuloAndPercent, Operators,
    testing::Values(OperatorCase{"RealModulo", "14.235 RMOD 3", 1, 2.235L, "", 1e-17L},
                    OperatorCase{"RealModuloNegative", "-7 RMOD 3", 1, -1, "", 1e-17L},
                    OperatorCase{"RealModuloByZero", "1 RMOD 0", 9, 0, " /0"},
                    OperatorCase{"Percent", "200 % 5", 1, 10, "", 1e-18L}),
    CaseName<OperatorCase>);

// PHI works from the quotient alone, so -1 PHI 1 is -45 and not 135. With a zero left operand it
// gives plus or minus a right angle. Both operands at 1E-21 count as the origin, while 1E-20 is
// still computed. The blank after \xE9 and \xE8 also ends the C++ hex escape, which would
// otherwise swallow the digit behind it.
INSTANTIATE_TEST_SUITE_P(
    Polar, Operators,
    testing::Values(
        OperatorCase{"Diagonal", "3 DIAG 4", 1, 5},
        OperatorCase{"DiagonalByte", "3 \xE9 4", 1, 5},
        OperatorCase{"Angle", "1 PHI 1", 1, 45, "", 1e-18L},
        OperatorCase{"AngleByte", "1 \xE8 1", 1, 45, "", 1e-18L},
        OperatorCase{"StraightUp", "0 PHI 5", 1, HalfPi / DegToRad},
        OperatorCase{"StraightDown", "0 PHI -5", 1, HalfPi / -DegToRad},
        OperatorCase{"Origin", "0 PHI 0", 9, 0, " /0"},
        OperatorCase{"BelowThreshold", "1E-21 PHI 1E-21", 9, 0, " /0"},
        OperatorCase{"AtThreshold", "1E-20 PHI 1E-20", 1, 45, "", 1e-18L},
        OperatorCase{"QuadrantNotResolved", "-1 PHI 1", 1, -45, "", 1e-18L},
        OperatorCase{"StraightUpInRadians", "0 PHI 5", 1, HalfPi, "", 0, true},
        OperatorCase{"Real", "2 REAL 60", 1, 1, "", 1e-18L},
        OperatorCase{"Imag", "2 IMAG 30", 1, 1, "", 1e-18L},
        OperatorCase{"RealInRadians", "2 REAL 0", 1, 2, "", 0, true},
        OperatorCase{"HugeAngleGivesZero", "2 IMAG 1E30", 1, 0, "", 0, true}),
    CaseName<OperatorCase>);

// A negative base needs a whole exponent, so the cube root of -8 is an error although -2 exists.
// Its exponent may be 2000 but not 2001, and its result may reach 1E999 in size but not 1E1001.
// 10^5000 lies beyond the largest 80-bit value, about 1.19E4932.
INSTANTIATE_TEST_SUITE_P(
    Power, Operators,
    testing::Values(OperatorCase{"ZeroToZero", "0^0", 1, 1},
                    OperatorCase{"NegativeToZero", "(-5)^0", 1, 1},
                    OperatorCase{"NegativeBaseOddPower", "(-2)^3", 1, -8},
                    OperatorCase{"NegativeBaseNegativePower", "(-2)^-2", 1, 0.25L},
                    OperatorCase{"NegativeBaseFraction", "(-8)^(1/3)", 9, 0, " ^"},
                    OperatorCase{"ProductPassesLimit", "(-10)^1001", 9, 0, " ^"},
                    OperatorCase{"ProductBelowLimit", "(-10)^999", 1, -1e999L, "", 1e-15L},
                    OperatorCase{"ExponentAbove2000", "(-1)^2001", 9, 0, " ^"},
                    OperatorCase{"ExponentOf2000", "(-1)^2000", 1, 1},
                    OperatorCase{"LogarithmTooLarge", "10^5000", 9, 0, " ^"},
                    OperatorCase{"LogarithmTooSmall", "10^-5000", 9, 0, " ^"},
                    OperatorCase{"PositiveBase", "2^-1", 1, 0.5L, "", 1e-18L},
                    OperatorCase{"ZeroToPositive", "0^3", 1, 0},
                    OperatorCase{"SquaredSign", "3\xB2", 1, 9, "", 1e-18L}),
    CaseName<OperatorCase>);

// A second minus needs parentheses around the first; "--3" is a syntax error with status 0.
INSTANTIATE_TEST_SUITE_P(
    UnaryMinus, Operators,
    testing::Values(OperatorCase{"Negates", "-3", 1, -3},
                    OperatorCase{"ZeroBecomesNegativeZero", "-0", 1, -0.0L},
                    OperatorCase{"TwiceIsAnError", "--3", 0, 0, " parentheses"}),
    CaseName<OperatorCase>);

}  // namespace

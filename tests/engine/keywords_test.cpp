// The keyword table: matching order, prefix matching and the constants' exact bits.
#include "engine/keywords.h"

#include "tests/engine/engine_test_support.h"

namespace {

// The two numbers are the raw parts of an 80-bit value: sign and exponent, biased by 16383, then
// the significand with its leading 1 stored. For PI, 0x4000 means 2^1 and the significand stands
// for about 1.5708, which together give 3.14159.
struct ConstantCase {
  std::string name;
  std::string word;
  std::uint16_t signExponent;
  std::uint64_t significand;
};

class Constants : public testing::TestWithParam<ConstantCase> {};

TEST_P(Constants, HaveTheirExactBits) {
  const ConstantCase& c = GetParam();
  Engine engine;
  const Outcome out = EvaluateText(engine, c.word);
  // Stops the case on a failed evaluation, so that a wrong status is reported with its error text
  // and not as a wrong constant.
  ASSERT_EQ(out.status, 1) << out.error;
  EXPECT_TRUE(Near(out.value, MakeExt80(c.signExponent, c.significand), 0));
}

// BEF and LUF must have the same bits. LUF is not in the list of rates in the next test, so this
// table alone pins its value.
INSTANTIATE_TEST_SUITE_P(
    Words, Constants,
    testing::Values(ConstantCase{"PI", "PI", 0x4000, 0xC90FDAA22168C235},
                    ConstantCase{"RT2", "RT2", 0x3FFF, 0xB504F333F9DE6484},
                    ConstantCase{"RT3", "RT3", 0x3FFF, 0xDDB3D742C265539E},
                    ConstantCase{"BEF", "BEF", 0x4004, 0xA15C0EBEDFA43FE6},
                    ConstantCase{"LUF", "LUF", 0x4004, 0xA15C0EBEDFA43FE6},
                    ConstantCase{"DEM", "DEM", 0x3FFF, 0xFA58A32F44912989},
                    ConstantCase{"ESP", "ESP", 0x4006, 0xA662D0E560418937},
                    ConstantCase{"FRF", "FRF", 0x4001, 0xD1E7FF583A53B8E5},
                    ConstantCase{"IEP", "IEP", 0x3FFE, 0xC99DCB5781C714FD},
                    ConstantCase{"ITL", "ITL", 0x4009, 0xF208A3D70A3D70A4},
                    ConstantCase{"NLG", "NLG", 0x4000, 0x8D0995AAF78FEEF6},
                    ConstantCase{"ATS", "ATS", 0x4002, 0xDC2A305532617C1C},
                    ConstantCase{"PTK", "PTK", 0x4006, 0xC87B645A1CAC0831},
                    ConstantCase{"FIM", "FIM", 0x4001, 0xBE436B8F9B13165D}),
    CaseName<ConstantCase>);

// Reads the table directly, without lexing or evaluation. The compiler rounds each decimal rate to
// the nearest Ext80, so a tolerance of 0 demands that the stored factor be that same nearest
// value.
TEST(Keywords, CurrencyFactorsAreTheNearestValuesOfTheirRates) {
  const struct {
    const char* word;
    Ext80 rate;
  } rates[] = {{"BEF", 40.3399L}, {"DEM", 1.95583L},   {"ESP", 166.386L}, {"FRF", 6.55957L},
               {"IEP", 0.787564L}, {"ITL", 1936.27L}, {"NLG", 2.20371L}, {"ATS", 13.7603L},
               {"PTK", 200.482L},  {"FIM", 5.94573L}};
  for (const auto& r : rates) {
    const Keyword* k = nullptr;
    for (const Keyword& entry : KeywordTable)
      if (entry.Word == r.word) k = &entry;
    // A word that is not in the table leaves the pointer null, so the test must stop before the
    // value is read through it.
    ASSERT_NE(k, nullptr) << r.word;
    EXPECT_TRUE(Near(k->Value, r.rate, 0)) << r.word;
  }
}

struct WordCase {
  std::string name;
  std::string text;
  EvalStatus status;
  std::string error;
};

class WordMatching : public testing::TestWithParam<WordCase> {};

// Compares the status and the error text only; the value of the accepted words is not looked at
// here.
TEST_P(WordMatching, MatchesPrefixesInTableOrder) {
  const WordCase& c = GetParam();
  Engine engine;
  const Outcome out = EvaluateText(engine, c.text);
  EXPECT_EQ(out.status, c.status);
  EXPECT_EQ(out.error, c.error);
}

// A word ends as soon as a table entry matches, and what follows is read afresh: PIE gives PI and
// then the unknown name E, and ORANGE gives OR and then ANGE. RT4 matches neither RT2 nor RT3, so
// the letters RT are reported as an unknown name, without the digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordMatching,
    testing::Values(WordCase{"PiThenName", "PIE", 0, " E"},
                    WordCase{"OrThenName", "2 ORANGE", 0, " ANGE"},
                    WordCase{"PteIsNoCurrency", "PTE", 0, " PTE parentheses"},
                    WordCase{"RootOfFour", "RT4", 0, " RT parentheses"},
                    WordCase{"DegIsAFunction", "DEG(1)", 1, ""},
                    WordCase{"DemIsANumber", "DEM", 1, ""}),
    CaseName<WordCase>);

// If SIN were tried before SINH, SINH(1) would be read as SIN followed by an unknown H. The same
// holds for SQR and SQRT, TAN and TANH, COS and COSH. SIN(1) is taken in degrees, hence the sine
// of DegToRad.
TEST(Keywords, LongerWordsWinOverTheirPrefixes) {
  Engine engine;
  const struct {
    const char* text;
    Ext80 value;
    long double tolerance;
  } cases[] = {{"SINH(1)", std::sinh(1.0L), 1e-18L}, {"SIN(1)", std::sin(AsLongDouble(DegToRad)), 1e-18L},
               {"SIGN(-1)", -1, 0},                   {"SQRT(4)", 2, 0},
               {"SQR(4)", 16, 0},                     {"TANH(1)", std::tanh(1.0L), 1e-18L},
               {"COSH(0)", 1, 0},                     {"COS(0)", 1, 0},
               {"sqrt(2)", std::sqrt(2.0L), 0}};
  for (const auto& c : cases) EXPECT_TRUE(Near(EvaluateText(engine, c.text).value, c.value, c.tolerance)) << c.text;
}

// The stored root is rounded down by about 0.35 * 2^-63. Squaring multiplies that by 2 * sqrt(2),
// which puts the product about 0.99 * 2^-63 below 2, and the nearest Ext80 is 2 - 2^-63.
TEST(Keywords, RootTwoSquaredIsJustBelowTwo) {
  Engine engine;
  EXPECT_TRUE(Near(EvaluateText(engine, "RT2*RT2").value, 2.0L - 0x1p-63L, 0));
}

TEST(Keywords, HundredMarkInEuro) {
  Engine engine;
  EXPECT_TRUE(Near(EvaluateText(engine, "100*DEM").value, 195.583L, 0));
}

}  // namespace

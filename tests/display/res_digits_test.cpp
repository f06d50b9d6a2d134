// ResDigits: the digits box read as an integer, clamped, and turned into the formatting fields
// by display mode; an invalid text changes only the mode and the box.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "display/res_digits.h"

namespace {

constexpr DisplayLayout kGe = DisplayLayout::kGeneral, kEx = DisplayLayout::kExponent,
                        kFx = DisplayLayout::kFixed, kNu = DisplayLayout::kNumber,
                        kCu = DisplayLayout::kCurrency;

// The fields as an earlier Enter left them: values no valid text gives in the cases below,
// so a case that wrongly keeps or wrongly sets them shows.
constexpr FormatFields kEarlier{kNu, 7, 5};

struct ResDigitsCase {
  const char* Name;
  int Selected;  // index of the selector's selected item, -1 for none
  std::string Text;
  FormatFields Expected;
  const char* Shown;  // the digits box afterwards
  bool SelectFirst;
};
void PrintTo(const ResDigitsCase& c, std::ostream* os) { *os << c.Name; }

// clang-format off
const ResDigitsCase kCases[] = {
  // name                       selected text                 DisplayMode Precision Digits    shown  selectFirst
  {"EmptyIsEighteen",           0,       "",                  {kGe,       18,       4},       "18",  false},
  {"BlanksAreEmpty",            2,       " \t ",              {kFx,       18,       18},      "18",  false},
  {"GeneralTwo",                0,       "2",                 {kGe,       2,        4},       "2",   false},
  {"ExponentTwo",               1,       "2",                 {kEx,       3,        4},       "2",   false},
  {"ExponentEighteen",          1,       "18",                {kEx,       19,       4},       "18",  false},
  {"FixedTwo",                  2,       "2",                 {kFx,       18,       2},       "2",   false},
  {"NumberTwo",                 3,       "2",                 {kNu,       18,       2},       "2",   false},
  {"CurrencyTwo",               4,       "2",                 {kCu,       18,       2},       "2",   false},
  {"GeneralZero",               0,       "0",                 {kGe,       0,        4},       "0",   false},
  {"TwentyFiveClampsTo18",      0,       "25",                {kGe,       18,       4},       "18",  false},
  {"MinusFiveClampsTo0",        2,       "-5",                {kFx,       18,       0},       "0",   false},
  {"PlusThree",                 3,       "+3",                {kNu,       18,       3},       "3",   false},
  {"TrimmedBlanks",             1,       " 7 ",               {kEx,       8,        4},       "7",   false},
  {"TrimmedControlCharacters",  2,       std::string("\x01\x1F" "7\x00", 4),
                                                              {kFx,       18,       7},       "7",   false},
  {"HexUpperCase",              2,       "$A",                {kFx,       18,       10},      "10",  false},
  {"HexLowerCase",              4,       "$c",                {kCu,       18,       12},      "12",  false},
  {"HexClampsTo18",             3,       "$1F",               {kNu,       18,       18},      "18",  false},
  {"FortyDigits",               2,       std::string(40, '9'),{kFx,       18,       18},      "18",  false},
  {"FortyDigitsNegative",       2,       "-" + std::string(40, '9'),
                                                              {kFx,       18,       0},       "0",   false},
  {"LongHexRun",                0,       "$" + std::string(30, 'F'),
                                                              {kGe,       18,       4},       "18",  false},
  // Invalid: the value of the valid beginning goes into the box; the fields stay.
  {"TrailingLetterInvalid",     2,       "1X",                {kFx,       7,        5},       "1",   false},
  {"InnerBlankInvalid",         0,       "1 2",               {kGe,       7,        5},       "1",   false},
  {"DollarAloneInvalid",        4,       "$",                 {kCu,       7,        5},       "0",   false},
  {"SignAloneInvalid",          1,       "+",                 {kEx,       7,        5},       "0",   false},
  {"HexWithBadDigitInvalid",    3,       "$1G",               {kNu,       7,        5},       "1",   false},
  {"SignBeforeDollarInvalid",   0,       "-$A",               {kGe,       7,        5},       "0",   false},
  {"DecimalPointInvalid",       2,       "2.5",               {kFx,       7,        5},       "2",   false},
  {"InvalidLongRunClamps",      2,       std::string(40, '9') + "X",
                                                              {kFx,       7,        5},       "18",  false},
  // No mode selected: general with 14 digits, whatever the box says, if the text is valid.
  {"NoModeEmptyText",           -1,      "",                  {kGe,       14,       4},       "14",  true},
  {"NoModeValidText",           -1,      "7",                 {kGe,       14,       4},       "14",  true},
  {"ModeFiveValidText",         5,       "3",                 {kGe,       14,       4},       "14",  true},
  // With no mode and an invalid text the general layout shows the earlier digit count.
  {"NoModeInvalidText",         -1,      "3X",                {kGe,       7,        5},       "3",   false},
  // Only the low 8 bits of the index count: 260 is 4, currency.
  {"IndexLow8Bits",             260,     "2",                 {kCu,       18,       2},       "2",   false},
};
// clang-format on

class ResDigitsReads : public testing::TestWithParam<ResDigitsCase> {};

TEST_P(ResDigitsReads, SetsFieldsAndBox) {
  const ResDigitsCase& c = GetParam();
  FormatFields fields = kEarlier;
  const ResDigitsOutcome outcome = ResDigits(SelectedLayout(c.Selected), c.Text, fields);
  EXPECT_EQ(fields.DisplayMode, c.Expected.DisplayMode);
  EXPECT_EQ(fields.FormatPrecision, c.Expected.FormatPrecision);
  EXPECT_EQ(fields.FormatDigits, c.Expected.FormatDigits);
  EXPECT_EQ(outcome.DigitsText, c.Shown);
  EXPECT_EQ(outcome.SelectFirstItem, c.SelectFirst);
}

std::string CaseName(const testing::TestParamInfo<ResDigitsCase>& param) {
  return param.param.Name;
}

INSTANTIATE_TEST_SUITE_P(DigitsBox, ResDigitsReads, testing::ValuesIn(kCases), CaseName);

// "1X" shows 1 in the box, but that Enter keeps the earlier precision; the next Enter with the
// corrected box uses 1.
TEST(ResDigits, CorrectedTextCountsFromTheNextEnter) {
  FormatFields fields;  // as the window starts: mode 0, precision 18, digits 4
  const ResDigitsOutcome first = ResDigits(DisplayLayout::kGeneral, "1X", fields);
  EXPECT_EQ(fields.FormatPrecision, 18);
  const ResDigitsOutcome second = ResDigits(DisplayLayout::kGeneral, first.DigitsText, fields);
  EXPECT_EQ(second.DigitsText, "1");
  EXPECT_EQ(fields.FormatPrecision, 1);
}

}  // namespace

// What the CLI's --digits takes: exactly the texts the box holds and ResDigits reads without
// correcting them.
TEST(DigitsBox, AcceptsWhatResDigitsReadsAsANumber) {
  for (const char* text : {"", " ", "0", "2", "18", "99", "+3", "-5", "$A", "$c", " 7"})
    EXPECT_TRUE(DigitsBoxAccepts(text)) << '"' << text << '"';
  for (const char* text : {"1X", "abc", "$", "+", "2.5", "$G", "100", "$12", "-$A", " 7 ", "١"})
    EXPECT_FALSE(DigitsBoxAccepts(text)) << '"' << text << '"';
}

// Every accepted text is one ResDigits keeps as it is (up to blanks), never one it corrects.
TEST(DigitsBox, AcceptedTextsAreNotCorrected) {
  for (const char* text : {"0", "2", "18", "$A", "+3"}) {
    FormatFields fields = kEarlier;
    ResDigits(DisplayLayout::kFixed, text, fields);
    EXPECT_NE(fields.FormatPrecision, kEarlier.FormatPrecision) << text;
  }
}

// The result line's text: the five layouts as the window shows them, the second rounding and
// its carries, the currency templates, and values built from every kind of Ext80 bit pattern.
#include "display/result_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "display/res_digits.h"

namespace {

// The members go by position: decimal separator, group separator, currency symbol, order for
// positive amounts, order for negative amounts. Order 0 in both places gives "$1,234.50" and
// "($1,234.50)".
const NumberSettings kUs{".", ",", "$", 0, 0};
// The two orders differ on purpose of the layout: 3 gives "1.234,50 DM" for a positive amount, 8
// gives "-1.234,50 DM" for a negative one. Swapped, the negative amount would take order 3, with
// the symbol in front and the minus at the end.
const NumberSettings kGerman{",", ".", "DM", 3, 8};

// The host's reading of a decimal text, as an Ext80 (exact where long double is the x87 format).
Ext80 FromText(std::string_view text) {
  // std::from_chars leaves the value untouched when it can't read a number, so the 0 is what the
  // caller gets then. It also ignores the locale, which keeps the table values readable whatever
  // the process has set.
  long double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The pointer check makes a partly read text fail too: "12x" would otherwise count as 12. EXPECT
  // does not stop the test, so the function still returns a value after a failure. A leading "+"
  // is refused by std::from_chars and can't be used in the tables.
  EXPECT_TRUE(result.ec == std::errc{} && result.ptr == text.data() + text.size()) << text;
  return value;
}

// Works for each case struct that has a Name member. GoogleTest needs these names to be unique
// within one instantiation and made only of letters, digits and underscores, so a new table row
// must keep to that.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.Name;
}

// What the window shows: ResDigits, then FormatValueText, as after one Enter.

struct WindowCase {
  const char* Name;
  // A pointer, so that many rows share one settings constant; the constant must outlive the table,
  // as the ones at namespace scope do.
  const NumberSettings* Settings;
  const char* Value;
  // Kept as text because it goes through ResDigits first, which decides whether the number becomes
  // the precision or the count of decimals.
  const char* Digits;       // the digits box
  // The position in this array is the numeric value of the DisplayLayout, 0 to 4, so the order of
  // the columns can't change without changing the loop in the test.
  const char* Expected[5];  // "--", "ex", "fx", "nu", "cu"; nullptr where not checked
};
// GoogleTest finds this overload through the argument's namespace and uses it in failure messages;
// without it a struct like this is printed as raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.Name; }

// clang-format off
const WindowCase kWindowCases[] = {
  // name                     settings  value       digits  "--"        "ex"                        "fx"                         "nu"                           "cu"
  {"Us1234_5Digits18",        &kUs,     "1234.5",   "18",  {"1234.5",   "1.23450000000000000E+3",   "1234.500000000000000000",   "1,234.500000000000000000",    "$1,234.500000000000000000"}},
  {"Us1234_5Digits2",         &kUs,     "1234.5",   "2",   {"1.2E3",    "1.23E+3",                  "1234.50",                   "1,234.50",                    "$1,234.50"}},
  {"UsMinus1234_5Digits2",    &kUs,     "-1234.5",  "2",   {"-1.2E3",   "-1.23E+3",                 "-1234.50",                  "-1,234.50",                   "($1,234.50)"}},
  {"Us0_125Digits2",          &kUs,     "0.125",    "2",   {"0.13",     "1.25E-1",                  "0.13",                      "0.13",                        "$0.13"}},
  {"Us0_00001Digits18",       &kUs,     "0.00001",  "18",  {"1E-5",     "1.00000000000000000E-5",   "0.000010000000000000",      "0.000010000000000000",        "$0.000010000000000000"}},
  {"Us1E20Digits2",           &kUs,     "1E20",     "2",   {"1E20",     "1.00E+20",                 "1E20",                      "1E20",                        "1E20"}},
  {"UsZeroDigits2",           &kUs,     "0",        "2",   {"0",        "0.00E+0",                  "0.00",                      "0.00",                        "$0.00"}},
  {"German1234_5Digits2",     &kGerman, "1234.5",   "2",   {"1,2E3",    "1,23E+3",                  "1234,50",                   "1.234,50",                    "1.234,50 DM"}},
  {"GermanMinus1234_5Digits2",&kGerman, "-1234.5",  "2",   {"-1,2E3",   "-1,23E+3",                 "-1234,50",                  "-1.234,50",                   "-1.234,50 DM"}},
  // Digits 0 and 1 still give general two significant digits; "ex" with 17 and 18 is alike.
  {"UsDigits0",               &kUs,     "1234.5",   "0",   {"1.2E3",    "1.2E+3",                   "1235",                      "1,235",                       "$1,235"}},
  {"UsDigits1",               &kUs,     "1234.5",   "1",   {"1.2E3",    "1.2E+3",                   "1234.5",                    "1,234.5",                     "$1,234.5"}},
  {"UsThirdDigits17",         &kUs,     "0.3333333333333333333333", "17",
                                                           {"0.33333333333333333", "3.33333333333333333E-1", nullptr, nullptr,  nullptr}},
  {"UsThirdDigits18",         &kUs,     "0.3333333333333333333333", "18",
                                                           {"0.333333333333333333", "3.33333333333333333E-1", nullptr, nullptr, nullptr}},
  // General keeps precision integer digits, then switches to the exponent layout.
  {"Us18Nines",               &kUs,     "999999999999999999", "18",
                                                           {"999999999999999999", nullptr, "999999999999999999.000000000000000000",
                                                                                             "999,999,999,999,999,999.000000000000000000", nullptr}},
  {"Us1E18",                  &kUs,     "1E18",     "18",  {"1E18",     "1.00000000000000000E+18",  "1E18",                      "1E18",                        "1E18"}},
  {"Us0_0001",                &kUs,     "0.0001",   "18",  {"0.0001",   nullptr,                    nullptr,                     nullptr,                       nullptr}},
};
// clang-format on

class WindowShows : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowShows, EachDisplayMode) {
  const WindowCase& c = GetParam();
  static constexpr const char* kModeNames[5] = {"--", "ex", "fx", "nu", "cu"};
  for (int mode = 0; mode < 5; ++mode) {
    // Skipping comes first because comparing a std::string with a null character pointer is
    // undefined.
    if (c.Expected[mode] == nullptr) continue;
    // A new object for each mode, so that nothing set for one layout can reach the next.
    FormatFields fields;
    // With "2" the exponent layout gets precision 3 and digits 4, so 1234.5 shows as "1.23E+3",
    // while the fixed layout gets precision 18 and digits 2 and shows "1234.50". With "18" the
    // exponent layout gets precision 19, which the formatter clamps to 18, the same as for "17".
    // The returned outcome is not needed here, since only the formatting fields go on to the
    // formatter.
    ResDigits(static_cast<DisplayLayout>(mode), c.Digits, fields);
    EXPECT_EQ(FormatValueText(FromText(c.Value), fields.DisplayMode, fields.FormatPrecision,
                              fields.FormatDigits, *c.Settings),
              c.Expected[mode])
        << "mode " << kModeNames[mode];
  }
}

// The full test names are put together from this prefix, the suite, the test and the case name,
// such as Examples/WindowShows.EachDisplayMode/UsZeroDigits2, which is the form a test filter has
// to match.
INSTANTIATE_TEST_SUITE_P(Examples, WindowShows, testing::ValuesIn(kWindowCases),
                         CaseName<WindowCase>);

// FormatValueText with explicit arguments, US settings.

// A table's layout code: 0 to 4 the five layouts, any other a byte that names none of them.
DisplayLayout AsLayout(int code) { return static_cast<DisplayLayout>(code); }

struct FormatCase {
  const char* Name;
  const char* Value;
  // An int rather than a DisplayLayout, so that rows can also hold numbers such as -1, 5 and 255
  // that name no layout; AsLayout casts them at the call.
  int Format;
  // The count of significant digits, handed over unclamped so the rows can test the limits: 1 acts
  // as 2 and gives "1.2E3" for 1234.5, and 99 acts as 18.
  std::int32_t Precision;
  // The meaning depends on the layout. Fixed, number and currency take it as the count of
  // decimals, and a negative count rounds in front of the point: -2 turns 1250 into "1300". The
  // exponent layout takes 0 to 3 as the least width of the exponent, and the general layout does
  // not use it.
  std::int32_t Digits;
  const char* Expected;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Name; }

// clang-format off
const FormatCase kRoundingCases[] = {
  // name                          value                   format precision digits  expected
  // Half away from zero on the decimal digits, not ties to even on the binary value.
  {"HalfUpOnDigits",               "0.125",                2,     18,       2,      "0.13"},
  {"TwoAndAHalfUp",                "2.5",                  2,     18,       0,      "3"},
  {"MinusTwoAndAHalfAway",         "-2.5",                 2,     18,       0,      "-3"},
  {"BelowHalfDown",                "0.45",                 2,     18,       0,      "0"},
  // Carries through every digit.
  {"CarryToTen",                   "9.999",                2,     18,      2,      "10.00"},
  {"CarryToTenGeneral",            "9.999",                0,     3,        4,      "10"},
  {"CarryInsertsGroup",            "999.96",               3,     18,       1,      "1,000.0"},
  {"CarryFromNothing",             "0.96",                 2,     18,       0,      "1"},
  {"CarryFromNothingOneDigit",     "0.96",                 2,     18,       1,      "1.0"},
  {"FirstDigitFiveAtZeroPlaces",   "0.5",                  2,     18,       0,      "1"},
  {"CarryInsideDigits",            "1.2951",               2,     18,       2,      "1.30"},
  {"CarryExponentGeneral",         "0.000099999",          0,     3,        4,      "0.0001"},
  {"CarryExponentLayout",          "9.996",                1,     3,        4,      "1.00E+1"},
  // The 18-digit conversion itself carries: 19 nines become 1E19.
  {"NineteenNines",                "9999999999999999999",  0,     18,       4,      "1E19"},
  {"ConversionCarryToTen",         "9.999999999999999999", 0,     18,       4,      "10"},
  // A value that rounds to nothing keeps its sign where the exponent allows digits.
  {"MinusRoundsToMinusZeroPoint",  "-0.004",               2,     18,       2,      "-0.00"},
  {"MinusRoundsToMinusZero",       "-0.4",                 2,     18,       0,      "-0"},
  {"MinusTooSmallLosesSign",       "-0.0004",              2,     18,       2,      "0.00"},
  {"MinusRoundsToNothingNumber",   "-0.004",               3,     18,       2,      "-0.00"},
  {"MinusRoundsToNothingCurrency", "-0.004",               4,     18,       2,      "($0.00)"},
  {"SmallTooSmallForDecimals",     "0.05",                 2,     18,       0,      "0"},
  // Fixed layouts fall back to general when the integer part exceeds the precision,
  // also when only a rounding carry makes it exceed.
  {"FixedFallsBack",               "1E20",                 2,     18,       2,      "1E20"},
  {"CurrencyFallsBackWithoutSymbol","-1E20",               4,     18,       2,      "-1E20"},
  {"FixedFallsBackAfterCarry",     "999.7",                2,     3,        0,      "1E3"},
  {"FixedAtPrecisionStays",        "999.4",                2,     3,        0,      "999"},
  {"FirstRoundingCarryFallsBack",  "999999999999999999.625", 2,   18,       0,      "1E18"},
  {"GeneralExponentKeepsDigits",   "1234567890123456789",  0,     18,       4,      "1.23456789012345679E18"},
  // General between its thresholds.
  {"GeneralSmallFraction",         "0.00012345",           0,     18,       4,      "0.00012345"},
  {"GeneralNegativeFraction",      "-0.5",                 0,     18,       4,      "-0.5"},
  {"GeneralIgnoresDigits",         "0.125",                0,     18,       0,      "0.125"},
  {"GeneralPrecision14",           "0.3333333333333333333",0,     14,       4,      "0.33333333333333"},
  {"GeneralIntegerZerosFill",      "1E17",                 0,     18,       4,      "100000000000000000"},
  {"NegativeExponentGeneral",      "-0.000012345",         0,     18,       4,      "-1.2345E-5"},
  // Fixed and number: zeros behind the separator before the digits, groups of three.
  {"FixedLeadingZeros",            "0.00123",              2,     18,       4,      "0.0012"},
  {"FixedDigitsAbove18Capped",     "1234.5",               2,     18,       40,     "1234.500000000000000000"},
  {"FixedHugeDigits",              "1234.5",               2,     18,       INT32_MAX, "1234.500000000000000000"},
  {"FixedHugeNegativeDigits",      "1234.5",               2,     18,       INT32_MIN, "0"},
  {"FixedNegativeDigitsRound",     "1250",                 2,     18,       -2,     "1300"},
  {"NumberOneDigitGroup",          "1234567.891",          3,     18,       2,      "1,234,567.89"},
  {"NumberThreeDigitGroup",        "123456",               3,     18,       0,      "123,456"},
  {"NumberNoGroup",                "123",                  3,     18,       0,      "123"},
  {"NumberSixDigitsOfMany",        "-100000",              3,     18,       0,      "-100,000"},
  // Exponent layout: "digits" 0..3 pads the exponent, 4 and more do not.
  {"ExponentPad0",                 "1234.5",               1,     3,        0,      "1.23E+3"},
  {"ExponentPad1",                 "1234.5",               1,     3,        1,      "1.23E+3"},
  {"ExponentPad2",                 "1234.5",               1,     3,        2,      "1.23E+03"},
  {"ExponentPad3",                 "1234.5",               1,     3,        3,      "1.23E+003"},
  {"ExponentPad4",                 "1234.5",               1,     3,        4,      "1.23E+3"},
  {"ExponentPad5",                 "1234.5",               1,     3,        5,      "1.23E+3"},
  {"ExponentPadNegative",          "1.234E-12",            1,     3,        3,      "1.23E-012"},
  {"ExponentNoPadNegative",        "-1.234E-12",           1,     3,        4,      "-1.23E-12"},
  {"ExponentPadLongerThanWidth",   "1.5E300",              1,     2,        2,      "1.5E+300"},
  {"ExponentZeroPadded",           "0",                    1,     2,        3,      "0.0E+000"},
  {"ExponentOfOne",                "1",                    1,     4,        4,      "1.000E+0"},
  // Precision is clamped to 2..18; other format numbers are general, decimals unlimited.
  {"PrecisionBelowTwo",            "1234.5",               0,     1,        4,      "1.2E3"},
  {"PrecisionNegative",            "1234.5",               0,     INT32_MIN, 4,     "1.2E3"},
  {"PrecisionAbove18",             "0.3333333333333333333",0,     99,       4,      "0.333333333333333333"},
  {"ExponentPrecisionAbove18",     "1234.5",               1,     19,       4,      "1.23450000000000000E+3"},
  {"FormatFiveIsGeneral",          "0.125",                5,     18,       0,      "0.125"},
  {"FormatMinusOneIsGeneral",      "1234.5",               -1,    2,        2,      "1.2E3"},
  {"Format255IsGeneral",           "-0.004",               255,   18,       2,      "-0.004"},
};
// clang-format on

class FormatValueTextUs : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatValueTextUs, Writes) {
  const FormatCase& c = GetParam();
  // The expected texts follow two steps: round to the precision, then round to the decimals. The
  // decimal exponent plus the decimals gives the digits that remain. For -0.004 with 2 decimals
  // that is -2 + 2 = 0, so the 4 is rounded away and the sign stays, "-0.00". For -0.0004 it is -3
  // + 2 = -1, so the result is a plain zero, "0.00". For 999.7 with precision 3 the carry makes
  // 1000, whose four integer digits no longer fit, hence "1E3".
  EXPECT_EQ(FormatValueText(FromText(c.Value), AsLayout(c.Format), c.Precision, c.Digits, kUs), c.Expected);
}

// ValuesIn makes one test of each row, so a failure names its row and the other rows still run.
INSTANTIATE_TEST_SUITE_P(Layouts, FormatValueTextUs, testing::ValuesIn(kRoundingCases),
                         CaseName<FormatCase>);

// Currency templates: every order, with a symbol of more than one byte.

struct CurrencyCase {
  const char* Name;
  // Picks the sign of the amount and with it the table of templates that the order indexes.
  bool Negative;
  // Positive amounts know the orders 0 to 3 and negative ones 0 to 15. A larger number counts as
  // the last of its table and a number below 0 as the first, so these rows also guard against
  // reading past a table's end.
  int Order;
  const char* Expected;
};
void PrintTo(const CurrencyCase& c, std::ostream* os) { *os << c.Name; }

// clang-format off
const CurrencyCase kCurrencyCases[] = {
  {"Positive0",  false, 0,  "€1,234.50"},
  {"Positive1",  false, 1,  "1,234.50€"},
  {"Positive2",  false, 2,  "€ 1,234.50"},
  {"Positive3",  false, 3,  "1,234.50 €"},
  {"Positive4CountsAs3",  false, 4,   "1,234.50 €"},
  {"Positive99CountsAs3", false, 99,  "1,234.50 €"},
  {"Negative0",  true,  0,  "(€1,234.50)"},
  {"Negative1",  true,  1,  "-€1,234.50"},
  {"Negative2",  true,  2,  "€-1,234.50"},
  {"Negative3",  true,  3,  "€1,234.50-"},
  {"Negative4",  true,  4,  "(1,234.50€)"},
  {"Negative5",  true,  5,  "-1,234.50€"},
  {"Negative6",  true,  6,  "1,234.50-€"},
  {"Negative7",  true,  7,  "1,234.50€-"},
  {"Negative8",  true,  8,  "-1,234.50 €"},
  {"Negative9",  true,  9,  "-€ 1,234.50"},
  {"Negative10", true,  10, "1,234.50 €-"},
  {"Negative11", true,  11, "€ 1,234.50-"},
  {"Negative12", true,  12, "€ -1,234.50"},
  {"Negative13", true,  13, "1,234.50- €"},
  {"Negative14", true,  14, "(€ 1,234.50)"},
  {"Negative15", true,  15, "(1,234.50 €)"},
  {"Negative16CountsAs15", true, 16,  "(1,234.50 €)"},
  {"NegativeBelow0CountsAs0", true, -1, "(€1,234.50)"},
};
// clang-format on

class CurrencyTemplate : public testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyTemplate, Writes) {
  const CurrencyCase& c = GetParam();
  // Both orders set to the case's order, so a mix-up of the two tables shows.
  const NumberSettings settings{".", ",", "€", c.Order, c.Order};
  // 1234.5 is exact in binary and needs no rounding at 2 decimals, so a failure here points to the
  // template and not to the digits. Order 3, for example, expects "1,234.50 €" for the positive
  // amount but "€1,234.50-" for the negative one.
  EXPECT_EQ(FormatValueText(c.Negative ? -1234.5L : 1234.5L, DisplayLayout::kCurrency, 18, 2, settings),
            c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, CurrencyTemplate, testing::ValuesIn(kCurrencyCases),
                         CaseName<CurrencyCase>);

TEST(FormatValueText, SeparatorsOfMoreThanOneByte) {
  // U+202F, a narrow blank, and the euro sign each take three bytes in UTF-8, so code that handled
  // a separator as a single char would break them up.
  const NumberSettings french{",", "\u202F", "€", 3, 8};
  // Two group separators are expected, which shows that the whole string is put in at each group
  // and that its byte length does not disturb the counting by threes.
  EXPECT_EQ(FormatValueText(-1234567.5L, DisplayLayout::kCurrency, 18, 2, french),
            "-1\u202F234\u202F567,50 €");
  // The exponent layout takes over the decimal separator of the settings but neither the group
  // separator nor the symbol.
  EXPECT_EQ(FormatValueText(1234.5L, DisplayLayout::kExponent, 3, 4, french), "1,23E+3");
}

// Ext80 bit patterns: specials, zeros, denormals, unnormals, the range limits.

struct PatternCase {
  const char* Name;
  // Bit 15 is the sign and the low 15 bits are the exponent with a bias of 0x3FFF. The cases give
  // raw bits because unnormals and pseudo forms can't be written as a decimal text.
  std::uint16_t SignExponent;
  // The x87 format stores the integer bit, bit 63, instead of implying it. So 0xC000 with
  // 0x6000000000000000 is negative, has the power 2^1 and the significand 0.75, together -1.5.
  // With the lowest bit alone and exponent 0x7FFE the value is 2^(16383 - 63) = 2^16320, about
  // 6.45E4912.
  std::uint64_t Significand;
  int Format;
  const char* Expected;
};
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.Name; }

// clang-format off
const PatternCase kPatternCases[] = {
  // name                           sign+exponent significand            format  expected
  {"PositiveInfinity",              0x7FFF, 0x8000000000000000ULL,  0,      "INF"},
  {"NegativeInfinityNoSign",        0xFFFF, 0x8000000000000000ULL,  0,      "INF"},
  {"InfinityInCurrency",            0xFFFF, 0x8000000000000000ULL,  4,      "INF"},
  {"InfinityInExponent",            0x7FFF, 0x8000000000000000ULL,  1,      "INF"},
  // Only the top 16 significand bits tell infinity from not-a-number.
  {"LowBitsStillInfinity",          0x7FFF, 0x8000FFFFFFFFFFFFULL,  0,      "INF"},
  {"SignallingNan",                 0x7FFF, 0x8001000000000000ULL,  0,      "NAN"},
  {"QuietNan",                      0x7FFF, 0xC000000000000000ULL,  2,      "NAN"},
  {"NegativeNanNoSign",             0xFFFF, 0xC000000000000000ULL,  4,      "NAN"},
  {"PseudoInfinity",                0x7FFF, 0x0000000000000000ULL,  0,      "NAN"},
  {"PseudoNan",                     0xFFFF, 0x4000000000000000ULL,  0,      "NAN"},
  // Exponent field 0: zero whatever the significand, without a sign.
  {"NegativeZero",                  0x8000, 0x0000000000000000ULL,  0,      "0"},
  {"NegativeZeroCurrency",          0x8000, 0x0000000000000000ULL,  4,      "$0.00"},
  {"Denormal",                      0x0000, 0x0000000000000001ULL,  0,      "0"},
  {"NegativeDenormalExponent",      0x8000, 0x7FFFFFFFFFFFFFFFULL,  1,      "0.00000000000000000E+00"},
  {"PseudoDenormal",                0x0000, 0x8000000000000000ULL,  0,      "0"},
  {"NegativePseudoDenormalFixed",   0x8000, 0xFFFFFFFFFFFFFFFFULL,  2,      "0.00"},
  // The range limits keep 18 digits.
  {"SmallestNormal",                0x0001, 0x8000000000000000ULL,  0,      "3.36210314311209351E-4932"},
  {"NegativeSmallestNormal",        0x8001, 0x8000000000000000ULL,  0,      "-3.36210314311209351E-4932"},
  {"Largest",                       0x7FFE, 0xFFFFFFFFFFFFFFFFULL,  0,      "1.18973149535723177E4932"},
  {"LargestExponentLayout",         0xFFFE, 0xFFFFFFFFFFFFFFFFULL,  1,      "-1.18973149535723177E+4932"},
  {"LargestFallsBackFromFixed",     0x7FFE, 0xFFFFFFFFFFFFFFFFULL,  3,      "1.18973149535723177E4932"},
  // Unnormals (integer bit clear) show their numeric value; below 2^-16382 they are 0.
  {"UnnormalHalf",                  0x3FFF, 0x4000000000000000ULL,  0,      "0.5"},
  {"UnnormalOne",                   0x4000, 0x4000000000000000ULL,  0,      "1"},
  {"NegativeUnnormalOneAndAHalf",         0xC000, 0x6000000000000000ULL,  2,      "-1.50"},
  {"UnnormalSmallestNormal",        0x0002, 0x4000000000000000ULL,  0,      "3.36210314311209351E-4932"},
  {"UnnormalBelowSmallestNormal",   0x0001, 0x4000000000000000ULL,  0,      "0"},
  {"PseudoZero",                    0x4000, 0x0000000000000000ULL,  0,      "0"},
  {"LowestUnnormal",                0x7FFE, 0x0000000000000001ULL,  0,      "6.44954735970369256E4912"},
};
// clang-format on

class BitPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(BitPattern, Writes) {
  const PatternCase& c = GetParam();
  // Precision 18 and digits 2 are the same for each row: they give up to 18 digits in the general
  // layout, two decimals in the fixed ones and an exponent of at least two places, which is why
  // zero shows "E+00" in the exponent layout.
  EXPECT_EQ(FormatValueText(MakeExt80(c.SignExponent, c.Significand), AsLayout(c.Format), 18, 2, kUs),
            c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Ext80, BitPattern, testing::ValuesIn(kPatternCases),
                         CaseName<PatternCase>);

TEST(FormatValueText, ValuesBelowSmallestNormalShowAsZero) {
  const Ext80 smallest = std::numeric_limits<Ext80>::min();  // 2^-16382
  // Halves and quarters of a power of two are exact, so this is 0.75 times 2^-16382 with no
  // rounding back up to the smallest normal.
  const Ext80 below = smallest / 2 + smallest / 4;           // a denormal from arithmetic
  // The cases below mean something only if the value really has exponent field 0, so the test
  // stops here if it does not.
  ASSERT_EQ(BiasedExponentOf(below), 0);
  EXPECT_EQ(FormatValueText(below, DisplayLayout::kGeneral, 18, 4, kUs), "0");
  // No parentheses are expected, because the value counts as zero before the layout is chosen.
  // That differs from -0.004, which is rounded to nothing later and shows "($0.00)".
  EXPECT_EQ(FormatValueText(-below, DisplayLayout::kCurrency, 18, 2, kUs), "$0.00");
  // The smallest normal is the other side of the limit: it keeps its sign and its digits, 3.362...
  // rounded to 3.4 at precision 2.
  EXPECT_EQ(FormatValueText(-smallest, DisplayLayout::kGeneral, 2, 4, kUs), "-3.4E-4932");
}

// The digits and decimal exponent a result text shows, in ToDecimalForm's terms: "-1.5E3" is
// negative, digits "15", exponent 4 (0.15 times 10^4); "INF" and "NAN" their markers.
DecimalForm ReadBack(std::string_view text) {
  // The default form is zero: no digits, exponent 0, not negative. The special texts below change
  // only its exponent.
  DecimalForm form;
  if (text == "INF" || text == "NAN") {
    form.Exponent = text == "INF" ? DecimalForm::kInfinity : DecimalForm::kNotANumber;
    return form;
  }
  // The sign goes first, so that the digit loop further down can treat any character other than a
  // digit or the point as an error.
  if (!text.empty() && text[0] == '-') {
    form.Negative = true;
    text.remove_prefix(1);
  }
  // Stays 0 for a text without an "E", so the sum at the end works for both notations.
  int exponent = 0;
  if (const std::size_t e = text.find('E'); e != std::string_view::npos) {
    std::string_view power = text.substr(e + 1);
    // std::from_chars takes a minus but not a plus, and the exponent layout writes "E+3".
    if (!power.empty() && power[0] == '+') power.remove_prefix(1);
    const auto read = std::from_chars(power.data(), power.data() + power.size(), exponent);
    EXPECT_TRUE(read.ec == std::errc{} && read.ptr == power.data() + power.size()) << text;
    // Only the part in front of the "E" is left for the digit loop.
    text = text.substr(0, e);
  }
  std::string digits;
  // The value -1 means that no point has been seen; 0 could not mark that, since it is a possible
  // count.
  int whole = -1;  // digits before the point
  for (const char c : text) {
    if (c == '.') {
      whole = static_cast<int>(digits.size());
    } else {
      EXPECT_TRUE(c >= '0' && c <= '9') << text;
      digits += c;
    }
  }
  // Without a point all digits are integer digits. The leading zeros are then dropped and each one
  // lowers the count: "0.00012345" starts with 1, loses four zeros and ends at -3, the exponent of
  // 0.12345 times 10^-3. Trailing zeros leave the count alone, so "100000000000000000" becomes "1"
  // with exponent 18.
  if (whole < 0) whole = static_cast<int>(digits.size());
  while (!digits.empty() && digits.front() == '0') digits.erase(0, 1), --whole;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  EXPECT_LE(digits.size(), 18u) << text;
  // A new form instead of the one filled so far, because a zero such as "0.00E+00" must compare
  // equal to the default form, whatever sign or exponent was read.
  if (digits.empty()) return DecimalForm{};  // zero, without a sign
  // The limit repeats the check above because EXPECT lets the function go on, and the copy below
  // must not write more than 18 characters.
  form.Count = static_cast<std::uint8_t>(std::min<std::size_t>(digits.size(), 18));
  // std::string::copy writes no terminating zero, so the digits may be read only together with
  // Count.
  digits.copy(form.Digits, form.Count);
  // The count of integer digits moves the point to the front: "3.36210314311209351E-4932" gives 1
  // - 4932 = -4931.
  form.Exponent = static_cast<std::int16_t>(whole + exponent);
  return form;
}

// Every class of pattern, with every layout, gives a text: no crash, no empty result. With 18
// digits the general and the exponent layout show the 18 digits it came from: read back, the
// text gives ToDecimalForm's digits, exponent and sign.
TEST(FormatValueText, EveryPatternClassHasAText) {
  // clang-format off
  const std::uint16_t exponents[] = {0x0000, 0x0001, 0x0002, 0x003F, 0x0040, 0x3FFF,
                                     0x403D, 0x403E, 0x7FFD, 0x7FFE, 0x7FFF};
  // Combined with the exponents these reach both sides of the limits. Exponent 0x0040 with
  // significand 1 is 2^(64 - 16383 - 63) = 2^-16382, just large enough to show, while 0x003F with
  // 1 is half of that and shows as zero. Exponent 0x7FFF turns the same significands into
  // infinities and not-a-numbers.
  const std::uint64_t significands[] = {0, 1, 0x4000000000000000ULL, 0x7FFFFFFFFFFFFFFFULL,
                                        0x8000000000000000ULL, 0x8000000000000001ULL,
                                        0xC000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL};
  // clang-format on
  for (std::uint16_t sign : {0x0000, 0x8000})
    for (std::uint16_t exponent : exponents)
      for (std::uint64_t significand : significands)
        for (int format = -1; format <= 5; ++format)
          for (std::int32_t digits : {0, 2, 18}) {
            const std::string text =
                FormatValueText(MakeExt80(static_cast<std::uint16_t>(sign | exponent), significand),
                                AsLayout(format), 18, digits, kUs);
            // Each text must hold a digit or one of the letters of "INF" and "NAN", so a lone
            // sign, symbol or separator fails too. ASSERT ends the test at the first such text
            // instead of repeating the failure for thousands of combinations.
            ASSERT_NE(text.find_first_of("0123456789IN"), std::string::npos)
                << std::hex << sign << " " << exponent << " " << significand << " format " << format
                << ": \"" << text << "\"";
            // The other layouts round to decimals or add group separators and parentheses, which
            // ReadBack does not take. One count of digits is enough: general ignores it, and with
            // 18 the exponent is not padded.
            if (digits != 18 || (format != 0 && format != 1)) continue;  // general, exponent
            // The comparison shows that text and conversion agree, not that the conversion itself
            // is right; the exact digits are checked by the ToDecimalForm tests below.
            const DecimalForm want =
                ToDecimalForm(MakeExt80(static_cast<std::uint16_t>(sign | exponent), significand));
            const DecimalForm got = ReadBack(text);
            // Needed for the sign check: the form of minus infinity is marked negative, but its
            // text is just "INF".
            const bool special = want.Exponent == DecimalForm::kInfinity ||
                                 want.Exponent == DecimalForm::kNotANumber;
            // Both views are built with Count because the digit arrays need not end in a zero
            // byte. For infinity, not-a-number and zero both must be empty.
            EXPECT_EQ(std::string_view(got.Digits, got.Count),
                      std::string_view(want.Digits, want.Count))
                << std::hex << sign << " " << exponent << " " << significand << " format " << format
                << ": \"" << text << "\"";
            // This also tells "INF" from "NAN", since the markers are stored in the exponent.
            EXPECT_EQ(got.Exponent, want.Exponent) << text;
            // Infinity, not-a-number and zero show no sign.
            EXPECT_EQ(got.Negative, want.Negative && want.Count > 0 && !special) << text;
          }
}

// The 18-digit conversion.

struct DecimalFormCase {
  const char* Name;
  const char* Value;
  // Without trailing zeros and without a point.
  const char* Digits;
  // The power of ten for a point in front of the first digit: "12345" with 4 is 0.12345 times
  // 10^4, and "1" with -4 is 0.00001.
  int Exponent;
  bool Negative;
};
void PrintTo(const DecimalFormCase& c, std::ostream* os) { *os << c.Name; }

// clang-format off
const DecimalFormCase kDecimalFormCases[] = {
  // Exact integers with a 19th digit of 5: the conversion rounds ties to even.
  {"TieToEvenDown",        "1000000000000000005",   "1",                  19, false},
  {"TieToEvenUp",          "1000000000000000015",   "100000000000000002", 19, false},
  {"TieToEvenDownAgain",   "1000000000000000025",   "100000000000000002", 19, false},
  {"AboveTieUp",           "1000000000000000005.5", "100000000000000001", 19, false},
  {"TrailingZerosDropped", "-1234.5",               "12345",               4, true},
  {"Fraction",             "0.00001",               "1",                  -4, false},
};
// clang-format on

class ToDecimalFormOf : public testing::TestWithParam<DecimalFormCase> {};

TEST_P(ToDecimalFormOf, Gives) {
  const DecimalFormCase& c = GetParam();
  // The tie rows depend on an exact input: integers below 2^63 fit the 64-bit significand, and
  // near 10^18 there are still bits left for the .5 of AboveTieUp. The last kept digit decides a
  // tie: ...05 goes down to the even 0, ...15 up to 2, ...25 down to 2. The later rounding to
  // decimals differs, as it takes a half away from zero.
  const DecimalForm form = ToDecimalForm(FromText(c.Value));
  EXPECT_EQ(std::string_view(form.Digits, form.Count), c.Digits);
  EXPECT_EQ(form.Exponent, c.Exponent);
  EXPECT_EQ(form.Negative, c.Negative);
}

INSTANTIATE_TEST_SUITE_P(Digits, ToDecimalFormOf, testing::ValuesIn(kDecimalFormCases),
                         CaseName<DecimalFormCase>);

// One ulp below 10: its 19th digit carries through all 18 nines.
TEST(ToDecimalForm, CarriesIntoTheNextPower) {
  // Exponent 0x4002 is 2^3, and 10 itself would have the significand 0xA000000000000000. One step
  // less is 2^-60, about 8.7E-19, below 10.
  const Ext80 belowTen = MakeExt80(0x4002, 0x9FFFFFFFFFFFFFFFULL);
  ASSERT_LT(belowTen, 10.0L);
  const DecimalForm form = ToDecimalForm(belowTen);
  // The carry leaves a 1 followed by zeros; the zeros are dropped and the exponent grows from 1 to
  // 2, so the form reads 0.1 times 10^2.
  EXPECT_EQ(std::string_view(form.Digits, form.Count), "1");
  EXPECT_EQ(form.Exponent, 2);
  EXPECT_EQ(FromText("9.999999999999999999"), belowTen);  // the text the rounding cases use
}

TEST(ToDecimalForm, MarksSpecialsAndZero) {
  // The form keeps the sign of an infinity even though the result text drops it.
  const DecimalForm minusInfinity = ToDecimalForm(MakeExt80(0xFFFF, 0x8000000000000000ULL));
  EXPECT_EQ(minusInfinity.Exponent, DecimalForm::kInfinity);
  EXPECT_TRUE(minusInfinity.Negative);
  // The sign bit is set here as well, but for a not-a-number the form must not report it.
  const DecimalForm nan = ToDecimalForm(MakeExt80(0xFFFF, 0xC000000000000000ULL));
  EXPECT_EQ(nan.Exponent, DecimalForm::kNotANumber);
  EXPECT_FALSE(nan.Negative);
  // A pseudo-denormal: the significand is not zero, but the exponent field is 0, and that alone
  // makes it a zero without digits or sign.
  const DecimalForm zero = ToDecimalForm(MakeExt80(0x8000, 0x8000000000000000ULL));
  EXPECT_EQ(zero.Exponent, 0);
  EXPECT_FALSE(zero.Negative);
  EXPECT_EQ(zero.Count, 0);
}

// The window's process may run under a locale whose C-library decimal point is ",".
TEST(FormatValueText, IgnoresTheProcessLocale) {
  // Copied into a string because the pointer from setlocale may refer to storage that the next
  // call overwrites.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // A missing locale must fail the test, since it would otherwise pass without having tried a
  // decimal comma. The failed call changes nothing, so leaving at this point needs no restore.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
      << "de_DE.UTF-8 is not installed (scripts/install-deps.sh makes it)";
  const DecimalForm form = ToDecimalForm(1234.5L);
  const std::string fixed = FormatValueText(1234.5L, DisplayLayout::kFixed, 18, 2, kUs);
  // The locale belongs to the whole process. It is put back after both results are computed and
  // before they are checked, so later tests start from the saved state.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(std::string_view(form.Digits, form.Count), "12345");
  EXPECT_EQ(form.Exponent, 4);
  EXPECT_EQ(fixed, "1234.50");
}

// The 255-character cut counts characters, never splitting one.

std::size_t CodePoints(const std::string& text) {
  std::size_t count = 0;
  // In UTF-8 the bytes after the first one of a character have the form 10xxxxxx. Counting all
  // others counts characters: the euro sign is three bytes but adds 1. The loop uses unsigned char
  // so the mask works on values from 0 to 255.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

TEST(FormatValueText, CutsAt255Characters) {
  std::string euros;
  for (int i = 0; i < 300; ++i) euros += "€";
  // Order 0 puts the symbol in front, so the cut falls inside the 300 signs and nothing of the
  // number is left.
  const std::string cut =
      FormatValueText(1.0L, DisplayLayout::kCurrency, 18, 2, NumberSettings{".", ",", euros, 0, 0});
  // A cut at 255 bytes would leave only 85 signs, so this count tells the two ways of measuring
  // apart.
  EXPECT_EQ(CodePoints(cut), 255u);
  EXPECT_EQ(cut, euros.substr(0, 255 * 3));

  // The number "1.00" adds four characters: 251 + 4 fills the limit exactly and 252 + 4 goes one
  // over, which costs the last "0".
  const std::string s251(251, 'S'), s252(252, 'S');
  EXPECT_EQ(FormatValueText(1.0L, DisplayLayout::kCurrency, 18, 2, NumberSettings{".", ",", s251, 0, 0}),
            s251 + "1.00");  // exactly 255
  EXPECT_EQ(FormatValueText(1.0L, DisplayLayout::kCurrency, 18, 2, NumberSettings{".", ",", s252, 0, 0}),
            s252 + "1.0");  // 256 cut to 255
}

}  // namespace

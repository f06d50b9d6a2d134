// The locale adapter: C-library currency layouts mapped to currency order codes and the
// separator fallbacks (the settings read from real locales: locale_number_settings_*_test.cpp).
#include "display/number_settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "display/result_display.h"

namespace {

// Table-driven checks of how locale data becomes number settings, with layouts and texts written
// out in the rows. A currency row goes through a mapping function to an order code, and that code
// then goes through FormatValueText, so a row pins both the number and the text a reader would
// see. The later tables feed separator and symbol texts to MakeNumberSettings, and user-given
// texts to the two functions that name a problem. Each row is its own gtest case, named by its
// Name field through CaseName, and rows share no changing state.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.Name;
}

// Currency orders. Each case also writes 1 or -1 with the chosen template, which must
// read as the C library's own text for that layout (or, where no template can, its fallback).

struct OrderCase {
  // Becomes the last part of the gtest case name, so it must be unique within its table and hold
  // only letters, digits and underscores.
  const char* Name;
  // The values localeconv reports: CsPrecedes 0 or 1, SepBySpace 0 to 2, SignPosn 0 to 4. That
  // makes 2 * 3 * 5 = 30 layouts for each sign.
  int CsPrecedes, SepBySpace, SignPosn;
  // Positive and negative codes are separate numberings: 1 stands for "1$" in the positive table
  // but for "-$1" in the negative one.
  int Order;
  // Where this differs from the C library's text, the row's remark gives the latter, because the
  // order codes have no template for it.
  const char* Written;  // the amount 1 (or -1) with symbol "$", no decimals
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of OrderCase.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.Name; }

// Turns an order code into visible text: WriteOne(true, 8) gives "-1 $" and WriteOne(false, 3)
// gives "1 $".
std::string WriteOne(bool negative, int order) {
  // The code fills both the positive and the negative slot, so the caller need not choose one; the
  // sign of the amount decides which slot matters. A negative code such as 14 therefore also sits
  // in the positive slot, where codes end at 3, but a negative amount does not depend on it.
  const NumberSettings settings{".", ",", "$", order, order};
  return FormatValueText(negative ? -1.0L : 1.0L, DisplayLayout::kCurrency, 18, 0, settings);
}

// clang-format off
const OrderCase kNegativeCases[] = {
  // name                cs sep posn  order written
  {"Cs1Sep0Posn0",       1, 0,  0,    0,    "($1)"},
  {"Cs1Sep0Posn1",       1, 0,  1,    1,    "-$1"},
  {"Cs1Sep0Posn2",       1, 0,  2,    3,    "$1-"},
  {"Cs1Sep0Posn3",       1, 0,  3,    1,    "-$1"},
  {"Cs1Sep0Posn4",       1, 0,  4,    2,    "$-1"},
  {"Cs1Sep1Posn0",       1, 1,  0,    14,   "($ 1)"},
  {"Cs1Sep1Posn1",       1, 1,  1,    9,    "-$ 1"},
  {"Cs1Sep1Posn2",       1, 1,  2,    11,   "$ 1-"},
  {"Cs1Sep1Posn3",       1, 1,  3,    9,    "-$ 1"},
  {"Cs1Sep1Posn4",       1, 1,  4,    12,   "$ -1"},   // C library "$- 1"
  {"Cs1Sep2Posn0",       1, 2,  0,    0,    "($1)"},
  {"Cs1Sep2Posn1",       1, 2,  1,    9,    "-$ 1"},   // C library "- $1"
  {"Cs1Sep2Posn2",       1, 2,  2,    3,    "$1-"},
  {"Cs1Sep2Posn3",       1, 2,  3,    9,    "-$ 1"},   // C library "- $1"
  {"Cs1Sep2Posn4",       1, 2,  4,    12,   "$ -1"},
  {"Cs0Sep0Posn0",       0, 0,  0,    4,    "(1$)"},
  {"Cs0Sep0Posn1",       0, 0,  1,    5,    "-1$"},
  {"Cs0Sep0Posn2",       0, 0,  2,    7,    "1$-"},
  {"Cs0Sep0Posn3",       0, 0,  3,    6,    "1-$"},
  {"Cs0Sep0Posn4",       0, 0,  4,    7,    "1$-"},
  {"Cs0Sep1Posn0",       0, 1,  0,    15,   "(1 $)"},
  {"Cs0Sep1Posn1",       0, 1,  1,    8,    "-1 $"},
  {"Cs0Sep1Posn2",       0, 1,  2,    10,   "1 $-"},
  {"Cs0Sep1Posn3",       0, 1,  3,    13,   "1- $"},   // C library "1 -$"
  {"Cs0Sep1Posn4",       0, 1,  4,    10,   "1 $-"},
  {"Cs0Sep2Posn0",       0, 2,  0,    4,    "(1$)"},
  {"Cs0Sep2Posn1",       0, 2,  1,    5,    "-1$"},
  {"Cs0Sep2Posn2",       0, 2,  2,    10,   "1 $-"},   // C library "1$ -"
  {"Cs0Sep2Posn3",       0, 2,  3,    13,   "1- $"},
  {"Cs0Sep2Posn4",       0, 2,  4,    10,   "1 $-"},   // C library "1$ -"
};

// With no sign written, SignPosn matters only when SepBySpace is 2. Then the space usually belongs
// to the sign and disappears with it, but in Cs1Sep2Posn4 and Cs0Sep2Posn3 it separates the symbol
// from the number and stays: negative "$ -1" corresponds to positive "$ 1", and "1- $" to "1 $".
const OrderCase kPositiveCases[] = {
  // name                cs sep posn  order written
  {"Cs1Sep0Posn0",       1, 0,  0,    0,    "$1"},
  {"Cs1Sep0Posn1",       1, 0,  1,    0,    "$1"},
  {"Cs1Sep0Posn2",       1, 0,  2,    0,    "$1"},
  {"Cs1Sep0Posn3",       1, 0,  3,    0,    "$1"},
  {"Cs1Sep0Posn4",       1, 0,  4,    0,    "$1"},
  {"Cs1Sep1Posn0",       1, 1,  0,    2,    "$ 1"},
  {"Cs1Sep1Posn1",       1, 1,  1,    2,    "$ 1"},
  {"Cs1Sep1Posn2",       1, 1,  2,    2,    "$ 1"},
  {"Cs1Sep1Posn3",       1, 1,  3,    2,    "$ 1"},
  {"Cs1Sep1Posn4",       1, 1,  4,    2,    "$ 1"},
  {"Cs1Sep2Posn0",       1, 2,  0,    0,    "$1"},
  {"Cs1Sep2Posn1",       1, 2,  1,    0,    "$1"},
  {"Cs1Sep2Posn2",       1, 2,  2,    0,    "$1"},
  {"Cs1Sep2Posn3",       1, 2,  3,    0,    "$1"},
  {"Cs1Sep2Posn4",       1, 2,  4,    2,    "$ 1"},
  {"Cs0Sep0Posn0",       0, 0,  0,    1,    "1$"},
  {"Cs0Sep0Posn1",       0, 0,  1,    1,    "1$"},
  {"Cs0Sep0Posn2",       0, 0,  2,    1,    "1$"},
  {"Cs0Sep0Posn3",       0, 0,  3,    1,    "1$"},
  {"Cs0Sep0Posn4",       0, 0,  4,    1,    "1$"},
  {"Cs0Sep1Posn0",       0, 1,  0,    3,    "1 $"},
  {"Cs0Sep1Posn1",       0, 1,  1,    3,    "1 $"},
  {"Cs0Sep1Posn2",       0, 1,  2,    3,    "1 $"},
  {"Cs0Sep1Posn3",       0, 1,  3,    3,    "1 $"},
  {"Cs0Sep1Posn4",       0, 1,  4,    3,    "1 $"},
  {"Cs0Sep2Posn0",       0, 2,  0,    1,    "1$"},
  {"Cs0Sep2Posn1",       0, 2,  1,    1,    "1$"},
  {"Cs0Sep2Posn2",       0, 2,  2,    1,    "1$"},
  {"Cs0Sep2Posn3",       0, 2,  3,    3,    "1 $"},
  {"Cs0Sep2Posn4",       0, 2,  4,    1,    "1$"},
};
// clang-format on

class NegativeOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(NegativeOrder, MapsLayout) {
  const OrderCase& c = GetParam();
  // The positive fields hold values that would give other codes if they were read instead.
  const CurrencyLayout layout{0, 1, 3, c.CsPrecedes, c.SepBySpace, c.SignPosn};
  // For Cs1Sep1Posn4 the negative fields are 1, 1, 4, which give order 12, and that is written as
  // "$ -1".
  const int order = NegativeCurrencyOrder(layout);
  EXPECT_EQ(order, c.Order);
  // Checks the code's meaning as well as its number, so a mistyped Order in the table shows up as
  // a text that does not fit the layout.
  EXPECT_EQ(WriteOne(true, order), c.Written);
}

// The table must keep one row for each of the 30 combinations, since a missing layout would go
// unnoticed here.
INSTANTIATE_TEST_SUITE_P(AllThirty, NegativeOrder, testing::ValuesIn(kNegativeCases),
                         CaseName<OrderCase>);

// A fixture type of its own, although the parameter type is the same: gtest ties tables to
// fixtures, so a shared one would run the negative rows through the positive test too.
class PositiveOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(PositiveOrder, MapsLayout) {
  const OrderCase& c = GetParam();
  // The positive fields come first in CurrencyLayout. The fixed 0, 1, 3 in the negative half would
  // map to order 3 as a positive layout, so every row that expects another code fails if the wrong
  // half is read.
  const CurrencyLayout layout{c.CsPrecedes, c.SepBySpace, c.SignPosn, 0, 1, 3};
  const int order = PositiveCurrencyOrder(layout);
  EXPECT_EQ(order, c.Order);
  EXPECT_EQ(WriteOne(false, order), c.Written);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PositiveOrder, testing::ValuesIn(kPositiveCases),
                         CaseName<OrderCase>);

// CHAR_MAX in any field (the C locale has no currency data) and values outside the fields'
// ranges give order 0 instead of reading past the tables.
TEST(CurrencyOrder, UnavailableOrOutOfRangeFieldsGiveZero) {
  // CHAR_MAX is 127 or 255 depending on whether char is signed, and both are tried. 5 is one past
  // the largest SignPosn and so too large for all three fields; -1 is below each range.
  const int bad[] = {CHAR_MAX, -1, 5, 255};
  for (int value : bad) {
    // Adds the value to failure messages, which would otherwise not tell the loop's passes apart.
    SCOPED_TRACE(value);
    // The remaining fields are valid on purpose: 0, 1, 1 alone would give positive order 3 and
    // negative order 8, so a 0 here can come only from the bad field.
    EXPECT_EQ(PositiveCurrencyOrder({value, 1, 1, 0, 1, 1}), 0);
    EXPECT_EQ(PositiveCurrencyOrder({0, value, 1, 0, 1, 1}), 0);
    EXPECT_EQ(PositiveCurrencyOrder({0, 1, value, 0, 1, 1}), 0);
    EXPECT_EQ(NegativeCurrencyOrder({0, 1, 1, value, 1, 1}), 0);
    EXPECT_EQ(NegativeCurrencyOrder({0, 1, 1, 0, value, 1}), 0);
    EXPECT_EQ(NegativeCurrencyOrder({0, 1, 1, 0, 1, value}), 0);
  }
  // Each field has its own limit. 2 is valid for SepBySpace but not for CsPrecedes, and 3 is valid
  // for SignPosn but not for SepBySpace; the loop's values are too large to notice a limit that is
  // off by one.
  EXPECT_EQ(PositiveCurrencyOrder({2, 1, 1, 0, 1, 1}), 0);
  EXPECT_EQ(PositiveCurrencyOrder({0, 3, 1, 0, 1, 1}), 0);
  EXPECT_EQ(NegativeCurrencyOrder({0, 1, 1, 2, 1, 1}), 0);
  EXPECT_EQ(NegativeCurrencyOrder({0, 1, 1, 0, 3, 1}), 0);
}

// The separator and symbol rules, from the locale's texts.

struct TextsCase {
  const char* Name;
  // The inputs, as a locale might give them: empty, longer than one character, or not valid UTF-8.
  std::string DecimalPoint, ThousandsSep, CurrencySymbol;
  // The expected results start here. Separators come out as exactly one character, while the
  // symbol may be empty.
  const char* Decimal;
  const char* Thousands;
  const char* Symbol;
};
void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.Name; }

// clang-format off
const TextsCase kTextsCases[] = {
  // name                        decimal point   thousands sep   symbol       -> decimal   thousands  symbol
  {"Usual",                      ".",            ",",            "$",           ".",       ",",       "$"},
  {"EmptyDecimalPoint",          "",             ",",            "",            ".",       ",",       ""},
  {"EmptyThousands",             ".",            "",             "",            ".",       ",",       ""},
  {"EmptyThousandsCommaDecimal", ",",            "",             "",            ",",       ".",       ""},
  {"BothDots",                   ".",            ".",            "",            ".",       ",",       ""},
  {"BothCommas",                 ",",            ",",            "",            ",",       ".",       ""},
  {"BothOther",                  "\u00B7",       "\u00B7",       "",            "\u00B7",  ",",       ""},
  {"FirstCharacterOnly",         ",.",           "'x",           "CHF",         ",",       "'",       "CHF"},
  {"MultiByteKeptWhole",         ",",            "\u202F",       "\u20AC",      ",",       "\u202F",  "\u20AC"},
  {"FirstMultiByteOfTwo",        ".",            "\u2019\u2019", "",            ".",       "\u2019",  ""},
  {"BrokenUtf8Decimal",          "\xFF",         ",",            "",            ".",       ",",       ""},
  {"TruncatedUtf8Thousands",     ".",            "\xE2\x80",     "",            ".",       ",",       ""},
  {"OverlongUtf8Thousands",      ".",            "\xC0\xAE",     "",            ".",       ",",       ""},
  {"BrokenUtf8Symbol",           ".",            ",",            "E\xFFUR",     ".",       ",",       ""},
};
// clang-format on

class SettingsFromTexts : public testing::TestWithParam<TextsCase> {};

// An unusable decimal point becomes ".". An unusable thousands mark, or one equal to the decimal
// mark, becomes ",", or "." if the decimal mark is already ",": "," with "" gives "," and ".".
// Longer separators are cut to their first whole character, but a symbol is kept whole or, if any
// byte is broken, dropped altogether.
TEST_P(SettingsFromTexts, AppliesFallbacks) {
  const TextsCase& c = GetParam();
  // The layout is the same for all rows, because the texts must not influence the orders. Its
  // halves differ, 1, 0, 1 giving positive order 0 and 0, 1, 1 giving negative order 8, so mixing
  // them up would show.
  const NumberSettings s =
      MakeNumberSettings(c.DecimalPoint, c.ThousandsSep, c.CurrencySymbol, {1, 0, 1, 0, 1, 1});
  EXPECT_EQ(s.DecimalSeparator, c.Decimal);
  EXPECT_EQ(s.ThousandsSeparator, c.Thousands);
  EXPECT_EQ(s.CurrencySymbol, c.Symbol);
  EXPECT_EQ(s.PositiveCurrencyOrder, 0);
  EXPECT_EQ(s.NegativeCurrencyOrder, 8);
}

INSTANTIATE_TEST_SUITE_P(Texts, SettingsFromTexts, testing::ValuesIn(kTextsCases),
                         CaseName<TextsCase>);

// What a user may give as a separator or currency symbol: every character the locales use,
// nothing that reads as part of a number or moves the terminal.

struct OverrideCase {
  const char* Name;
  // A std::string because the Nul row holds one zero byte; as a C string it would look empty and
  // get the wrong answer.
  std::string Text;
  const char* SeparatorProblem;  // nullptr: accepted
  // Judged separately from the separator: "5" is refused as a separator but accepted as a symbol.
  const char* SymbolProblem;
};
void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.Name; }

// Also the answer for an empty separator and for broken UTF-8, where the symbol check has messages
// of its own.
constexpr const char* kOne = "must be one character";
constexpr const char* kNumberLike = "cannot be a digit, a blank, a sign, \"E\" or \"e\"";
// Applies to decoded characters, not bytes: U+009B is stored as C2 9B and still counts as a
// control character.
constexpr const char* kControl = "cannot be a control character";
constexpr const char* kControlInside = "cannot contain a control character";
// Counts characters, not bytes: "ABCDEFGHIJK€" has 12 characters in 14 bytes and passes, and one
// more letter makes 13 and fails.
constexpr const char* kLength = "must have 1 to 12 characters";
constexpr const char* kUtf8 = "must be UTF-8 text";

// clang-format off
const OverrideCase kOverrideCases[] = {
  // name                  text                        separator     symbol
  {"Dot",                  ".",                        nullptr,      nullptr},
  {"Apostrophe",           "'",                        nullptr,      nullptr},
  {"NarrowNoBreakSpace",   "\u202F",                   nullptr,      nullptr},
  {"NoBreakSpace",         "\u00A0",                   nullptr,      nullptr},
  {"RightQuote",           "\u2019",                   nullptr,      nullptr},
  {"Emoji",                "😀",                       nullptr,      nullptr},
  {"Empty",                "",                         kOne,         kLength},
  {"TwoCharacters",        ",.",                       kOne,         nullptr},
  {"Digit",                "5",                        kNumberLike,  nullptr},
  {"Zero",                 "0",                        kNumberLike,  nullptr},
  {"Blank",                " ",                        kNumberLike,  nullptr},
  {"Plus",                 "+",                        kNumberLike,  nullptr},
  {"Minus",                "-",                        kNumberLike,  nullptr},
  {"CapitalE",             "E",                        kNumberLike,  nullptr},
  {"SmallE",               "e",                        kNumberLike,  nullptr},
  {"OtherLetter",          "x",                        nullptr,      nullptr},
  {"Newline",              "\n",                       kControl,     kControlInside},
  {"Tab",                  "\t",                       kControl,     kControlInside},
  {"Escape",               "\x1B",                     kControl,     kControlInside},
  {"Delete",               "\x7F",                     kControl,     kControlInside},
  {"ControlU009B",         "\u009B",                   kControl,     kControlInside},
  {"Nul",                  std::string(1, '\0'),       kControl,     kControlInside},
  {"BrokenUtf8",           "\xFF",                     kOne,         kUtf8},
  {"TruncatedUtf8",        "\xE2\x82",                 kOne,         kUtf8},
  {"SymbolTwelve",         "ABCDEFGHIJK€",             kOne,         nullptr},
  {"SymbolThirteen",       "ABCDEFGHIJKL€",            kOne,         kLength},
  {"SymbolWithEscape",     "US\x1B[2J$",               kOne,         kControlInside},
  {"SymbolBlankInside",    "US $",                     kOne,         nullptr},
};
// clang-format on

class UserOverride : public testing::TestWithParam<OverrideCase> {};

TEST_P(UserOverride, FollowsTheRule) {
  const OverrideCase& c = GetParam();
  // EXPECT_STREQ compares the wording, not the addresses, and takes two null pointers as equal,
  // which is how an accepted text passes.
  EXPECT_STREQ(SeparatorProblem(c.Text), c.SeparatorProblem);
  EXPECT_STREQ(CurrencySymbolProblem(c.Text), c.SymbolProblem);
}

// The prefix Texts is used for two suites; the full names still differ because the fixture's name
// follows it.
INSTANTIATE_TEST_SUITE_P(Texts, UserOverride, testing::ValuesIn(kOverrideCases),
                         CaseName<OverrideCase>);

}  // namespace

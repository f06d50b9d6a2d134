// A result pasted back into the entry line: the number and currency layouts' texts become plain
// numbers when they would be errors as they stand; every other text pastes unchanged.
#include "display/paste.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "display/result_display.h"

namespace {

// The settings of the locales the result line is seen in (see number_settings_test).
// clang-format off
const NumberSettings kEnglish   {".", ",",            "$",   0, 1};   // $1     -$1
// Same as kEnglish except for the negative code, so the parentheses are the only thing this one
// adds.
const NumberSettings kBookkeeper{".", ",",            "$",   0, 0};   // $1     ($1)
const NumberSettings kGerman    {",", ".",            "€",   3, 8};   // 1 €    -1 €
// The thousands mark takes three bytes in UTF-8, so reading a group must step over whole
// characters, not single bytes.
const NumberSettings kFrench    {",", "\u202F",       "€",   3, 8};   // 1 €    -1 €
// Negative code 12 puts the minus between the symbol and the number, so the sign is not at the
// start of the text.
const NumberSettings kSwiss     {".", "\u2019",       "CHF", 2, 12};  // CHF 1  CHF -1
const NumberSettings kDutch     {",", ".",            "€",   2, 12};  // € 1    € -1
// clang-format on

struct PasteCase {
  const char* Name;
  const char* Pasted;
  // Points at one of the constants above and must not be null, since the test dereferences it.
  const NumberSettings* Settings;
  // Decides what may be removed: "1,234.5" is converted in the number layout but not in the
  // general one, and "$1,234.50" in the currency layout but not in the number one.
  DisplayLayout Layout;
  // True when the decimal and thousands marks trade places. With kEnglish, "1.234.567,891" is then
  // read as 1234567.891, while "1,234.5" no longer matches and stays as it is.
  bool Swap;
  // A converted number has "." as its decimal mark, no grouping and a leading minus for negatives.
  // Final zeros stay, as in "1234.50", but the plus of an exponent goes: "-1,234.5E+7" becomes
  // "-1234.5E7". For a text that must not change this repeats Pasted.
  const char* Inserted;
};

// clang-format off
const PasteCase kPasteCases[] = {
  {"NumberGrouped",           "1,234,567.891",         &kEnglish,    DisplayLayout::kNumber,   false, "1234567.891"},
  {"NumberNegative",          "-1,234.5",              &kEnglish,    DisplayLayout::kNumber,   false, "-1234.5"},
  {"NumberGermanMarks",       "1.234.567,5",           &kGerman,     DisplayLayout::kNumber,   false, "1234567.5"},
  {"NumberNarrowSpaces",      "1\u202F234\u202F567,5", &kFrench,     DisplayLayout::kNumber,   false, "1234567.5"},
  {"NumberExchanged",         "1.234.567,891",         &kEnglish,    DisplayLayout::kNumber,   true,  "1234567.891"},
  {"NumberNewlineAfter",      "1,234.5\n",             &kEnglish,    DisplayLayout::kNumber,   false, "1234.5"},
  {"CurrencySymbolFirst",     "$1,234.50",             &kEnglish,    DisplayLayout::kCurrency, false, "1234.50"},
  {"CurrencyMinusFirst",      "-$1,234.50",            &kEnglish,    DisplayLayout::kCurrency, false, "-1234.50"},
  {"CurrencyParentheses",     "($1,234.50)",           &kBookkeeper, DisplayLayout::kCurrency, false, "-1234.50"},
  {"CurrencySymbolAfter",     "-1.234,50 €",           &kGerman,     DisplayLayout::kCurrency, false, "-1234.50"},
  {"CurrencyExchanged",       "-1,234.50 €",           &kGerman,     DisplayLayout::kCurrency, true,  "-1234.50"},
  {"CurrencyWordSymbol",      "CHF -1\u2019234.50",    &kSwiss,      DisplayLayout::kCurrency, false, "-1234.50"},
  {"CurrencySpacedSymbol",    "€ 1.234,50",            &kDutch,      DisplayLayout::kCurrency, false, "1234.50"},
  {"CurrencySmallAmount",     "$0.05",                 &kEnglish,    DisplayLayout::kCurrency, false, "0.05"},
  {"NumberExponentNegative",  "1,234.5E-7",            &kEnglish,    DisplayLayout::kNumber,   false, "1234.5E-7"},
  {"NumberExponentPositive",  "-1,234.5E+7",           &kEnglish,    DisplayLayout::kNumber,   false, "-1234.5E7"},
  // Valid expressions stay what they are, even where the result line meant another number.
  {"ValidCommaDecimal",       "1,234",                 &kEnglish,    DisplayLayout::kNumber,   false, "1,234"},
  {"ValidGermanThousand",     "1.234",                 &kGerman,     DisplayLayout::kNumber,   false, "1.234"},
  {"ValidExpression",         "1+2",                   &kEnglish,    DisplayLayout::kNumber,   false, "1+2"},
  // Errors that are not one number as the result line writes it.
  {"ErrorNotANumber",         "(1",                    &kEnglish,    DisplayLayout::kNumber,   false, "(1"},
  {"GroupOfTwo",              "12,34,567",             &kEnglish,    DisplayLayout::kNumber,   false, "12,34,567"},
  {"FirstGroupOfFour",        "1234,567.5",            &kEnglish,    DisplayLayout::kNumber,   false, "1234,567.5"},
  {"DecimalWithoutDigits",    "1,234.",                &kEnglish,    DisplayLayout::kNumber,   false, "1,234."},
  {"TwoNumbers",              "1,234.5 1,234.5",       &kEnglish,    DisplayLayout::kNumber,   false, "1,234.5 1,234.5"},
  {"GeneralLayoutHasNoMarks", "1,234.5",               &kEnglish,    DisplayLayout::kGeneral,  false, "1,234.5"},
  {"NumberLayoutHasNoSymbol", "$1,234.50",             &kEnglish,    DisplayLayout::kNumber,   false, "$1,234.50"},
  {"SymbolOnTheWrongSide",    "€1.234,50",             &kGerman,     DisplayLayout::kCurrency, false, "€1.234,50"},
  {"OtherLocalesMarks",       "1.234,5",               &kEnglish,    DisplayLayout::kNumber,   false, "1.234,5"},
  {"MarksNotExchanged",       "1,234.5",               &kEnglish,    DisplayLayout::kNumber,   true,  "1,234.5"},
  {"Comment",                 "1,234.5 ;net",          &kEnglish,    DisplayLayout::kNumber,   false, "1,234.5 ;net"},
  {"Empty",                   "",                      &kEnglish,    DisplayLayout::kNumber,   false, ""},
};
// clang-format on

class PastedText : public testing::TestWithParam<PasteCase> {};

// Two conditions must both hold before a text changes: it is an error as an expression, and it is
// one number as the given layout writes it. "1,234" fails the first, because a comma also works as
// a decimal mark in the entry line; "12,34,567" fails the second, because its groups are not of
// three digits.
TEST_P(PastedText, BecomesThePlainNumberOnlyWhereItWouldFail) {
  const PasteCase& c = GetParam();
  EXPECT_EQ(PastedEntryText(c.Pasted, *c.Settings, c.Layout, c.Swap), c.Inserted);
}

INSTANTIATE_TEST_SUITE_P(Paste, PastedText, testing::ValuesIn(kPasteCases), CaseName<PasteCase>);

// What the result line writes comes back as the value it shows, in every layout the
// conversion reads, for every currency order.
TEST(PastedText, EveryCurrencyOrderReadsBack) {
  // 4 positive codes times 16 negative ones, with one amount of each sign, make 128 round trips.
  for (int positive = 0; positive < 4; ++positive) {
    for (int negative = 0; negative < 16; ++negative) {
      // A decimal comma and grouping dots mean that both marks have to be translated on the way
      // back, and the two-letter symbol has to be removed as a whole.
      const NumberSettings settings{",", ".", "kr", positive, negative};
      // The fraction .25 is exact in binary, so two decimals show the value without rounding.
      // Seven integer digits give two grouping marks, so the text cannot pass as a plain number
      // and must be converted.
      for (const Ext80 value : {Ext80{-1234567.25L}, Ext80{1234567.25L}}) {
        const std::string shown = FormatValueText(value, DisplayLayout::kCurrency, 18, 2, settings);
        // Reads with the same settings and layout that wrote the text. Negative order 0, for
        // example, shows "(kr1.234.567,25)", and the parentheses have to come back as a minus.
        EXPECT_EQ(PastedEntryText(shown, settings, DisplayLayout::kCurrency, false),
                  value < 0 ? "-1234567.25" : "1234567.25")
            << shown << " (orders " << positive << ", " << negative << ")";
      }
    }
  }
}

}  // namespace

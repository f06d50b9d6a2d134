// Turns a locale's texts and currency layout (struct lconv's p_*/n_* fields) into the number
// settings and the currency order codes the result line uses (0..3 for positive amounts, 0..15
// for negative ones); reading the locale itself is the host's (locale_number_settings.cpp here,
// the browser's Intl in the web build).
#include "display/number_settings.h"

#include <string_view>

#include "text/utf8.h"

namespace {

// clang-format off
// One row per (cs_precedes, sep_by_space), one column per sign_posn 0..4, indexed
// [cs_precedes][sep_by_space][sign_posn]. A cell holds the currency order code whose template
// writes what the C library writes for 1 or -1; the comments show the C library's text.
//
// A "~" marks a text that no code writes. Those cells hold the code that keeps the order of
// number, symbol and sign and moves the space to the one other place a code puts it:
//   cs=1 sep=1 posn=4   "$- 1"  ->  12 "$ -1"
//   cs=1 sep=2 posn=1,3 "- $1"  ->   9 "-$ 1"
//   cs=0 sep=1 posn=3   "1 -$"  ->  13 "1- $"
//   cs=0 sep=2 posn=2,4 "1$ -"  ->  10 "1 $-"
constexpr int kNegativeOrder[2][3][5] = {
  //           posn:    0   1   2   3   4        0      1      2      3      4
  /* cs=0 sep=0 */ {{   4,  5,  7,  6,  7 },  // (1$)   -1$    1$-    1-$    1$-
  /* cs=0 sep=1 */  {  15,  8, 10, 13, 10 },  // (1 $)  -1 $   1 $-  ~1 -$   1 $-
  /* cs=0 sep=2 */  {   4,  5, 10, 13, 10 }}, // (1$)   -1$   ~1$ -   1- $  ~1$ -
  /* cs=1 sep=0 */ {{   0,  1,  3,  1,  2 },  // ($1)   -$1    $1-   -$1    $-1
  /* cs=1 sep=1 */  {  14,  9, 11,  9, 12 },  // ($ 1)  -$ 1   $ 1-  -$ 1  ~$- 1
  /* cs=1 sep=2 */  {   0,  9,  3,  9, 12 }}, // ($1)  ~- $1   $1-  ~- $1   $ -1
};

// The same for positive amounts. The positive templates have no sign and no parentheses, so
// sign_posn matters only where sep_by_space=2 puts a space between the symbol and an empty
// sign that stands next to the number: posn 4 after a leading symbol, posn 3 before a
// trailing one.
constexpr int kPositiveOrder[2][3][5] = {
  //           posn:    0   1   2   3   4
  /* cs=0 sep=0 */ {{   1,  1,  1,  1,  1 },  // 1$
  /* cs=0 sep=1 */  {   3,  3,  3,  3,  3 },  // 1 $
  /* cs=0 sep=2 */  {   1,  1,  1,  3,  1 }}, // 1$, posn 3: 1 $
  /* cs=1 sep=0 */ {{   0,  0,  0,  0,  0 },  // $1
  /* cs=1 sep=1 */  {   2,  2,  2,  2,  2 },  // $ 1
  /* cs=1 sep=2 */  {   0,  0,  0,  0,  2 }}, // $1, posn 4: $ 1
};
// clang-format on

// CHAR_MAX (the C locale: "not available") and any value outside the fields' ranges give 0,
// the symbol straight before the number ("$1", "($1)"): the order for a locale without
// currency data.
int LookUp(const int (&table)[2][3][5], int csPrecedes, int sepBySpace, int signPosn) {
  if (csPrecedes < 0 || csPrecedes > 1 || sepBySpace < 0 || sepBySpace > 2 || signPosn < 0 ||
      signPosn > 4)
    return 0;
  return table[csPrecedes][sepBySpace][signPosn];
}

// The bytes of the first character of a UTF-8 text, or empty when the text is empty or does
// not begin with a well-formed character.
std::string_view FirstUtf8Character(std::string_view text) {
  return text.empty() ? text : text.substr(0, NextUtf8Character(text, 0).Length);
}

}  // namespace

int PositiveCurrencyOrder(const CurrencyLayout& layout) {
  return LookUp(kPositiveOrder, layout.PCsPrecedes, layout.PSepBySpace, layout.PSignPosn);
}

int NegativeCurrencyOrder(const CurrencyLayout& layout) {
  return LookUp(kNegativeOrder, layout.NCsPrecedes, layout.NSepBySpace, layout.NSignPosn);
}

const char* SeparatorProblem(std::string_view separator) {
  const Utf8Character c = separator.empty() ? Utf8Character{} : NextUtf8Character(separator, 0);
  if (c.Length == 0 || c.Length != separator.size()) return "must be one character";
  if (IsControlCharacter(c.Code)) return "cannot be a control character";
  // Each of these would read as part of the number: 1,234550 or 1E234E567.
  if ((c.Code >= '0' && c.Code <= '9') || c.Code == ' ' || c.Code == '+' || c.Code == '-' ||
      c.Code == 'E' || c.Code == 'e')
    return "cannot be a digit, a blank, a sign, \"E\" or \"e\"";
  return nullptr;
}

const char* CurrencySymbolProblem(std::string_view symbol) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < symbol.size(); ++characters) {
    const Utf8Character c = NextUtf8Character(symbol, i);
    if (c.Length == 0) return "must be UTF-8 text";
    if (IsControlCharacter(c.Code)) return "cannot contain a control character";
    i += c.Length;
  }
  // A longer symbol would push the number itself out of the 255-character result line.
  if (characters < 1 || characters > kCurrencySymbolMaxCharacters)
    return "must have 1 to 12 characters";
  return nullptr;
}

void YieldThousandsSeparator(NumberSettings& settings) {
  if (settings.ThousandsSeparator == settings.DecimalSeparator)
    settings.ThousandsSeparator.assign(1, settings.DecimalSeparator == "," ? '.' : ',');
}

NumberSettings MakeNumberSettings(std::string_view decimalPoint, std::string_view thousandsSep,
                                  std::string_view currencySymbol, const CurrencyLayout& layout) {
  NumberSettings settings;
  const std::string_view decimal = FirstUtf8Character(decimalPoint);
  settings.DecimalSeparator = decimal.empty() ? "." : std::string(decimal);
  const std::string_view thousands = FirstUtf8Character(thousandsSep);
  settings.ThousandsSeparator = thousands.empty() ? "," : std::string(thousands);
  // A locale without a thousands separator whose decimal separator is ",", or the odd locale
  // that gives both the same character.
  YieldThousandsSeparator(settings);
  if (IsUtf8(currencySymbol)) settings.CurrencySymbol = std::string(currencySymbol);
  settings.PositiveCurrencyOrder = PositiveCurrencyOrder(layout);
  settings.NegativeCurrencyOrder = NegativeCurrencyOrder(layout);
  return settings;
}

// The number-format settings of the user's locale that the result line follows: separators,
// currency symbol and the positive and negative currency orders (the result line's currency
// order codes).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct NumberSettings {
  std::string DecimalSeparator = ".";    // one character, UTF-8
  std::string ThousandsSeparator = ",";  // one character, UTF-8; never equal to the decimal one
  std::string CurrencySymbol;            // the whole symbol, UTF-8; may be empty
  int PositiveCurrencyOrder = 0;         // currency order code 0..3
  int NegativeCurrencyOrder = 0;         // currency order code 0..15

  bool operator==(const NumberSettings&) const = default;
};

// What the C library tells of a locale's currency layout: struct lconv's p_cs_precedes,
// p_sep_by_space, p_sign_posn and their n_ counterparts, field for field.
struct CurrencyLayout {
  int PCsPrecedes, PSepBySpace, PSignPosn;
  int NCsPrecedes, NSepBySpace, NSignPosn;
};

// The currency order codes for a C-library currency layout (where no code writes what the
// layout asks for, the nearest one, as the tables in number_settings.cpp say).
int PositiveCurrencyOrder(const CurrencyLayout& layout);
int NegativeCurrencyOrder(const CurrencyLayout& layout);

// When the two separators are the same character, the thousands separator yields: it becomes the
// other of the two usual ones, so that no result reads like 1,234,5.
void YieldThousandsSeparator(NumberSettings& settings);

// The settings from a locale's texts (UTF-8) and currency layout: the first character of each
// separator or its fallback, the whole symbol (empty unless well-formed UTF-8), the orders.
NumberSettings MakeNumberSettings(std::string_view decimalPoint, std::string_view thousandsSep,
                                  std::string_view currencySymbol, const CurrencyLayout& layout);

// The settings of the named locale ("" = the user's environment: LC_ALL, LC_NUMERIC,
// LC_MONETARY, LANG), or nothing when the locale cannot be loaded. Reads the locale through
// newlocale, so the process locale is neither needed nor changed.
std::optional<NumberSettings> ReadNumberSettings(const std::string& localeName);

// What a separator or currency symbol given by the user must be, so that every result line
// still reads as one number and nothing in it moves the terminal. Each returns what is wrong
// with the text ("must be one character"), or nullptr when it is fine. Whether the two
// separators differ is the caller's to check: only it knows whether the thousands one may yield.
constexpr std::size_t kCurrencySymbolMaxCharacters = 12;
const char* SeparatorProblem(std::string_view separator);
const char* CurrencySymbolProblem(std::string_view symbol);

// The user's settings, with the fallbacks when the environment names no usable locale.
// Call it again when the locale may have changed.
NumberSettings UserNumberSettings();

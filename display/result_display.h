// The text of the result line: a value written in one of five layouts with the locale's
// separators and currency settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "display/number_settings.h"
#include "engine/number/ext80.h"

// The display modes, in the order of the display-mode selector's items.
enum class DisplayLayout : std::uint8_t {
  kGeneral = 0,
  kExponent = 1,
  kFixed = 2,
  kNumber = 3,
  kCurrency = 4,
};

// Each display mode's caption on the selector and the word that names it where the caption
// would be spelt out letter by letter: to a screen reader, and after --display.
struct DisplayLayoutName {
  const char* Caption;
  const char* Word;
};
// clang-format off
inline constexpr DisplayLayoutName kDisplayLayoutNames[] = {  // ORDER: DisplayLayout
  // Caption  Word
  {"--",      "general"},
  {"ex",      "exponent"},
  {"fx",      "fixed"},
  {"nu",      "number"},
  {"cu",      "currency"},
};
// clang-format on
static_assert(std::size(kDisplayLayoutNames) ==
              static_cast<std::size_t>(DisplayLayout::kCurrency) + 1);

// The value in decimal: 0.d1d2d3... times ten to the exponent.
struct DecimalForm {
  static constexpr std::int16_t kInfinity = 0x7FFF;              // exponent marking infinity
  static constexpr std::int16_t kNotANumber = -0x8000;           // exponent marking not-a-number
  std::int16_t Exponent = 0;
  bool Negative = false;
  std::uint8_t Count = 0;  // digits in use; no leading or trailing zero; 0 for zero
  char Digits[18] = {};
};

// The layout of a currency amount in the settings' positive or negative order: "$" stands for
// the currency symbol, "*" for the number without its sign, every other character for itself.
std::string_view CurrencyTemplate(const NumberSettings& settings, bool negative);

// The 18 significant digits of the value, rounded to nearest with ties to even.
DecimalForm ToDecimalForm(Ext80 value);

// The exchange of commas and dots that the swap check box asks of the result line: every comma
// becomes a dot and every dot a comma. It is its own inverse, so a paste undoes it the same way.
void SwapCommasAndDots(std::string& text);

// The result line's text (UTF-8) for a value; never fails, for any bit pattern.
std::string FormatValueText(Ext80 value, DisplayLayout format, std::int32_t precision,
                            std::int32_t digits, const NumberSettings& settings);
// The same into out (its text replaced), whose memory a caller formatting value after value keeps.
void FormatValueText(std::string& out, Ext80 value, DisplayLayout format, std::int32_t precision,
                     std::int32_t digits, const NumberSettings& settings);

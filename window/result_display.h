// The text of the result line: a value written in one of five layouts with the locale's
// separators and currency settings; and ResDigits, which reads the digits box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ext80.h"
#include "window/number_settings.h"

enum DisplayLayout : int {
  kLayoutGeneral = 0,   // "--"
  kLayoutExponent = 1,  // "ex"
  kLayoutFixed = 2,     // "fx"
  kLayoutNumber = 3,    // "nu"
  kLayoutCurrency = 4,  // "cu"
};

// The value in decimal: 0.d1d2d3... times ten to the exponent.
struct DecimalForm {
  static constexpr std::int16_t kInfinity = 0x7FFF;              // exponent marking infinity
  static constexpr std::int16_t kNotANumber = -0x8000;           // exponent marking not-a-number
  std::int16_t exponent = 0;
  bool negative = false;
  std::uint8_t count = 0;  // digits in use; no leading or trailing zero; 0 for zero
  char digits[18] = {};
};

// The 18 significant digits of the value, rounded to nearest with ties to even.
DecimalForm ToDecimalForm(Ext80 value);

// The result line's text (UTF-8) for a value; never fails, for any bit pattern.
std::string FormatValueText(Ext80 value, int format, std::int32_t precision, std::int32_t digits,
                            const NumberSettings& settings);

// The window's formatting fields, which only ResDigits changes.
struct FormatFields {
  std::uint8_t DisplayMode = 0;
  std::int32_t FormatPrecision = 18;
  std::int32_t FormatDigits = 4;
};

struct ResDigitsOutcome {
  std::string digitsText;       // what the digits box shows afterwards
  bool selectFirstItem = false;  // the display-mode selector is to select item 0
};

// The digits box holds two characters.
constexpr std::size_t kDigitsBoxLength = 2;

// Whether the digits box can hold the text and ResDigits reads it as a number (decimal with an
// optional sign, or "$" and a hexadecimal digit; blank means 18) rather than correcting it.
bool DigitsBoxAccepts(std::string_view digitsText);

// Reads the display-mode selector (selected index, -1 for none) and the digits box's text,
// and sets the formatting fields as the window does after each successful Enter.
ResDigitsOutcome ResDigits(int selectedDisplayItem, std::string_view digitsText,
                           FormatFields& fields);

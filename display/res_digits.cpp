// ResDigits: turns the display-mode selector and the digits box into the formatting fields,
// and the digits box's text into the digit count that is in force.
#include "display/res_digits.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "display/result_display.h"
#include "engine/characters.h"

namespace {

// Far beyond any digit count, yet small enough that one more digit cannot overflow: a run of
// forty digits simply means "as many as possible".
constexpr std::int64_t kSaturation = 1'000'000'000'000;

int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

struct IntegerReading {
  std::int64_t Value;  // of the whole text, or of its valid beginning (0 when there is none)
  bool Valid;          // the whole text is one number
};

// Decimal digits after an optional "+" or "-", or "$" and hexadecimal digits; a sign before
// "$" is not part of the notation, so "-$A" reads as an invalid 0.
IntegerReading ReadInteger(std::string_view text) {
  std::size_t i = 0;
  int base = 10;
  bool negative = false;
  if (!text.empty() && text[0] == '$') {
    base = 16;
    i = 1;
  } else if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  const std::size_t firstDigit = i;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i], base);
    if (d < 0) break;
    value = std::min<std::int64_t>(value * base + d, kSaturation);
  }
  const bool valid = i > firstDigit && i == text.size();
  return {negative ? -value : value, valid};
}

}  // namespace

bool DigitsBoxAccepts(std::string_view digitsText) {
  const std::string_view text = TrimBlanks(digitsText);
  return digitsText.size() <= kDigitsBoxLength && (text.empty() || ReadInteger(text).Valid);
}

std::optional<DisplayLayout> SelectedLayout(int selectedItem) {
  const int item = selectedItem & 0xFF;
  if (item > static_cast<int>(DisplayLayout::kCurrency)) return std::nullopt;
  return static_cast<DisplayLayout>(item);
}

ResDigitsOutcome ResDigits(std::optional<DisplayLayout> selected, std::string_view digitsText,
                           FormatFields& fields) {
  ResDigitsOutcome outcome;
  // With no item selected the result is shown in the general layout; a valid text also selects
  // the first item, with 14 digits.
  fields.DisplayMode = selected.value_or(DisplayLayout::kGeneral);

  std::int64_t n = 18;
  bool valid = true;
  if (const std::string_view text = TrimBlanks(digitsText); !text.empty()) {
    const IntegerReading reading = ReadInteger(text);
    n = reading.Value;
    valid = reading.Valid;
  }
  n = std::clamp<std::int64_t>(n, 0, 18);

  // An invalid text leaves the precision and digit count of the last Enter in force, while the
  // new display mode already counts; the corrected number shown in the box counts next time.
  if (valid) {
    const int count = static_cast<int>(n);
    if (!selected) {
      outcome.SelectFirstItem = true;
      fields.FormatPrecision = 14;
      fields.FormatDigits = 4;
      n = 14;
    } else {
      switch (*selected) {
        case DisplayLayout::kGeneral:
          fields.FormatPrecision = count;
          fields.FormatDigits = 4;
          break;
        case DisplayLayout::kExponent:
          fields.FormatPrecision = count + 1;
          fields.FormatDigits = 4;
          break;
        case DisplayLayout::kFixed:
        case DisplayLayout::kNumber:
        case DisplayLayout::kCurrency:
          fields.FormatPrecision = 18;
          fields.FormatDigits = count;
          break;
      }
    }
  }
  outcome.DigitsText = std::to_string(n);
  return outcome;
}

// ResDigits: the display-mode selector and the digits box read after each successful Enter,
// turned into the formatting fields the result line is written with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/result_display.h"

// The window's formatting fields, which only ResDigits changes.
struct FormatFields {
  DisplayLayout DisplayMode = DisplayLayout::kGeneral;
  std::int32_t FormatPrecision = 18;
  std::int32_t FormatDigits = 4;
};

struct ResDigitsOutcome {
  std::string DigitsText;        // what the digits box shows afterwards
  bool SelectFirstItem = false;  // the display-mode selector is to select item 0
};

// The digits box holds two characters.
constexpr std::size_t kDigitsBoxLength = 2;

// Whether the digits box can hold the text and ResDigits reads it as a number (decimal with an
// optional sign, or "$" and a hexadecimal digit; blank means 18) rather than correcting it.
bool DigitsBoxAccepts(std::string_view digitsText);

// The display-mode selector's item as a layout: its index, of which only the low eight bits
// count, or none (nullopt) for -1 and any index past the five items.
std::optional<DisplayLayout> SelectedLayout(int selectedItem);

// Reads the display-mode selector (its layout, nullopt for none) and the digits box's text,
// and sets the formatting fields as the window does after each successful Enter.
ResDigitsOutcome ResDigits(std::optional<DisplayLayout> selected, std::string_view digitsText,
                           FormatFields& fields);

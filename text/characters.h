// The blanks around an entry: every byte of code 0 to 32. They are the same bytes in UTF-8 and
// in Windows-1252, so one rule serves both sides of the code page; the engine's TrimText is the
// same rule over its own counted texts.
#pragma once

#include <string_view>

// A byte of 80 hexadecimal or above is never a blank: the no-break space stays part of the text.
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The text without the blanks at either end.
constexpr std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

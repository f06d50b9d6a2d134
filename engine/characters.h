// The character rules every reader shares, the engine's lexer and TrimText first: the blanks
// around an entry, the digits, the padding of a CSV field and the whitespace around a pasted
// text. Bytes below 80 hexadecimal are the same in UTF-8 and in Windows-1252, so each rule
// serves both sides of the code page.
#pragma once

#include <string_view>

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The blanks around an entry: every byte of code 0 to 32. A byte of 80 hexadecimal or above is
// never a blank: the no-break space stays part of the text.
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Spreadsheets pad fields with spaces and tabs; unlike the blanks around an entry, any other
// control character is part of the field.
constexpr bool IsFieldPadding(char c) { return c == ' ' || c == '\t'; }

// Around a pasted result: the spaces, tabs and line ends that copying a line brings along.
constexpr bool IsPastedWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text without the bytes of a rule at either end.
template <bool (*Rule)(char)>
constexpr std::string_view TrimBy(std::string_view text) {
  while (!text.empty() && Rule(text.back())) text.remove_suffix(1);
  while (!text.empty() && Rule(text.front())) text.remove_prefix(1);
  return text;
}

constexpr std::string_view TrimBlanks(std::string_view text) { return TrimBy<IsBlank>(text); }
constexpr std::string_view TrimFieldPadding(std::string_view text) {
  return TrimBy<IsFieldPadding>(text);
}
constexpr std::string_view TrimPastedWhitespace(std::string_view text) {
  return TrimBy<IsPastedWhitespace>(text);
}

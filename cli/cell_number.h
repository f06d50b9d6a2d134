// A CSV field's number in the shapes a spreadsheet writes under a locale: signs, decimal marks,
// thousands groups and an exponent, read exactly by the engine's own reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/number/ext80.h"

// The longest field (padding around it not counted) that is read as a number; a longer one is
// text. Far beyond any number a spreadsheet writes.
inline constexpr std::size_t kCellFieldLimit = 1024;

// Why a field is not a number.
enum class NumberProblem : std::uint8_t {
  kNone,
  kText,      // a character no number has (a letter, a blank inside, a second sign, ...)
  kNoDigits,  // signs and marks only: "-", "."
  kMarks,     // marks that do not fit the locale: "1.234,5" in an English locale, "1.2.3"
  kExponent,  // an exponent without digits or with more than five
  kRange,     // beyond the range of an 80-bit number: "1E5000"
  kTooLong,   // longer than kCellFieldLimit
};

// Why a field is not a number, as a message says it ("beyond the range of numbers").
std::string NumberProblemText(NumberProblem problem, std::string_view decimalSeparator,
                              std::string_view thousandsSeparator);

// A field's number: an optional sign, digits with one decimal mark ("." or ","), an optional
// exponent ("E" or "e", a sign, one to five digits), read exactly by the engine's own reader.
// Digits may be grouped by the locale's thousands separator where that cannot be mistaken
// for a decimal mark: a mark that is the locale's decimal separator is always the decimal mark;
// the thousands separator groups when every group after the first has three digits ("1,234"
// in an English locale is 1234, "1,5" is 1.5). Nothing for a field that is not such a number,
// with the reason in problem when one is given. Allocates nothing.
std::optional<Ext80> ReadCellNumber(std::string_view field, std::string_view decimalSeparator,
                                    std::string_view thousandsSeparator,
                                    NumberProblem* problem = nullptr);

// Whether a trimmed field has the shape of a number, whatever its range.
bool HasCellNumberShape(std::string_view text, std::string_view decimalSeparator,
                        std::string_view thousandsSeparator);

// Reading a CSV field's number: its shape under the locale's separators, then its value through
// the engine's own decimal reader.
#include "cli/cell_number.h"

#include <cstring>

#include "engine/characters.h"
#include "engine/number/floating_point.h"
#include "engine/number/number_reader.h"

namespace {

// The room the engine literal of a field needs: its digits, a point, "E", a sign.
constexpr std::size_t kLiteralRoom = kCellFieldLimit + 4;

// The shape of a number (trimmed text): the engine literal of its magnitude in literal, or why
// it is none. The range is not looked at.
//   number   -> [sign] digits {mark digits} [exponent]
//   mark     -> thousands separator | "." | ","
//   exponent -> ("E" | "e") [sign] one to five digits
// Of the marks, the last may be the decimal mark and every one before it must group by
// thousands: a first group of one to three digits, then groups of three.
NumberProblem NumberShape(std::string_view text, std::string_view decimalSeparator,
                          std::string_view thousandsSeparator, char* literal,
                          std::size_t& length, bool& negative) {
  length = 0;
  negative = false;
  if (text.size() > kCellFieldLimit) return NumberProblem::kTooLong;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Digit groups and the marks between them, up to the exponent. Of the groups, what the
  // grouping rules ask: the first one's length, whether every group between the first and the
  // last has three digits, and the last one's length and place in the literal.
  std::size_t groups = 0, marks = 0, firstLength = 0, groupLength = 0, lastStart = 0;
  bool middlesOfThree = true;
  bool allThousands = true;     // every mark is the thousands separator
  bool earlierThousands = true;  // every mark before the last one is
  std::string_view lastMark;
  std::size_t i = 0;
  for (;;) {
    lastStart = length;
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) literal[length++] = text[i++];
    groupLength = i - start;
    if (groups == 0) firstLength = groupLength;
    ++groups;
    if (i == text.size() || text[i] == 'E' || text[i] == 'e') break;
    std::size_t markLength = 0;
    if (!thousandsSeparator.empty() && text.substr(i).starts_with(thousandsSeparator))
      markLength = thousandsSeparator.size();
    else if (text[i] == '.' || text[i] == ',')
      markLength = 1;
    else
      return NumberProblem::kText;
    if (groups >= 2) middlesOfThree = middlesOfThree && groupLength == 3;
    if (marks > 0) earlierThousands = earlierThousands && lastMark == thousandsSeparator;
    lastMark = text.substr(i, markLength);
    allThousands = allThousands && lastMark == thousandsSeparator;
    ++marks;
    i += markLength;
  }
  const std::size_t digits = length;

  // Which mark, if any, is the decimal one; every mark before it must group by thousands.
  std::size_t integerGroups = groups;
  if (marks > 0) {
    // The first `count` groups: one to three digits, then three digits each.
    const auto grouped = [&](std::size_t count) {
      return count >= 2 && firstLength >= 1 && firstLength <= 3 && middlesOfThree &&
             (count < groups || groupLength == 3);
    };
    if (lastMark != decimalSeparator && allThousands && grouped(groups)) {
      integerGroups = groups;
    } else if (lastMark == decimalSeparator || lastMark == "." || lastMark == ",") {
      integerGroups = groups - 1;
      if (marks > 1 && (!earlierThousands || lastMark == thousandsSeparator))
        return NumberProblem::kMarks;
      if (integerGroups > 1 && !grouped(integerGroups)) return NumberProblem::kMarks;
    } else {
      return NumberProblem::kMarks;
    }
  }
  if (digits == 0) return NumberProblem::kNoDigits;

  // The engine's literal: digits, ".", digits, then "E", a sign and one to five digits.
  if (integerGroups < groups) {
    std::memmove(literal + lastStart + 1, literal + lastStart, length - lastStart);
    literal[lastStart] = '.';
    ++length;
  }
  if (i < text.size()) {
    std::string_view exponent = text.substr(i + 1);
    literal[length++] = 'E';
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      literal[length++] = exponent[0];
      exponent.remove_prefix(1);
    }
    for (const char c : exponent)
      if (!IsDigit(c)) return NumberProblem::kText;
    if (exponent.empty() || exponent.size() > 5) return NumberProblem::kExponent;
    std::memcpy(literal + length, exponent.data(), exponent.size());
    length += exponent.size();
  }
  return NumberProblem::kNone;
}

}  // namespace

bool HasCellNumberShape(std::string_view text, std::string_view decimalSeparator,
                        std::string_view thousandsSeparator) {
  char literal[kLiteralRoom];
  std::size_t length = 0;
  bool negative = false;
  return NumberShape(text, decimalSeparator, thousandsSeparator, literal, length, negative) ==
         NumberProblem::kNone;
}

std::string NumberProblemText(NumberProblem problem, std::string_view decimalSeparator,
                              std::string_view thousandsSeparator) {
  switch (problem) {
    case NumberProblem::kNone: return "a number";
    case NumberProblem::kText: return "text";
    case NumberProblem::kNoDigits: return "no digits";
    case NumberProblem::kMarks:
      return "its marks do not fit the decimal separator \"" + std::string(decimalSeparator) +
             "\" and " +
             (thousandsSeparator.empty()
                  ? std::string("no thousands separator")
                  : "the thousands separator \"" + std::string(thousandsSeparator) + "\"") +
             " (see --locale)";
    case NumberProblem::kExponent: return "its exponent needs one to five digits";
    case NumberProblem::kRange: return "beyond the range of numbers (about 1.19E4932)";
    case NumberProblem::kTooLong:
      return "longer than " + std::to_string(kCellFieldLimit) + " characters";
  }
  return "text";
}

std::optional<Ext80> ReadCellNumber(std::string_view field, std::string_view decimalSeparator,
                                    std::string_view thousandsSeparator,
                                    NumberProblem* problem) {
  NumberProblem ignored;
  NumberProblem& why = problem != nullptr ? *problem : ignored;
  char literal[kLiteralRoom];
  std::size_t length = 0;
  bool negative = false;
  why = NumberShape(TrimFieldPadding(field), decimalSeparator, thousandsSeparator, literal, length,
                    negative);
  if (why != NumberProblem::kNone) return std::nullopt;
  const Ext80 value = ReadDecimal(std::string_view(literal, length));
  if (IsInfinity(value)) {  // beyond the range of any cell
    why = NumberProblem::kRange;
    return std::nullopt;
  }
  return negative ? -value : value;
}

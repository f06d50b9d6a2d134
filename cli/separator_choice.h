// Which separator a CSV file uses: the one the user names, or the one the whole file settles,
// its rule written once, above ChooseSeparator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/csv_reader.h"

// The separator a user names (--separator): "comma", "semicolon", "tab" or the character
// itself; nothing for anything else.
std::optional<char> ParseCellSeparator(std::string_view name);

// Of a reading at another separator than the comma, its fields that hold a comma outside
// quotes: numbers in which the comma could be a decimal mark, and the others, among which lines
// of numbers (or empty fields) between commas. Counted until each kind has been seen.
class CommaEvidence {
 public:
  CommaEvidence(std::string_view decimalSeparator, std::string_view thousandsSeparator)
      : Decimal(decimalSeparator), Thousands(thousandsSeparator) {}

  void Count(const CsvField& field);

  std::uint64_t CommaNumbers = 0, CommaTexts = 0, NumbersBetweenCommas = 0;
  std::uint64_t FirstCommaNumberLine = 0;
  char FirstCommaNumber[kCellTextShown] = {};  // its first bytes, to show in a message
  std::uint8_t FirstCommaNumberLength = 0;

 private:
  std::string_view Decimal, Thousands;
};

// A reading of the whole file at one separator, as the choice looks at it.
struct SeparatorReading {
  const CsvReader& Csv;
  const CommaEvidence& Commas;
};

// The file is read at the tab, the semicolon, the comma and at none (one field a line) at once,
// in that order, and of each reading the choice asks: does it split every line that is not
// blank into as many fields; which of its fields hold a comma outside quotes that could be a
// decimal mark ("3,20": digits on both sides, and a number), which hold one that cannot ("a,b",
// "1.5,2", ",2"), and are these lines of numbers (or empty fields) between commas.
//   - Tab or semicolon, where the file has one outside quotes: taken when the commas of its
//     fields could all be decimal marks, and else unless the comma alone splits the lines
//     alike; then the comma, where none of the commas could be a decimal mark.
//   - Else the comma against one field a line: the comma when no comma could be a decimal
//     mark, or when a quoted field beside a comma or a line of numbers between commas shows it
//     separating; one field a line when every comma could be a decimal mark and splitting at
//     them makes lines of different lengths.
//   - Any other file in which a comma could be a decimal mark does not settle it: the error
//     names --separator.
// A malformed quote is the reason of the reading chosen, or of the comma's where one field a
// line cannot explain the quotes: the reading chosen (its index) may have failed.
std::variant<std::size_t, CellsError> ChooseSeparator(
    const std::array<SeparatorReading, 4>& readings);

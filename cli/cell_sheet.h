// A table of cells read from a CSV file, lent to the engine so that A1, @3 and A1:C4 stand for
// the numbers of a spreadsheet export.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cells.h"
#include "engine/ext80.h"

// The largest file read: far beyond 26 columns by 99 rows of any sensible field, small enough
// to hold in memory at once.
inline constexpr std::size_t kCellFileLimit = std::size_t{16} << 20;

// A cell named as in an expression: a letter A..Z (either case) and a row 1..99.
struct CellName {
  char Column = 'A';
  int Row = 1;

  bool operator==(const CellName&) const = default;
};
std::optional<CellName> ParseCellName(std::string_view text);

// A field's number: an optional sign, digits with one decimal mark ("." or ","), an optional
// exponent ("E" or "e", a sign, one to five digits), read exactly by the engine's own reader.
// Digits may be grouped by the locale's thousands separator where that cannot be mistaken
// for a decimal mark: a mark that is the locale's decimal separator is always the decimal mark;
// the thousands separator groups when every group after the first has three digits ("1,234"
// in an English locale is 1234, "1,5" is 1.5). Nothing for a field that is not such a number.
std::optional<Ext80> ReadCellNumber(std::string_view field, std::string_view decimalSeparator,
                                    std::string_view thousandsSeparator);

// The lent table. Move only: grid points into records, whose buffer a move keeps.
struct CellSheet {
  CellTable Grid{};                 // one slot per cell, null for an empty field
  std::vector<CellRecord> Records;  // the cells that exist, never reallocated once filled
  bool Clipped = false;             // fields beyond column Z or row 99 were left out
  char Separator = ',';             // the field separator found in the file

  CellSheet() = default;
  CellSheet(CellSheet&&) = default;
  CellSheet& operator=(CellSheet&&) = default;
  CellSheet(const CellSheet&) = delete;
  CellSheet& operator=(const CellSheet&) = delete;

  // The current cell's flags ask ranges to round each cell to cents; a current cell that has
  // no record gets an empty one to carry them.
  void RoundRangesToCents(CellName current);
};

// The cells of a CSV file's bytes (RFC 4180 quoting; fields separated by comma, semicolon or
// tab, whichever the first lines use consistently; UTF-8 with or without a byte-order mark).
// A number becomes a plain cell, an empty field no cell, any other text an empty cell (Kind 0).
// Nothing, with the reason in error, for a malformed quoted field.
std::optional<CellSheet> ParseCellSheet(std::string_view bytes, std::string_view decimalSeparator,
                                        std::string_view thousandsSeparator, std::string& error);

// The bytes of a file of at most kCellFileLimit bytes; false with the reason in error.
bool ReadCellFile(const std::string& path, std::string& bytes, std::string& error);

// A table of cells read from a CSV file, lent to the engine so that A1, @3 and A1:C4 stand for
// the numbers of a spreadsheet export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/cell_number.h"
#include "cli/csv_reader.h"
#include "engine/cells.h"
#include "engine/number/ext80.h"

// The largest file read. The file is read in pieces and only the lent cells are kept, so memory
// does not grow with it; the bound keeps the time of a mistaken --cells /dev/zero short.
inline constexpr std::size_t kCellFileLimit = std::size_t{16} << 20;

// A cell named as in an expression: a letter A..Z (either case) and a row 1..99.
struct CellName {
  char Column = 'A';
  int Row = 1;

  bool operator==(const CellName&) const = default;
};
std::optional<CellName> ParseCellName(std::string_view text);

// A lent field that is not a number: an empty cell to the engine, named in messages.
struct CellText {
  int Slot = 0;                 // CellSlot of its cell
  NumberProblem Problem = NumberProblem::kText;
  std::string Text;             // its first kCellTextShown bytes (whole UTF-8 characters)
  bool Cut = false;             // the field is longer than Text
};

// The lent table. Move only: grid points into records, whose buffer a move keeps.
struct CellSheet {
  CellTable Grid{};                 // one slot per cell, null for an empty field
  std::vector<CellRecord> Records;  // the cells that exist, never reallocated once filled
  std::vector<CellText> Texts;      // the lent fields that are not numbers, by slot
  bool Clipped = false;             // fields beyond column Z or row 99 were left out
  char Separator = ',';             // the field separator: ',', ';', '\t', or 0 (one field a line)

  CellSheet() = default;
  CellSheet(CellSheet&&) = default;
  CellSheet& operator=(CellSheet&&) = default;
  CellSheet(const CellSheet&) = delete;
  CellSheet& operator=(const CellSheet&) = delete;

  // The current cell's flags ask ranges to round each cell to cents; a current cell that has
  // no record gets an empty one to carry them.
  void RoundRangesToCents(CellName current);
  // The field of a cell that is not a number, or null.
  const CellText* TextOf(char column, int row) const;
};

// The cells of a CSV file's bytes, fed in pieces of any size (RFC 4180 quoting; UTF-8 with or
// without a byte-order mark). A number becomes a plain cell, an empty field no cell, any other
// text an empty cell (Kind 0) with its reason in Texts. Only A1..Z99 are kept while reading:
// memory stays the same whatever the file holds, and nothing is allocated after the start.
//
// The separator is the one asked for, or (0) the one the whole file settles (ChooseSeparator,
// separator_choice.h): the file is read at every separator at once.
class CellSheetReader {
 public:
  CellSheetReader(std::string_view decimalSeparator, std::string_view thousandsSeparator,
                  char separator = 0);
  ~CellSheetReader();
  CellSheetReader(const CellSheetReader&) = delete;
  CellSheetReader& operator=(const CellSheetReader&) = delete;

  // False once the bytes are no text (UTF-16, UTF-32, a NUL byte); more bytes change nothing
  // then. Whatever the pieces, the same bytes give the same table or the same reason.
  bool Feed(std::string_view bytes);
  // The table, or the reason (for a message after "the cells file F: ").
  std::variant<CellSheet, CellsError> Finish();

 private:
  class Reading;
  bool FeedHead();
  bool FeedReadings(std::string_view bytes);
  bool CheckEncoding(std::string_view bytes);
  std::variant<CellSheet, CellsError> Decide();

  std::string Decimal, Thousands;
  std::vector<std::unique_ptr<Reading>> Readings;  // the one asked for, or tab, ";", "," and none
  std::string EncodingError;
  std::string Head;         // the first four bytes, until the byte-order mark is told
  bool HeadDone = false;
  std::size_t LineEnds = 0;  // LF bytes so far, to name a line in the encoding error
};

// The whole text at once.
std::variant<CellSheet, CellsError> ParseCellSheet(std::string_view bytes,
                                                   std::string_view decimalSeparator,
                                                   std::string_view thousandsSeparator,
                                                   char separator = 0);

// The cells of a file of at most kCellFileLimit bytes, read in pieces, or the whole message
// ("cannot read the cells file F: ..." or "the cells file F: ..."). A failed allocation is such
// an error, never an exception.
std::variant<CellSheet, CellsError> ReadCellFile(const std::string& path,
                                                 std::string_view decimalSeparator,
                                                 std::string_view thousandsSeparator,
                                                 char separator);

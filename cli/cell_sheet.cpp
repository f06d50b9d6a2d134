// Reading a CSV file into the engine's cell table: the file in pieces, its encoding, and each
// reading's fields lent as cells of the table.
#include "cli/cell_sheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <variant>

#include "cli/separator_choice.h"
#include "engine/characters.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kLentCells = kCellColumns * kCellRows;

}  // namespace

std::optional<CellName> ParseCellName(std::string_view text) {
  if (text.size() < 2 || text.size() > 3) return std::nullopt;
  const char letter = static_cast<char>(text[0] & ~0x20);  // a..z as A..Z
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  int row = 0;
  for (const char c : text.substr(1)) {
    if (!IsDigit(c)) return std::nullopt;
    row = row * 10 + (c - '0');
  }
  if (row < 1 || row > kCellRows) return std::nullopt;
  return CellName{letter, row};
}

void CellSheet::RoundRangesToCents(CellName current) {
  const CellRecord*& slot = Grid[CellSlot(current.Column, current.Row)];
  if (slot == nullptr) {
    Records.push_back(CellRecord{.Kind = 0});
    slot = &Records.back();
  }
  Records[static_cast<std::size_t>(slot - Records.data())].Flags |= 1;
}

const CellText* CellSheet::TextOf(char column, int row) const {
  if (column < 'A' || column > 'Z' || row < 1 || row > kCellRows) return nullptr;
  const int slot = CellSlot(column, row);
  const auto found = std::lower_bound(Texts.begin(), Texts.end(), slot,
                                      [](const CellText& t, int s) { return t.Slot < s; });
  return found != Texts.end() && found->Slot == slot ? &*found : nullptr;
}

// One reading of the bytes at a separator, or at none: the lent cells it finds and, where the
// separator is still to be chosen, the commas of its fields, in fixed memory.
class CellSheetReader::Reading final : public CsvFieldSink {
 public:
  // What a lent field is.
  enum class CellState : std::uint8_t { kNone, kNumber, kText };
  // A lent field as this reading finds it.
  struct Lent {
    Ext80 Value = 0;
    CellState State = CellState::kNone;
    NumberProblem Problem = NumberProblem::kNone;
    bool Cut = false;
    std::uint8_t Length = 0;
    char Text[kCellTextShown];
  };

  Reading(char separator, bool deciding, const std::string& decimalSeparator,
          const std::string& thousandsSeparator)
      : Csv(separator, *this),
        Commas(decimalSeparator, thousandsSeparator),
        Deciding(deciding),
        Decimal(decimalSeparator),
        Thousands(thousandsSeparator) {}

  void Field(const CsvField& field) override {
    if (field.Present) {
      if (field.Row <= static_cast<std::uint64_t>(kCellRows) && field.Index < kCellColumns)
        Lend(Cells[CellSlot(static_cast<char>('A' + field.Index), static_cast<int>(field.Row))],
             field);
      else
        Clipped = true;
    }
    if (Deciding && Csv.Separator != ',' && field.UnquotedComma) Commas.Count(field);
  }

  CsvReader Csv;
  CommaEvidence Commas;  // counted only while the separator is to be chosen
  bool Clipped = false;
  std::unique_ptr<Lent[]> Cells{new Lent[kLentCells]};  // CellSlot order

 private:
  void Lend(Lent& cell, const CsvField& field) {
    const std::string_view text = field.Text;
    NumberProblem problem = NumberProblem::kTooLong;
    if (!field.Overflow) {
      if (const auto value = ReadCellNumber(text, Decimal, Thousands, &problem)) {
        cell.State = CellState::kNumber;
        cell.Value = *value;
        return;
      }
    }
    cell.State = CellState::kText;
    cell.Problem = problem;
    cell.Length = static_cast<std::uint8_t>(ShownLength(text));
    cell.Cut = field.Overflow || cell.Length < text.size();
    std::memcpy(cell.Text, text.data(), cell.Length);
  }

  const bool Deciding;
  const std::string& Decimal;
  const std::string& Thousands;
};

CellSheetReader::CellSheetReader(std::string_view decimalSeparator,
                                 std::string_view thousandsSeparator, char separator)
    : Decimal(decimalSeparator), Thousands(thousandsSeparator) {
  if (separator != 0) {
    Readings.push_back(std::make_unique<Reading>(separator, false, Decimal, Thousands));
  } else {
    for (const char s : {'\t', ';', ',', '\0'})  // the order ChooseSeparator reads them in
      Readings.push_back(std::make_unique<Reading>(s, true, Decimal, Thousands));
  }
}

CellSheetReader::~CellSheetReader() = default;

// UTF-16 and UTF-32 (a "Unicode text" export) hold NUL bytes in every line of ASCII; no text
// file does.
bool CellSheetReader::CheckEncoding(std::string_view bytes) {
  if (!EncodingError.empty()) return false;
  const void* nul = std::memchr(bytes.data(), 0, bytes.size());
  if (nul == nullptr) {
    for (const char c : bytes) LineEnds += c == '\n';
    return true;
  }
  const std::string_view before = bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
  LineEnds += static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  EncodingError = "a NUL byte on line " + std::to_string(LineEnds + 1) +
                  ": not UTF-8 text (UTF-16 without a byte-order mark?); save it as UTF-8";
  return false;
}

bool CellSheetReader::Feed(std::string_view bytes) {
  if (!EncodingError.empty()) return false;
  if (HeadDone) return FeedReadings(bytes);
  // The first four bytes say whether a byte-order mark begins the file.
  const std::size_t taken = std::min(bytes.size(), 4 - Head.size());
  Head.append(bytes.substr(0, taken));
  bytes.remove_prefix(taken);
  if (Head.size() < 4) return true;
  return FeedHead() && FeedReadings(bytes);
}

bool CellSheetReader::FeedHead() {
  HeadDone = true;
  std::string head;
  head.swap(Head);
  std::string_view start = head;
  if (start.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
      start.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
    EncodingError = "it is UTF-32 text (its byte-order mark says so), not UTF-8; save it as UTF-8";
  else if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF"))
    EncodingError = "it is UTF-16 text (its byte-order mark says so), not UTF-8; save it as UTF-8";
  if (!EncodingError.empty()) return false;
  if (start.starts_with(kByteOrderMark)) start.remove_prefix(kByteOrderMark.size());
  return FeedReadings(start);
}

// Every byte is looked at for the encoding, even once every reading has failed, so that the
// reason does not depend on the pieces the bytes come in.
bool CellSheetReader::FeedReadings(std::string_view bytes) {
  if (!CheckEncoding(bytes)) return false;
  for (const auto& reading : Readings) reading->Csv.Feed(bytes);
  return true;
}

std::variant<CellSheet, CellsError> CellSheetReader::Finish() {
  if (!HeadDone && EncodingError.empty()) FeedHead();  // a file of fewer than four bytes
  if (!EncodingError.empty()) return CellsError{EncodingError};
  for (const auto& reading : Readings) reading->Csv.End();
  return Decide();
}

std::variant<CellSheet, CellsError> CellSheetReader::Decide() {
  const auto take = [&](const Reading& reading) -> std::variant<CellSheet, CellsError> {
    if (reading.Csv.Failed()) return CellsError{reading.Csv.Error};
    CellSheet sheet;
    sheet.Separator = reading.Csv.Separator;
    sheet.Clipped = reading.Clipped;
    // Every cell of the table and the current cell's own at most: the buffer never moves.
    sheet.Records.reserve(kLentCells + 1);
    for (int slot = 0; slot < kLentCells; ++slot) {
      const Reading::Lent& cell = reading.Cells[slot];
      if (cell.State == Reading::CellState::kNone) continue;
      CellRecord record;
      if (cell.State == Reading::CellState::kNumber) {
        record.Value = cell.Value;
      } else {
        record.Kind = 0;  // text: an empty cell to the engine
        sheet.Texts.push_back(CellText{.Slot = slot,
                                       .Problem = cell.Problem,
                                       .Text = std::string(cell.Text, cell.Length),
                                       .Cut = cell.Cut});
      }
      sheet.Records.push_back(record);
      sheet.Grid[slot] = &sheet.Records.back();
    }
    return sheet;
  };
  if (Readings.size() == 1) return take(*Readings[0]);
  std::array<SeparatorReading, 4> readings{{{Readings[0]->Csv, Readings[0]->Commas},
                                            {Readings[1]->Csv, Readings[1]->Commas},
                                            {Readings[2]->Csv, Readings[2]->Commas},
                                            {Readings[3]->Csv, Readings[3]->Commas}}};
  std::variant<std::size_t, CellsError> chosen = ChooseSeparator(readings);
  if (auto* error = std::get_if<CellsError>(&chosen)) return std::move(*error);
  return take(*Readings[std::get<std::size_t>(chosen)]);
}

std::variant<CellSheet, CellsError> ParseCellSheet(std::string_view bytes,
                                                   std::string_view decimalSeparator,
                                                   std::string_view thousandsSeparator,
                                                   char separator) {
  CellSheetReader reader(decimalSeparator, thousandsSeparator, separator);
  reader.Feed(bytes);
  return reader.Finish();
}

std::variant<CellSheet, CellsError> ReadCellFile(const std::string& path,
                                                 std::string_view decimalSeparator,
                                                 std::string_view thousandsSeparator,
                                                 char separator) {
  int fd = -1;
  const auto fail = [&](const char* reason) -> std::variant<CellSheet, CellsError> {
    if (fd >= 0) ::close(fd);
    fd = -1;
    return CellsError{"cannot read the cells file " + path + ": " + reason};
  };
  try {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) return fail(std::strerror(EISDIR));
    CellSheetReader reader(decimalSeparator, thousandsSeparator, separator);
    // Read one byte past the bound to tell a file at the bound from a larger one; a pipe has
    // no size to ask for beforehand.
    char buffer[65536];
    std::size_t total = 0;
    for (bool more = true;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(std::strerror(errno));
      if (n == 0) break;
      total += static_cast<std::size_t>(n);
      if (total > kCellFileLimit) return fail("larger than 16 MiB");
      // A file that is not text is still read to its end, so that one larger than the bound
      // is named as such.
      if (more) more = reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    ::close(fd);
    fd = -1;
    std::variant<CellSheet, CellsError> sheet = reader.Finish();
    if (auto* error = std::get_if<CellsError>(&sheet))
      error->Message = "the cells file " + path + ": " + error->Message;
    return sheet;
  } catch (const std::bad_alloc&) {
    // The message needs a little memory of its own; without it the caller's handler speaks.
    return fail("out of memory");
  }
}

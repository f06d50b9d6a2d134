// Reading a CSV file into the engine's cell table: the fields, their numbers, and the file.
#include "cli/cell_sheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/number_reader.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kPadding = " \t";
constexpr int kDetectionRecords = 20;  // records looked at to find the separator

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Spreadsheets pad fields with spaces and tabs; unlike the blanks around an entry, any other
// control character is part of the field.
std::string_view TrimPadding(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kPadding);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kPadding) - first + 1);
}

// First group one to three digits, every later one exactly three.
bool GroupedByThousands(const std::vector<std::string_view>& groups, std::size_t count) {
  if (count < 2 || groups[0].empty() || groups[0].size() > 3) return false;
  for (std::size_t i = 1; i < count; ++i)
    if (groups[i].size() != 3) return false;
  return true;
}

// Splits a CSV text into records of fields, one record at a time.
class CsvReader {
 public:
  CsvReader(std::string_view text, char separator) : Text(text), Separator(separator) {}

  bool AtEnd() const { return At >= Text.size(); }

  // The next record's fields; false with error set for a malformed quoted field.
  bool Record(std::vector<std::string>& fields, std::string& error) {
    fields.clear();
    std::string field;
    for (;;) {
      field.clear();
      if (At < Text.size() && Text[At] == '"') {
        if (!Quoted(field, error)) return false;
      } else {
        while (At < Text.size() && Text[At] != Separator && !LineEndAt(At))
          field += Text[At++];
      }
      fields.push_back(field);
      if (At < Text.size() && Text[At] == Separator) {
        ++At;
        continue;
      }
      SkipLineEnd();
      return true;
    }
  }

 private:
  bool LineEndAt(std::size_t i) const { return Text[i] == '\n' || Text[i] == '\r'; }

  // CR LF, a lone LF or a lone CR end a record.
  void SkipLineEnd() {
    if (At >= Text.size()) return;
    if (Text[At] == '\r' && At + 1 < Text.size() && Text[At + 1] == '\n') ++At;
    ++At;
    ++LineNumber;
  }

  // A field in double quotes: "" stands for one quote; separators and line ends are text.
  bool Quoted(std::string& field, std::string& error) {
    const int opened = LineNumber;
    ++At;
    for (;;) {
      if (At >= Text.size()) {
        error = "a quoted field opened on line " + std::to_string(opened) + " never ends";
        return false;
      }
      const char c = Text[At++];
      if (c == '\n' || (c == '\r' && (At >= Text.size() || Text[At] != '\n'))) ++LineNumber;
      if (c != '"') {
        field += c;
        continue;
      }
      if (At < Text.size() && Text[At] == '"') {
        field += '"';
        ++At;
        continue;
      }
      if (At >= Text.size() || Text[At] == Separator || LineEndAt(At)) return true;
      error = "text after the closing quote of a field on line " + std::to_string(LineNumber);
      return false;
    }
  }

  std::string_view Text;
  char Separator;
  std::size_t At = 0;
  int LineNumber = 1;
};

// The separator that the first records use the same number of times each; among several, tab
// and semicolon before comma, which also serves as a decimal mark in the data. Without such a
// one, the most frequent; comma when none appears.
char DetectSeparator(std::string_view text) {
  constexpr char kCandidates[] = {'\t', ';', ','};
  int counts[kDetectionRecords][3] = {};
  int records = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size() && records < kDetectionRecords; ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;  // "" inside quotes toggles twice
    if (quoted) continue;
    if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++records;
      continue;
    }
    for (int k = 0; k < 3; ++k) counts[records][k] += c == kCandidates[k];
  }
  if (records < kDetectionRecords && !text.empty() && text.back() != '\n' && text.back() != '\r')
    ++records;  // the last record has no line end
  int best = 2, bestTotal = 0;
  for (int k = 0; k < 3; ++k) {
    bool consistent = records > 0 && counts[0][k] > 0;
    int total = 0;
    for (int r = 0; r < records; ++r) {
      consistent = consistent && counts[r][k] == counts[0][k];
      total += counts[r][k];
    }
    if (consistent) return kCandidates[k];
    if (total > bestTotal) best = k, bestTotal = total;
  }
  return kCandidates[best];
}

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

std::optional<Ext80> ReadCellNumber(std::string_view field, std::string_view decimalSeparator,
                                    std::string_view thousandsSeparator) {
  std::string_view text = TrimPadding(field);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Digit groups and the marks between them, up to the exponent.
  std::vector<std::string_view> groups, marks;
  std::size_t i = 0, start = 0;
  for (;;) {
    while (i < text.size() && IsDigit(text[i])) ++i;
    groups.push_back(text.substr(start, i - start));
    if (i == text.size() || text[i] == 'E' || text[i] == 'e') break;
    std::size_t markLength = 0;
    if (!thousandsSeparator.empty() && text.substr(i).starts_with(thousandsSeparator))
      markLength = thousandsSeparator.size();
    else if (text[i] == '.' || text[i] == ',')
      markLength = 1;
    else
      return std::nullopt;
    marks.push_back(text.substr(i, markLength));
    i += markLength;
    start = i;
  }

  // Which mark, if any, is the decimal one; every mark before it must group by thousands.
  std::size_t integerGroups = groups.size();
  if (!marks.empty()) {
    const std::string_view last = marks.back();
    const bool allThousands = [&] {
      for (const std::string_view mark : marks)
        if (mark != thousandsSeparator) return false;
      return true;
    }();
    if (last != decimalSeparator && allThousands && GroupedByThousands(groups, groups.size())) {
      integerGroups = groups.size();
    } else if (last == decimalSeparator || last == "." || last == ",") {
      integerGroups = groups.size() - 1;
      for (std::size_t m = 0; m + 1 < marks.size(); ++m)
        if (marks[m] != thousandsSeparator || marks[m] == last) return std::nullopt;
      if (integerGroups > 1 && !GroupedByThousands(groups, integerGroups)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }

  // The engine's literal: digits, ".", digits, then "E", a sign and one to five digits.
  std::string literal;
  for (std::size_t g = 0; g < integerGroups; ++g) literal += groups[g];
  if (integerGroups < groups.size()) {
    literal += '.';
    literal += groups.back();
  }
  if (literal.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  if (i < text.size()) {
    std::string_view exponent = text.substr(i + 1);
    literal += 'E';
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      literal += exponent[0];
      exponent.remove_prefix(1);
    }
    if (exponent.empty() || exponent.size() > 5) return std::nullopt;
    for (const char c : exponent)
      if (!IsDigit(c)) return std::nullopt;
    literal += exponent;
  }
  const Ext80 value = ReadDecimal(literal);
  if (IsInfinity(value)) return std::nullopt;  // beyond the range of any cell
  return negative ? -value : value;
}

void CellSheet::RoundRangesToCents(CellName current) {
  const CellRecord*& slot = Grid[CellSlot(current.Column, current.Row)];
  if (slot == nullptr) {
    Records.push_back(CellRecord{.Kind = 0});
    slot = &Records.back();
  }
  Records[static_cast<std::size_t>(slot - Records.data())].Flags |= 1;
}

std::optional<CellSheet> ParseCellSheet(std::string_view bytes, std::string_view decimalSeparator,
                                        std::string_view thousandsSeparator, std::string& error) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  CellSheet sheet;
  sheet.Separator = DetectSeparator(bytes);
  // Every cell of the table and the current cell's own at most: the buffer never moves.
  sheet.Records.reserve(kCellColumns * kCellRows);

  CsvReader reader(bytes, sheet.Separator);
  std::vector<std::string> fields;
  for (int row = 1; !reader.AtEnd(); ++row) {
    if (!reader.Record(fields, error)) return std::nullopt;
    for (std::size_t column = 0; column < fields.size(); ++column) {
      const std::string_view field = TrimPadding(fields[column]);
      if (field.empty()) continue;  // no cell
      if (row > kCellRows || column >= static_cast<std::size_t>(kCellColumns)) {
        sheet.Clipped = true;
        continue;
      }
      CellRecord record;
      if (const auto value = ReadCellNumber(field, decimalSeparator, thousandsSeparator))
        record.Value = *value;
      else
        record.Kind = 0;  // text: an empty cell to the engine
      sheet.Records.push_back(record);
      sheet.Grid[CellSlot(static_cast<char>('A' + column), row)] = &sheet.Records.back();
    }
  }
  return sheet;
}

bool ReadCellFile(const std::string& path, std::string& bytes, std::string& error) {
  const auto fail = [&](const char* reason) {
    error = "cannot read the cells file " + path + ": " + reason;
    return false;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return fail(std::strerror(EISDIR));
  }
  // Read one byte past the bound to tell a file at the bound from a larger one; a pipe has
  // no size to ask for beforehand.
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      ::close(fd);
      return fail(std::strerror(saved));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > kCellFileLimit) {
      ::close(fd);
      return fail("larger than 16 MiB");
    }
  }
  ::close(fd);
  return true;
}

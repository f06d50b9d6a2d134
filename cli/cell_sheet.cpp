// Reading a CSV file into the engine's cell table: the fields, their numbers, the separator the
// whole file settles, and the file read in pieces.
#include "cli/cell_sheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <tuple>

#include "engine/number/floating_point.h"
#include "engine/number/number_reader.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kPadding = " \t";
constexpr int kLentCells = kCellColumns * kCellRows;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsPadding(char c) { return c == ' ' || c == '\t'; }

// Spreadsheets pad fields with spaces and tabs; unlike the blanks around an entry, any other
// control character is part of the field.
std::string_view TrimPadding(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kPadding);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kPadding) - first + 1);
}

// The first at most `limit` bytes of a text, not cutting a UTF-8 character.
std::size_t CutLength(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t length = limit;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

// The room the engine literal of a field needs: its digits, a point, "E", a sign.
constexpr std::size_t kLiteralRoom = kCellFieldLimit + 4;

// The shape of a number (trimmed text): the engine literal of its magnitude in literal, or why
// it is none. The range is not looked at.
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

bool HasNumberShape(std::string_view text, std::string_view decimalSeparator,
                    std::string_view thousandsSeparator) {
  char literal[kLiteralRoom];
  std::size_t length = 0;
  bool negative = false;
  return NumberShape(text, decimalSeparator, thousandsSeparator, literal, length, negative) ==
         NumberProblem::kNone;
}

// A comma with a digit on either side: one that could be a decimal mark ("3,20"), unlike the
// comma of ",5" or "3,", which no spreadsheet writes for a number.
bool CommaBetweenDigits(std::string_view text) {
  for (std::size_t i = 1; i + 1 < text.size(); ++i)
    if (text[i] == ',' && IsDigit(text[i - 1]) && IsDigit(text[i + 1])) return true;
  return false;
}

const char* SeparatorName(char separator) {
  switch (separator) {
    case ',': return "comma";
    case ';': return "semicolon";
    case '\t': return "tab";
    default: return "none";
  }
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
  why = NumberShape(TrimPadding(field), decimalSeparator, thousandsSeparator, literal, length,
                    negative);
  if (why != NumberProblem::kNone) return std::nullopt;
  const Ext80 value = ReadDecimal(std::string_view(literal, length));
  if (IsInfinity(value)) {  // beyond the range of any cell
    why = NumberProblem::kRange;
    return std::nullopt;
  }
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

const CellText* CellSheet::TextOf(char column, int row) const {
  if (column < 'A' || column > 'Z' || row < 1 || row > kCellRows) return nullptr;
  const int slot = CellSlot(column, row);
  const auto found = std::lower_bound(Texts.begin(), Texts.end(), slot,
                                      [](const CellText& t, int s) { return t.Slot < s; });
  return found != Texts.end() && found->Slot == slot ? &*found : nullptr;
}

std::optional<char> ParseCellSeparator(std::string_view name) {
  if (name == "comma" || name == ",") return ',';
  if (name == "semicolon" || name == ";") return ';';
  if (name == "tab" || name == "\t") return '\t';
  return std::nullopt;
}

// One way of splitting the bytes into records and fields (RFC 4180 quoting): at a separator, or
// at none (one field a line). It keeps the lent cells it finds and what the choice of the
// separator asks about the whole file, in fixed memory, fed any number of bytes at a time.
class CellSheetReader::Reading {
 public:
  // A lent field as this reading finds it.
  struct Lent {
    Ext80 Value = 0;
    std::uint8_t State = 0;  // 0 no cell, 1 a number, 2 text
    NumberProblem Problem = NumberProblem::kNone;
    bool Cut = false;
    std::uint8_t Length = 0;
    char Text[kCellTextShown];
  };

  Reading(char separator, bool deciding, const std::string& decimalSeparator,
          const std::string& thousandsSeparator)
      : Separator(separator),
        SeparatorCode(separator == 0 ? -1 : static_cast<unsigned char>(separator)),
        Deciding(deciding),
        Decimal(decimalSeparator),
        Thousands(thousandsSeparator) {}

  bool Failed() const { return !Error.empty(); }
  // Every record that is not blank has as many fields as every other one.
  bool Consistent() const { return MaxFields == 0 || MinFields == MaxFields; }

  void Feed(std::string_view bytes) {
    if (Failed()) return;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
      // Inside a field, a run of bytes that neither end it nor need a look of their own goes
      // in at once.
      if (State == kUnquoted || State == kQuoted) {
        const bool* ends = State == kQuoted ? kQuotedEnds.data() : UnquotedEnds.data();
        const char* const run = at;
        while (at < end && !ends[static_cast<unsigned char>(*at)]) ++at;
        if (at != run) {
          PreviousCr = false;
          AppendRun(run, static_cast<std::size_t>(at - run));
          if (at == end) break;
        }
      }
      const char c = *at++;
      const bool lineFeedOfCrLf = c == '\n' && PreviousCr;
      PreviousCr = c == '\r';
      if (c == '\n' ? !lineFeedOfCrLf : c == '\r') ++Line;  // CR LF, a lone CR or LF: one line
      const bool lineEnd = c == '\n' || c == '\r';
      switch (State) {
        case kQuoted:
          if (c == '"') State = kQuoteSeen;
          else Append(c);
          continue;
        case kQuoteSeen:
          if (c == '"') {  // "" stands for one quote
            Append(c);
            State = kQuoted;
          } else if (static_cast<unsigned char>(c) == SeparatorCode) {
            EndField(true);
          } else if (lineEnd) {
            EndField(false);
            EndRecord();
          } else {
            Error = "text after the closing quote of a field on line " + std::to_string(Line);
            return;
          }
          continue;
        case kRecordStart:
          if (lineFeedOfCrLf) continue;  // the rest of the CR LF that ended the record
          if (lineEnd) {                 // a blank line: a row without cells
            ++Row;
            RecordLine = Line;
            continue;
          }
          [[fallthrough]];
        case kFieldStart:
          if (static_cast<unsigned char>(c) == SeparatorCode) {  // an empty field
            if (FieldIndex == 0) FirstFieldEmpty = true;
            ++FieldIndex;
            ++Separators;
            State = kFieldStart;
            continue;
          }
          if (c == '"') {
            State = kQuoted;
            FieldQuoted = true;
            QuoteLine = Line;
            continue;
          }
          State = kUnquoted;
          [[fallthrough]];
        case kUnquoted:
          if (static_cast<unsigned char>(c) == SeparatorCode) {
            EndField(true);
          } else if (lineEnd) {
            EndField(false);
            EndRecord();
          } else {
            StrayQuotes += c == '"';
            UnquotedComma = UnquotedComma || c == ',';
            Append(c);
          }
          continue;
      }
    }
  }

  // The end of the bytes.
  void End() {
    if (Failed()) return;
    switch (State) {
      case kQuoted:
        Error = "a quoted field opened on line " + std::to_string(QuoteLine) + " never ends";
        return;
      case kRecordStart: return;  // nothing after the last line end
      case kFieldStart:
      case kUnquoted:
      case kQuoteSeen: break;
    }
    EndField(false);
    EndRecord();
  }

  const char Separator;  // 0: none
  std::string Error;     // the first malformed quote, with its line
  std::uint64_t Separators = 0;  // separators between fields
  std::uint64_t MinFields = std::numeric_limits<std::uint64_t>::max(), MaxFields = 0;
  // Fields holding a comma outside quotes (for a reading at another separator than the comma):
  // numbers in which the comma could be a decimal mark, and the others, among which lines of
  // numbers (or empty fields) between commas. Counted until each kind has been seen.
  std::uint64_t CommaNumbers = 0, CommaTexts = 0, NumbersBetweenCommas = 0;
  std::uint64_t FirstCommaNumberLine = 0;
  char FirstCommaNumber[kCellTextShown] = {};
  std::uint8_t FirstCommaNumberLength = 0;
  std::uint64_t QuotedInRows = 0;  // quoted fields in records of more than one field
  std::uint64_t StrayQuotes = 0;   // quotes inside fields that do not begin with one
  bool Clipped = false;
  std::unique_ptr<Lent[]> Cells{new Lent[kLentCells]};  // CellSlot order

 private:
  enum ReadState : std::uint8_t { kRecordStart, kFieldStart, kUnquoted, kQuoted, kQuoteSeen };

  // The bytes that end a run of plain text in a quoted and in an unquoted field.
  static constexpr std::array<bool, 256> kQuotedEnds = [] {
    std::array<bool, 256> ends{};
    for (const char c : {'"', '\r', '\n'}) ends[static_cast<unsigned char>(c)] = true;
    return ends;
  }();
  static std::array<bool, 256> UnquotedEndsOf(int separatorCode) {
    std::array<bool, 256> ends = kQuotedEnds;
    ends[','] = true;  // a comma outside quotes is noted
    if (separatorCode >= 0) ends[static_cast<std::size_t>(separatorCode)] = true;
    return ends;
  }

  // Append for each byte of a run.
  void AppendRun(const char* run, std::size_t count) {
    if (Overflow) return;
    if (Length == 0)
      for (; count > 0 && IsPadding(*run); --count) ++run;
    const std::size_t taken = std::min(count, kCellFieldLimit - Length);
    std::memcpy(Field + Length, run, taken);
    Length += taken;
    for (std::size_t i = taken; i < count; ++i) {
      if (!IsPadding(run[i])) {
        Overflow = true;
        return;
      }
      HeldPadding = true;
    }
  }

  // Padding before the field is dropped, padding after it held back until more text follows,
  // so that padding never pushes a field beyond what is kept of it.
  void Append(char c) {
    if (Overflow) return;
    if (Length == 0 && IsPadding(c)) return;
    if (Length < kCellFieldLimit) {
      Field[Length++] = c;
      return;
    }
    if (IsPadding(c)) {
      HeldPadding = true;
      return;
    }
    Overflow = true;  // more than kCellFieldLimit bytes of text
  }

  void EndField(bool bySeparator) {
    if (!Overflow)
      while (Length > 0 && IsPadding(Field[Length - 1])) --Length;
    const bool present = Overflow || Length > 0;
    const std::string_view text(Field, Length);
    if (present) {
      if (Row <= static_cast<std::uint64_t>(kCellRows) && FieldIndex < kCellColumns)
        Lend(Cells[CellSlot(static_cast<char>('A' + FieldIndex), static_cast<int>(Row))], text);
      else
        Clipped = true;
    }
    if (Deciding && Separator != ',' && UnquotedComma) CountCommas(text);
    if (FieldIndex == 0) FirstFieldEmpty = !present;
    RecordQuoted = RecordQuoted || FieldQuoted;
    ++FieldIndex;
    Separators += bySeparator;
    Length = 0;
    Overflow = HeldPadding = FieldQuoted = UnquotedComma = false;
    State = kFieldStart;
  }

  void EndRecord() {
    if (FieldIndex != 1 || !FirstFieldEmpty) {  // a blank line tells nothing of the fields
      MinFields = std::min(MinFields, FieldIndex);
      MaxFields = std::max(MaxFields, FieldIndex);
      QuotedInRows += RecordQuoted && FieldIndex > 1;
    }
    ++Row;
    RecordLine = Line;
    FieldIndex = 0;
    RecordQuoted = false;
    State = kRecordStart;
  }

  void Lend(Lent& cell, std::string_view text) {
    NumberProblem problem = NumberProblem::kTooLong;
    if (!Overflow) {
      if (const auto value = ReadCellNumber(text, Decimal, Thousands, &problem)) {
        cell.State = 1;
        cell.Value = *value;
        return;
      }
    }
    cell.State = 2;
    cell.Problem = problem;
    cell.Length = static_cast<std::uint8_t>(CutLength(text, kCellTextShown));
    cell.Cut = Overflow || cell.Length < text.size();
    std::memcpy(cell.Text, text.data(), cell.Length);
  }

  void CountCommas(std::string_view text) {
    // The choice asks only whether each kind is there: once all are, nothing more to learn.
    if (CommaNumbers > 0 && CommaTexts > 0 && NumbersBetweenCommas > 0) return;
    if (!Overflow && CommaBetweenDigits(text) && HasNumberShape(text, Decimal, Thousands)) {
      if (CommaNumbers++ == 0) {
        FirstCommaNumberLine = RecordLine;
        FirstCommaNumberLength = static_cast<std::uint8_t>(CutLength(text, kCellTextShown));
        std::memcpy(FirstCommaNumber, text.data(), FirstCommaNumberLength);
      }
      return;
    }
    ++CommaTexts;
    if (Overflow || NumbersBetweenCommas > 0) return;
    for (std::size_t start = 0;;) {
      const std::size_t comma = text.find(',', start);
      const std::string_view part = TrimPadding(text.substr(start, comma - start));
      if (!part.empty() && !HasNumberShape(part, Decimal, Thousands)) return;
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    ++NumbersBetweenCommas;
  }

  const int SeparatorCode;  // the separator's byte, -1 for none
  const std::array<bool, 256> UnquotedEnds = UnquotedEndsOf(SeparatorCode);
  const bool Deciding;
  const std::string& Decimal;
  const std::string& Thousands;

  ReadState State = kRecordStart;
  bool PreviousCr = false;
  std::uint64_t Line = 1;        // the physical line being read
  std::uint64_t QuoteLine = 0;   // where the open quoted field began
  std::uint64_t RecordLine = 1;  // where the record began
  std::uint64_t Row = 1;         // the record being read
  std::uint64_t FieldIndex = 0;  // its field being read
  bool FirstFieldEmpty = false;
  bool RecordQuoted = false;

  char Field[kCellFieldLimit];  // the field's text, without the padding before it
  std::size_t Length = 0;
  bool Overflow = false;     // longer than kCellFieldLimit
  bool HeldPadding = false;  // padding beyond kCellFieldLimit, not kept
  bool FieldQuoted = false;
  bool UnquotedComma = false;
};

CellSheetReader::CellSheetReader(std::string_view decimalSeparator,
                                 std::string_view thousandsSeparator, char separator)
    : Decimal(decimalSeparator), Thousands(thousandsSeparator) {
  if (separator != 0) {
    Readings.push_back(std::make_unique<Reading>(separator, false, Decimal, Thousands));
  } else {
    for (const char s : {'\t', ';', ',', '\0'})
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
  for (const auto& reading : Readings) reading->Feed(bytes);
  return true;
}

std::optional<CellSheet> CellSheetReader::Finish(std::string& error) {
  if (!HeadDone && EncodingError.empty()) FeedHead();  // a file of fewer than four bytes
  if (!EncodingError.empty()) {
    error = EncodingError;
    return std::nullopt;
  }
  for (const auto& reading : Readings) reading->End();
  return Decide(error);
}

std::optional<CellSheet> CellSheetReader::Decide(std::string& error) {
  const auto take = [&](const Reading& reading) -> std::optional<CellSheet> {
    if (reading.Failed()) {
      error = reading.Error;
      return std::nullopt;
    }
    CellSheet sheet;
    sheet.Separator = reading.Separator;
    sheet.Clipped = reading.Clipped;
    // Every cell of the table and the current cell's own at most: the buffer never moves.
    sheet.Records.reserve(kLentCells + 1);
    for (int slot = 0; slot < kLentCells; ++slot) {
      const Reading::Lent& cell = reading.Cells[slot];
      if (cell.State == 0) continue;
      CellRecord record;
      if (cell.State == 1) {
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

  const Reading& comma = *Readings[2];
  const Reading& none = *Readings[3];
  // Tab or semicolon, where the file has one outside quotes: one that reads without a
  // malformed quote before one that does not (whose reason then tells what is wrong), one
  // that splits the lines alike before one that does not, one that splits them more often.
  const Reading* other = nullptr;
  const auto rank = [](const Reading& reading) {
    return std::tuple(!reading.Failed(), reading.Consistent(), reading.Separators);
  };
  for (const Reading* reading : {Readings[0].get(), Readings[1].get()}) {
    if (reading->Separators == 0) continue;
    if (other == nullptr || rank(*reading) > rank(*other)) other = reading;
  }
  const Reading& alternative = other != nullptr ? *other : none;
  if (comma.Separators == 0) return take(alternative);  // no comma outside quotes

  const auto ambiguous = [&] {
    std::string where;
    if (alternative.CommaNumbers > 0)
      where = " (line " + std::to_string(alternative.FirstCommaNumberLine) + ": \"" +
              std::string(alternative.FirstCommaNumber, alternative.FirstCommaNumberLength) +
              "\")";
    if (other == nullptr)
      error = "the comma may separate fields or be a decimal mark" + where +
              ", and the file does not settle which: say --separator comma, or --separator "
              "semicolon for a single column";
    else
      error = std::string("the comma and the ") + SeparatorName(other->Separator) +
              " may each be the separator" + where +
              ", and the file does not settle which: say --separator comma or --separator " +
              SeparatorName(other->Separator);
    return std::nullopt;
  };

  if (other == nullptr) {
    // The comma against one field a line. A quoted field beside a comma shows the comma
    // separating fields; so does a malformed quote in either reading, which only the comma's
    // quoting can explain or which is the comma reading's own.
    if (none.Failed() || comma.Failed() || comma.QuotedInRows > 0) return take(comma);
    // No comma that could be a decimal mark, or a line of numbers between commas: a separator.
    if (none.CommaNumbers == 0 || none.NumbersBetweenCommas > 0) return take(comma);
    // Every comma could be a decimal mark, and splitting at them makes lines of different
    // lengths: one column of decimal commas.
    if (none.CommaTexts == 0 && !comma.Consistent()) return take(none);
    return ambiguous();
  }
  // The comma against a tab or semicolon that the file uses.
  if (other->StrayQuotes > 0 && comma.StrayQuotes == 0 && !comma.Failed() &&
      comma.QuotedInRows > 0)
    return take(comma);  // quotes inside the other's fields are quoted fields between commas
  if (other->Failed() || comma.Failed()) return take(*other);
  if (other->CommaTexts == 0) return take(*other);  // commas only as decimal marks
  if (other->Consistent()) return take(*other);
  if (comma.Consistent()) {
    if (other->CommaNumbers == 0) return take(comma);
    return ambiguous();
  }
  return take(*other);
}

std::optional<CellSheet> ParseCellSheet(std::string_view bytes, std::string_view decimalSeparator,
                                        std::string_view thousandsSeparator, std::string& error,
                                        char separator) {
  CellSheetReader reader(decimalSeparator, thousandsSeparator, separator);
  reader.Feed(bytes);
  return reader.Finish(error);
}

std::optional<CellSheet> ReadCellFile(const std::string& path, std::string_view decimalSeparator,
                                      std::string_view thousandsSeparator, char separator,
                                      std::string& error) {
  int fd = -1;
  const auto fail = [&](const char* reason) -> std::optional<CellSheet> {
    if (fd >= 0) ::close(fd);
    fd = -1;
    error = "cannot read the cells file " + path + ": " + reason;
    return std::nullopt;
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
    std::optional<CellSheet> sheet = reader.Finish(error);
    if (!sheet) error = "the cells file " + path + ": " + error;
    return sheet;
  } catch (const std::bad_alloc&) {
    // The message needs a little memory of its own; without it the caller's handler speaks.
    return fail("out of memory");
  }
}

// Splitting a CSV file's bytes into records and fields (RFC 4180 quoting) at one separator, or
// at none (one field a line), fed any number of bytes at a time, in fixed memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "cli/cell_number.h"

// How much of a field that is not a number is kept to name it in a message (bytes).
inline constexpr std::size_t kCellTextShown = 40;
// The length of a field's first at most kCellTextShown bytes, not cutting a UTF-8 character.
std::size_t ShownLength(std::string_view text);

// Why a CSV file gives no table: the message that follows "the cells file F: ", or the whole
// message where the file cannot be read. The cells' functions give a table or this, never both.
struct CellsError {
  std::string Message;
};

// A field as the reader ends it.
struct CsvField {
  std::string_view Text;         // without the padding around it; its first kCellFieldLimit bytes
  bool Present = false;          // not empty (padding alone is empty)
  bool Overflow = false;         // longer than kCellFieldLimit
  bool UnquotedComma = false;    // holds a comma outside quotes
  std::uint64_t Row = 1;         // its record, from 1, blank lines counted
  std::uint64_t Index = 0;       // its place in the record, from 0
  std::uint64_t RecordLine = 1;  // the line its record began on
};

// What a reader hands each field to, present or empty, in the order of the bytes.
class CsvFieldSink {
 public:
  virtual void Field(const CsvField& field) = 0;

 protected:
  ~CsvFieldSink() = default;
};

// One way of splitting the bytes: what it learns of the records' shape is kept here, each field
// goes to the sink. A malformed quote ends the reading with its reason.
class CsvReader {
 public:
  CsvReader(char separator, CsvFieldSink& sink)
      : Separator(separator),
        SeparatorCode(separator == 0 ? -1 : static_cast<unsigned char>(separator)),
        Sink(sink) {}
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  void Feed(std::string_view bytes);
  void End();  // the end of the bytes

  bool Failed() const { return !Error.empty(); }
  // Every record that is not blank has as many fields as every other one.
  bool Consistent() const { return MaxFields == 0 || MinFields == MaxFields; }

  const char Separator;          // 0: none
  std::string Error;             // the first malformed quote, with its line
  std::uint64_t Separators = 0;  // separators between fields
  std::uint64_t MinFields = std::numeric_limits<std::uint64_t>::max(), MaxFields = 0;
  std::uint64_t QuotedInRows = 0;  // quoted fields in records of more than one field
  std::uint64_t StrayQuotes = 0;   // quotes inside fields that do not begin with one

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

  void AppendRun(const char* run, std::size_t count);
  void Append(char c);
  void EndField(bool bySeparator);
  void EndRecord();

  const int SeparatorCode;  // the separator's byte, -1 for none
  const std::array<bool, 256> UnquotedEnds = UnquotedEndsOf(SeparatorCode);
  CsvFieldSink& Sink;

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

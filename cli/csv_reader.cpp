// The CSV reader's state machine: runs of plain bytes go in at once, every other byte is looked
// at once, whatever the pieces the bytes come in.
#include "cli/csv_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/characters.h"

std::size_t ShownLength(std::string_view text) {
  if (text.size() <= kCellTextShown) return text.size();
  std::size_t length = kCellTextShown;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

// Append for each byte of a run.
inline void CsvReader::AppendRun(const char* run, std::size_t count) {
  if (Overflow) return;
  if (Length == 0)
    for (; count > 0 && IsFieldPadding(*run); --count) ++run;
  const std::size_t taken = std::min(count, kCellFieldLimit - Length);
  std::memcpy(Field + Length, run, taken);
  Length += taken;
  for (std::size_t i = taken; i < count; ++i) {
    if (!IsFieldPadding(run[i])) {
      Overflow = true;
      return;
    }
    HeldPadding = true;
  }
}

// Padding before the field is dropped, padding after it held back until more text follows,
// so that padding never pushes a field beyond what is kept of it.
inline void CsvReader::Append(char c) {
  if (Overflow) return;
  if (Length == 0 && IsFieldPadding(c)) return;
  if (Length < kCellFieldLimit) {
    Field[Length++] = c;
    return;
  }
  if (IsFieldPadding(c)) {
    HeldPadding = true;
    return;
  }
  Overflow = true;  // more than kCellFieldLimit bytes of text
}

void CsvReader::Feed(std::string_view bytes) {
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
          EndField(true);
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

void CsvReader::End() {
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

void CsvReader::EndField(bool bySeparator) {
  if (!Overflow)
    while (Length > 0 && IsFieldPadding(Field[Length - 1])) --Length;
  const bool present = Overflow || Length > 0;
  Sink.Field(CsvField{.Text = std::string_view(Field, Length),
                      .Present = present,
                      .Overflow = Overflow,
                      .UnquotedComma = UnquotedComma,
                      .Row = Row,
                      .Index = FieldIndex,
                      .RecordLine = RecordLine});
  if (FieldIndex == 0) FirstFieldEmpty = !present;
  RecordQuoted = RecordQuoted || FieldQuoted;
  ++FieldIndex;
  Separators += bySeparator;
  Length = 0;
  Overflow = HeldPadding = FieldQuoted = UnquotedComma = false;
  State = kFieldStart;
}

void CsvReader::EndRecord() {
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

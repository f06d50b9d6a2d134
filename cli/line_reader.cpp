// Lines of input in bounded memory, measured against the entry line.
#include "cli/line_reader.h"

#include <cerrno>

#include "text/cp1252.h"

InputLine LineGatherer::Take() {
  InputLine line;
  line.Text = std::move(Text);
  line.TooLong = TooLong;
  if (!line.TooLong) {
    line.Entry = Utf8ToCp1252(line.Text);
    line.TooLong = line.Entry.size() > kEntryLineLength;
    if (line.TooLong) line.Entry.clear();
  }
  Text.clear();
  Blanks.clear();
  TooLong = false;
  return line;
}

InputLine GatherLine(std::string_view text) {
  LineGatherer gatherer;
  for (const char c : text) gatherer.Add(c);
  return gatherer.Take();
}

bool StreamInput::Read(InputLine& line) {
  int c = getc_unlocked(Stream);
  const bool anything = c != EOF;
  for (; c != EOF && c != '\n'; c = getc_unlocked(Stream)) Gatherer.Add(static_cast<char>(c));
  if (c == EOF && std::ferror(Stream)) {
    // A line cut off by the error is not a line: it is dropped, not evaluated in part.
    ReadError = errno != 0 ? errno : EIO;
    Gatherer.Take();
    return false;
  }
  line = Gatherer.Take();
  return anything;
}

// Lines of input in bounded memory, measured against the entry line.
#include "cli/line_reader.h"

#include <cerrno>

#include "text/cp1252.h"

InputLine LineGatherer::Take() {
  InputLine line;
  line.text = std::move(text_);
  line.tooLong = tooLong_;
  if (!line.tooLong) {
    line.entry = Utf8ToCp1252(line.text);
    line.tooLong = line.entry.size() > kEntryLineLength;
    if (line.tooLong) line.entry.clear();
  }
  text_.clear();
  blanks_.clear();
  tooLong_ = false;
  return line;
}

InputLine GatherLine(std::string_view text) {
  LineGatherer gatherer;
  for (const char c : text) gatherer.Add(c);
  return gatherer.Take();
}

bool StreamInput::Read(InputLine& line) {
  int c = getc_unlocked(stream_);
  const bool anything = c != EOF;
  for (; c != EOF && c != '\n'; c = getc_unlocked(stream_)) gatherer_.Add(static_cast<char>(c));
  if (c == EOF && std::ferror(stream_)) {
    // A line cut off by the error is not a line: it is dropped, not evaluated in part.
    error_ = errno != 0 ? errno : EIO;
    gatherer_.Take();
    return false;
  }
  line = gatherer_.Take();
  return anything;
}

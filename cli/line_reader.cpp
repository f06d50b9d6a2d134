// Lines of input in bounded memory, measured against the entry line.
#include "cli/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/cp1252.h"

void LineGatherer::Add(std::string_view piece) {
  while (!piece.empty()) {
    const auto blank = std::find_if(piece.begin(), piece.end(), [](char c) { return !IsBlank(c); });
    const std::size_t blanks = static_cast<std::size_t>(blank - piece.begin());
    // Blanks before the text never count; held inside it, never more than a line may keep.
    if (!Text.empty() && !TooLong)
      Blanks.append(piece.data(), std::min(blanks, kKeep + 1 - std::min(Blanks.size(), kKeep + 1)));
    piece.remove_prefix(blanks);
    const auto other = std::find_if(piece.begin(), piece.end(), [](char c) { return IsBlank(c); });
    const std::size_t others = static_cast<std::size_t>(other - piece.begin());
    if (others > 0 && !TooLong) {
      Text += Blanks;
      Blanks.clear();
      Text.append(piece.data(), std::min(others, kKeep + 1));
      if (Text.size() > kKeep) {
        Text.resize(kKeep);
        TooLong = true;
      }
    }
    piece.remove_prefix(others);
  }
}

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
  bool anything = false;
  for (;;) {
    if (Start == End) {
      if (Ended) break;
      const ssize_t n = ::read(Fd, Block, kBlock);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // A line cut off by the error is not a line: it is dropped, not evaluated in part.
        ReadError = errno;
        Ended = true;
        Gatherer.Take();
        return false;
      }
      if (n == 0) {
        Ended = true;
        break;
      }
      Start = 0;
      End = static_cast<std::size_t>(n);
    }
    anything = true;
    const char* newline = static_cast<const char*>(std::memchr(Block + Start, '\n', End - Start));
    const std::size_t stop = newline != nullptr ? static_cast<std::size_t>(newline - Block) : End;
    Gatherer.Add(std::string_view(Block + Start, stop - Start));
    Start = newline != nullptr ? stop + 1 : End;
    if (newline != nullptr) break;
  }
  line = Gatherer.Take();
  return anything;
}

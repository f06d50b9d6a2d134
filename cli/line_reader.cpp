// Lines of input in bounded memory, measured against the entry line.
#include "cli/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/cp1252.h"

void LineGatherer::Add(std::string_view piece) {
  const auto isOther = [](char c) { return !IsBlank(c); };
  const auto first = std::find_if(piece.begin(), piece.end(), isOther);
  const std::size_t leading = static_cast<std::size_t>(first - piece.begin());
  if (TooLong) return;
  if (first == piece.end()) {
    HoldBlanks(piece);
    return;
  }
  // The piece from its first to its last other byte joins the text whole, behind the blanks held
  // before it; the blanks after it are held in turn.
  const std::size_t end =
      piece.size() - static_cast<std::size_t>(std::find_if(piece.rbegin(), piece.rend(), isOther) -
                                              piece.rbegin());
  HoldBlanks(piece.substr(0, leading));
  Text += Blanks;
  Blanks.clear();
  Text.append(piece.data() + leading, std::min(end - leading, kKeep + 1));
  if (Text.size() > kKeep) {
    Text.resize(kKeep);
    TooLong = true;
    return;
  }
  HoldBlanks(piece.substr(end));
}

// Blanks before the text never count; held inside it, never more than a line may keep.
void LineGatherer::HoldBlanks(std::string_view blanks) {
  if (Text.empty()) return;
  const std::size_t room = kKeep + 1 - std::min(Blanks.size(), kKeep + 1);
  Blanks.append(blanks.data(), std::min(blanks.size(), room));
}

void LineGatherer::Take(InputLine& line) {
  line.Text.swap(Text);
  line.TooLong = TooLong;
  line.Entry.clear();
  if (!line.TooLong) {
    Utf8ToCp1252(line.Text, line.Entry);
    line.TooLong = line.Entry.size() > kEntryLineLength;
    if (line.TooLong) line.Entry.clear();
  }
  Text.clear();
  Blanks.clear();
  TooLong = false;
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
  Gatherer.Take(line);
  return anything;
}

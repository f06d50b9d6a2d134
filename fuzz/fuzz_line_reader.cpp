// Fuzzes velkaro2-cli's line reader and output line on streams whose lines sit around the entry
// line's limit: each line comes back trimmed and measured as a plain model says (refused exactly
// when its Windows-1252 form has more than 250 characters, kept whole otherwise), the same
// from a stream as from one argument; its JSON and terminal forms are valid UTF-8 with no raw
// control character.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/line_reader.h"
#include "cli/output_line.h"
#include "fuzz/fuzz_support.h"
#include "text/cp1252.h"

// Input: runs of a repeat count byte, a length byte (1..4) and that many bytes of a piece, which
// is written count + 1 times. A few runs make a line of 250 two-byte characters or of a
// thousand blanks, so the fuzzer reaches the limits without long inputs.
namespace {

std::string Stream(ByteReader& in, std::size_t size) {
  std::string stream;
  for (std::size_t used = 0; used < size;) {
    const int repeat = in.Byte() + 1;
    const int length = in.Byte() % 4 + 1;
    std::string piece;
    for (int k = 0; k < length; ++k) piece += static_cast<char>(in.Byte());
    for (int r = 0; r < repeat; ++r) stream += piece;
    used += 2 + length;
  }
  return stream;
}

// The model's own trim, written apart from the reader's so that it can catch it.
std::string_view Trimmed(std::string_view line) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  return line;
}

bool NoRawControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) return false;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return false;  // U+0080..U+009F
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const std::string stream = Stream(in, size);

  // The lines as "\n" splits them; a last line without "\n" counts, an empty rest does not.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < stream.size();) {
    const std::size_t end = std::min(stream.find('\n', start), stream.size());
    lines.push_back(std::string_view(stream).substr(start, end - start));
    start = end + 1;
  }

  // A file in memory, read through its descriptor as standard input is.
  const int file = memfd_create("lines", MFD_CLOEXEC);
  if (file < 0 || write(file, stream.data(), stream.size()) != static_cast<ssize_t>(stream.size()) ||
      lseek(file, 0, SEEK_SET) != 0) {
    std::abort();
  }
  StreamInput input(file);
  InputLine line;
  std::size_t count = 0;
  for (; input.Read(line); ++count) {
    Require(count < lines.size(), "no more lines than the stream holds");
    const std::string_view trimmed = Trimmed(lines[count]);
    const std::string entry = Utf8ToCp1252(trimmed);
    Require(line.TooLong == (entry.size() > kEntryLineLength),
            "refused exactly past 250 characters");
    if (line.TooLong) {
      Require(line.Entry.empty(), "a refused line gives the entry line nothing");
      Require(line.Text.size() <= LineGatherer::kKeep, "a refused line is held in bounded memory");
      Require(trimmed.starts_with(line.Text), "a refused line keeps its beginning");
    } else {
      Require(line.Text == trimmed, "a line that fits comes back whole and trimmed");
      Require(line.Entry == entry, "its entry is its code-page form");
    }
    const InputLine argument = GatherLine(lines[count]);
    Require(argument.Text == line.Text && argument.Entry == line.Entry &&
                argument.TooLong == line.TooLong,
            "an argument reads as the same line from a stream");

    LineReport report;
    report.Input = line.Text;
    report.Error = std::string(lines[count]);
    report.Text = std::string(lines[count]);
    const std::string json = JsonLine(report);
    Require(CountUtf8CodePoints(json) >= 0 && NoRawControl(json),
            "a JSON line is UTF-8 without raw control characters");
    const std::string shown = TerminalText(lines[count]);
    Require(CountUtf8CodePoints(shown) >= 0 && NoRawControl(shown),
            "terminal text is UTF-8 without control characters");
  }
  Require(input.Error() == 0, "a memory stream reads without error");
  Require(count == lines.size(), "every line of the stream is read");
  close(file);
  return 0;
}

// Lines of input as the entry line would receive them, read in bounded memory: trimmed of
// blanks, converted to the code page, and refused whole when the entry line could not hold them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "display/entry_limits.h"
#include "engine/characters.h"

struct InputLine {
  std::string Text;      // UTF-8 without blanks around it; when too long, only its beginning
  std::string Entry;     // the text in Windows-1252 as the entry line holds it; empty when too long
  bool TooLong = false;  // more than kEntryLineLength characters
};

// Gathers one line. Blanks (every byte up to the space) around the text never count; blanks
// inside it do, so a run of them is held until the next other byte shows where it stands.
class LineGatherer {
 public:
  // A character of the code page takes at most four bytes of UTF-8 (each broken byte is one
  // "?"), so a text of more bytes than this is too long whatever it holds: the rest is dropped.
  static constexpr std::size_t kKeep = 4 * kEntryLineLength;

  void Add(char c) { Add(std::string_view(&c, 1)); }
  // A piece of the line: whole runs of blanks and of other bytes at a time.
  void Add(std::string_view piece);

  // The line so far, measured, into line; the gatherer starts afresh. The two keep their
  // buffers' memory between lines (they trade them), so reading line after line allocates
  // nothing once the buffers have grown to the longest line.
  void Take(InputLine& line);
  InputLine Take() {
    InputLine line;
    Take(line);
    return line;
  }

 private:
  void HoldBlanks(std::string_view blanks);

  std::string Text;
  std::string Blanks;
  bool TooLong = false;
};

// One whole line (an argument, a line from the line editor).
InputLine GatherLine(std::string_view text);

// Lines of a file descriptor, split at "\n", read a block at a time (each read takes what is
// there, so a line that arrives alone is answered at once). A read error ends the lines as the
// end of the input does, and Error() tells which.
class StreamInput {
 public:
  explicit StreamInput(int fd) : Fd(fd) {}
  bool Read(InputLine& line);           // false at the end of the input or at a read error
  int Error() const { return ReadError; }  // errno of the read error; 0 after a clean end

 private:
  static constexpr std::size_t kBlock = 64 * 1024;

  int Fd;
  LineGatherer Gatherer;
  char Block[kBlock];
  std::size_t Start = 0, End = 0;  // the bytes of Block not yet gathered
  bool Ended = false;
  int ReadError = 0;
};

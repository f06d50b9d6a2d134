// Where velkaro2-cli's lines come from and go to: a stream read in bounded memory, an
// interactive prompt with line editing, and an output that notices when it cannot write.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Lines of a stream. A line keeps at most kKeep bytes: anything longer is far beyond the
// entry line's 250 characters, so the rest is skipped instead of held in memory.
class StreamInput {
 public:
  static constexpr std::size_t kKeep = 4096;
  explicit StreamInput(std::FILE* stream) : stream_(stream) {}
  bool Read(std::string& line);  // false at the end of the stream

 private:
  std::FILE* stream_;
};

// A prompt with line editing and in-session history.
class InteractiveInput {
 public:
  InteractiveInput();
  ~InteractiveInput();
  bool Read(std::string& line);  // false on Ctrl-D
};

class OutputSink {
 public:
  explicit OutputSink(bool colour) : colour_(colour) {}
  // Writes one line; a failure is shown in red where colour is on.
  void Line(std::string_view text, bool failure);
  bool ok() const { return ok_; }
  bool Finish();  // flushes; false when anything could not be written

 private:
  bool colour_;
  bool ok_ = true;
};

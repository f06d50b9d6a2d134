// Where velkaro2-cli's lines come from at a terminal and where all its lines go: a prompt with
// line editing and a history kept between runs, and an output that notices when it cannot write.
#pragma once

#include <string>
#include <string_view>

#include "cli/line_reader.h"
#if VELKARO_PROMPT
#include "cli/prompt_history.h"
#endif

#if VELKARO_PROMPT
// The prompt. Ctrl-C abandons the line being typed and gives a fresh prompt; Ctrl-D ends, and
// so do SIGHUP and SIGTERM (a closed terminal, a logout), quietly. With the line editor, the
// lines typed are kept in the user's state folder from one run to the next, each as it is
// entered (see PromptHistory).
class InteractiveInput {
 public:
  InteractiveInput();
  ~InteractiveInput();  // cuts the history file to its last lines
  InteractiveInput(const InteractiveInput&) = delete;
  InteractiveInput& operator=(const InteractiveInput&) = delete;
  bool Read(InputLine& line);  // false on Ctrl-D, SIGHUP and SIGTERM
  int EndingSignal() const;    // SIGHUP or SIGTERM when one ended the prompt, else 0

 private:
  PromptHistory History;
  bool WarnedOnce = false;  // a failed save is named once, not at every line
};
#endif

class OutputSink {
 public:
  explicit OutputSink(bool colour) : Colour(colour) {}
  // Writes one line; a failure is shown in red where colour is on.
  void Line(std::string_view text, bool failure);
  bool Ok() const { return WriteError == 0; }
  bool Finish();                        // flushes; false when anything could not be written
  int Error() const { return WriteError; }  // errno of the first failed write

 private:
  bool Colour;
  int WriteError = 0;
};

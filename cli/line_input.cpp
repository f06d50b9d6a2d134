// Line input and output for velkaro2-cli.
#include "cli/line_input.h"

#include <editline/readline.h>

#include <cstdlib>

bool StreamInput::Read(std::string& line) {
  line.clear();
  int c = getc_unlocked(stream_);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = getc_unlocked(stream_))
    if (line.size() < kKeep) line.push_back(static_cast<char>(c));
  return true;
}

InteractiveInput::InteractiveInput() { using_history(); }

InteractiveInput::~InteractiveInput() { clear_history(); }

bool InteractiveInput::Read(std::string& line) {
  char* text = readline("> ");
  if (text == nullptr) {
    std::fputc('\n', stdout);
    return false;
  }
  line = text;
  std::free(text);
  if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
  return true;
}

void OutputSink::Line(std::string_view text, bool failure) {
  if (!ok_) return;
  const bool red = colour_ && failure;
  if (red) std::fputs("\033[31m", stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (red) std::fputs("\033[0m", stdout);
  if (std::fputc('\n', stdout) == EOF || std::ferror(stdout)) ok_ = false;
}

bool OutputSink::Finish() { return std::fflush(stdout) == 0 && ok_ && !std::ferror(stdout); }

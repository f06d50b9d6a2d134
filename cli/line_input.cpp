// Line input and output for velkaro2-cli.
#include "cli/line_input.h"

#include <dlfcn.h>

#include <cstdlib>

bool StreamInput::Read(std::string& line) {
  line.clear();
  int c = getc_unlocked(stream_);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = getc_unlocked(stream_))
    if (line.size() < kKeep) line.push_back(static_cast<char>(c));
  return true;
}

namespace {

// The line editor is loaded only for the prompt: scripts that pipe lines through the CLI never
// map it (it costs about half a MiB of resident memory and start-up time).
struct LineEditor {
  void* library = nullptr;
  char* (*readline)(const char*) = nullptr;
  int (*add_history)(const char*) = nullptr;
  void (*using_history)() = nullptr;
  void (*clear_history)() = nullptr;

  LineEditor() {
    library = dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    readline = reinterpret_cast<decltype(readline)>(dlsym(library, "readline"));
    add_history = reinterpret_cast<decltype(add_history)>(dlsym(library, "add_history"));
    using_history = reinterpret_cast<decltype(using_history)>(dlsym(library, "using_history"));
    clear_history = reinterpret_cast<decltype(clear_history)>(dlsym(library, "clear_history"));
    if (!readline || !add_history || !using_history || !clear_history) readline = nullptr;
  }
};

LineEditor& Editor() {
  static LineEditor editor;
  return editor;
}

}  // namespace

InteractiveInput::InteractiveInput() {
  if (Editor().readline != nullptr) Editor().using_history();
}

InteractiveInput::~InteractiveInput() {
  if (Editor().readline != nullptr) Editor().clear_history();
}

bool InteractiveInput::Read(std::string& line) {
  LineEditor& editor = Editor();
  if (editor.readline == nullptr) {  // no line editor installed: a plain prompt
    std::fputs("> ", stdout);
    std::fflush(stdout);
    if (!StreamInput(stdin).Read(line)) {
      std::fputc('\n', stdout);
      return false;
    }
    return true;
  }
  char* text = editor.readline("> ");
  if (text == nullptr) {
    std::fputc('\n', stdout);
    return false;
  }
  line = text;
  std::free(text);
  if (line.find_first_not_of(" \t") != std::string::npos) editor.add_history(line.c_str());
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

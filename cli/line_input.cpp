// The interactive prompt (libedit, loaded at run time) and the output of velkaro2-cli.
#include "cli/line_input.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/state_folder.h"

namespace {

// The line editor is loaded only for the prompt: scripts that pipe lines through the CLI never
// map it (it costs about half a MiB of resident memory and start-up time).
struct LineEditor {
  void* Library = nullptr;
  char* (*Readline)(const char*) = nullptr;
  int (*AddHistory)(const char*) = nullptr;
  void (*UsingHistory)() = nullptr;
  void (*ClearHistory)() = nullptr;
  void (*StifleHistory)(int) = nullptr;
  int (*ReadHistory)(const char*) = nullptr;   // 0, or an errno value
  int (*WriteHistory)(const char*) = nullptr;  // 0, or an errno value
  int (**GetcFunction)(std::FILE*) = nullptr;  // the editor's rl_getc_function

  template <class Function>
  bool Find(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(Library, name));
    return function != nullptr;
  }

  LineEditor() {
    Library = dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
    if (Library == nullptr) return;
    const bool complete =
        Find(Readline, "readline") && Find(AddHistory, "add_history") &&
        Find(UsingHistory, "using_history") && Find(ClearHistory, "clear_history") &&
        Find(StifleHistory, "stifle_history") && Find(ReadHistory, "read_history") &&
        Find(WriteHistory, "write_history") && Find(GetcFunction, "rl_getc_function");
    if (!complete) Readline = nullptr;
  }
};

LineEditor& Editor() {
  static LineEditor editor;
  return editor;
}

// A history file of more bytes than this is none of ours (500 lines of at most 250
// characters, each byte of them written as at most four): it is neither read nor replaced.
constexpr off_t kHistoryFileBound = 4 << 20;

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

struct sigaction previousInterrupt;
sigset_t previousMask;
sigset_t waitingMask;  // the mask while waiting for a key: the previous one, SIGINT let in

// One key from the terminal, or EOF at its end or after Ctrl-C. SIGINT is blocked except
// while waiting here, so Ctrl-C always finds the program waiting for a key (however early it
// comes after the prompt) and always ends the wait.
int ReadKey(std::FILE*) {
  for (;;) {
    if (interrupted) return EOF;
    pollfd key{STDIN_FILENO, POLLIN, 0};
    if (ppoll(&key, 1, nullptr, &waitingMask) < 0) {
      if (errno == EINTR) continue;  // Ctrl-C (seen above), or a resize the editor handled
      return EOF;
    }
    unsigned char c;
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) return EOF;
  }
}

void Warn(const char* what, const std::string& path, const char* reason) {
  std::fprintf(stderr, "velkaro2-cli: %s %s: %s\n", what, path.c_str(), reason);
}

}  // namespace

InteractiveInput::InteractiveInput() {
  // While the line editor waits, it catches the signal first, puts the terminal back in order
  // and passes the signal on to this handler.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInterrupt);
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &previousMask);
  waitingMask = previousMask;
  sigdelset(&waitingMask, SIGINT);
  if (Editor().Readline == nullptr) return;
  *Editor().GetcFunction = ReadKey;
  Editor().UsingHistory();
  Editor().StifleHistory(kHistoryLines);
  LoadHistory();
}

InteractiveInput::~InteractiveInput() {
  if (Editor().Readline != nullptr) {
    SaveHistory();
    Editor().ClearHistory();
  }
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
  sigaction(SIGINT, &previousInterrupt, nullptr);
}

void InteractiveInput::LoadHistory() {
  const auto folder = StateFolderPath();
  if (!folder) return;
  const std::string path = *folder + "/" + kHistoryFileName;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT)
      HistoryPath = path;  // the first run: the file comes at the end
    else
      Warn("cannot read the prompt history", path, std::strerror(errno));
    return;
  }
  // A history that cannot be read whole is left as it is, never replaced by this run's lines.
  const char* problem = !S_ISREG(info.st_mode)             ? "not a regular file"
                        : info.st_size > kHistoryFileBound ? "larger than 4 MiB"
                                                           : nullptr;
  if (problem == nullptr) {
    if (const int error = Editor().ReadHistory(path.c_str()); error != 0)
      problem = std::strerror(error);
  }
  if (problem != nullptr) {
    Warn("cannot read the prompt history", path, problem);
    return;
  }
  HistoryPath = path;
}

void InteractiveInput::SaveHistory() {
  if (HistoryPath.empty() || !HistoryAdded) return;
  const std::string folder = HistoryPath.substr(0, HistoryPath.rfind('/'));
  if (!MakeStateFolder(folder)) {
    Warn("cannot create the folder", folder, std::strerror(errno));
    return;
  }
  // Only the user may read what was typed: the file is private from its creation on.
  const mode_t previousUmask = umask(077);
  const int error = Editor().WriteHistory(HistoryPath.c_str());
  umask(previousUmask);
  if (error != 0) Warn("cannot save the prompt history to", HistoryPath, std::strerror(error));
}

bool InteractiveInput::Read(InputLine& line) {
  LineEditor& editor = Editor();
  for (;;) {
    interrupted = 0;
    if (editor.Readline == nullptr) {  // no line editor installed: the terminal's own editing
      std::fputs("> ", stdout);
      std::fflush(stdout);
      LineGatherer gatherer;
      int c = ReadKey(stdin);
      const bool anything = c != EOF;
      for (; c != EOF && c != '\n'; c = ReadKey(stdin)) gatherer.Add(static_cast<char>(c));
      if (c == EOF && interrupted) {
        std::fputc('\n', stdout);  // the terminal has shown "^C" and dropped what was typed
        continue;
      }
      if (c == EOF && !anything) {
        std::fputc('\n', stdout);
        return false;
      }
      line = gatherer.Take();
      return true;
    }
    char* text = editor.Readline("> ");
    if (text == nullptr) {
      if (interrupted) {
        std::fputs("^C\n", stdout);
        std::fflush(stdout);
        continue;
      }
      std::fputc('\n', stdout);
      return false;
    }
    line = GatherLine(text);
    std::free(text);
    // Only lines the entry line can hold: they are the ones worth recalling, and they keep
    // the history file small.
    if (!line.Text.empty() && !line.TooLong) {
      editor.AddHistory(line.Text.c_str());
      HistoryAdded = true;
    }
    return true;
  }
}

void OutputSink::Line(std::string_view text, bool failure) {
  if (WriteError != 0) return;
  const bool red = Colour && failure;
  errno = 0;
  if (red) std::fputs("\033[31m", stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (red) std::fputs("\033[0m", stdout);
  if (std::fputc('\n', stdout) == EOF || std::ferror(stdout)) WriteError = errno != 0 ? errno : EIO;
}

bool OutputSink::Finish() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    if (WriteError == 0) WriteError = errno != 0 ? errno : EIO;
  }
  return WriteError == 0;
}

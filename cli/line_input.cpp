// The interactive prompt (libedit, loaded at run time) and the output of velkaro2-cli.
#include "cli/line_input.h"

#include <cerrno>
#include <cstdio>

#if VELKARO_PROMPT
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "cli/prompt_history.h"
#include "history/state_folder.h"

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
        Find(StifleHistory, "stifle_history") && Find(GetcFunction, "rl_getc_function");
    if (!complete) Readline = nullptr;
  }
};

LineEditor& Editor() {
  static LineEditor editor;
  return editor;
}

volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t ending = 0;  // SIGHUP or SIGTERM: the terminal or the session has gone

void OnInterrupt(int) { interrupted = 1; }
void OnEnding(int signal) { ending = signal; }

// The signals the prompt takes itself, and what each did before.
constexpr int kTakenSignals[] = {SIGINT, SIGHUP, SIGTERM};
struct sigaction previousActions[3];
sigset_t previousMask;
sigset_t waitingMask;  // the mask while waiting for a key: the previous one, those above let in

// Takes a SIGHUP or SIGTERM that is waiting while blocked, as if its handler had run.
void TakePendingEnding() {
  sigset_t endings;
  sigemptyset(&endings);
  sigaddset(&endings, SIGHUP);
  sigaddset(&endings, SIGTERM);
  const timespec now{};
  const int signal = sigtimedwait(&endings, nullptr, &now);
  if (signal > 0) ending = signal;
}

// One key from the terminal, or EOF at its end, after Ctrl-C or when the session ends. The
// signals are blocked except while waiting here, so each always finds the program waiting for
// a key (however early it comes after the prompt) and always ends the wait.
int ReadKey(std::FILE*) {
  for (;;) {
    if (interrupted || ending) return EOF;
    pollfd key{STDIN_FILENO, POLLIN, 0};
    if (ppoll(&key, 1, nullptr, &waitingMask) < 0) {
      if (errno == EINTR) continue;  // Ctrl-C (seen above), or a resize the editor handled
      return EOF;
    }
    unsigned char c;
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // A terminal that closes sends SIGHUP and ends the input at once: the signal, still
      // blocked here, says why the input ended.
      TakePendingEnding();
      return EOF;
    }
  }
}

void Warn(const std::string& warning) {
  if (!warning.empty()) std::fprintf(stderr, "velkaro2-cli: %s\n", warning.c_str());
}

}  // namespace

InteractiveInput::InteractiveInput() : History(StateFolderPath().value_or("")) {
  // While the line editor waits, it catches a signal first, puts the terminal back in order
  // and passes the signal on to these handlers.
  sigset_t taken;
  sigemptyset(&taken);
  for (std::size_t i = 0; i < std::size(kTakenSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = kTakenSignals[i] == SIGINT ? OnInterrupt : OnEnding;
    sigemptyset(&action.sa_mask);
    sigaction(kTakenSignals[i], &action, &previousActions[i]);
    sigaddset(&taken, kTakenSignals[i]);
  }
  sigprocmask(SIG_BLOCK, &taken, &previousMask);
  waitingMask = previousMask;
  for (const int signal : kTakenSignals) sigdelset(&waitingMask, signal);
  if (Editor().Readline == nullptr) return;
  *Editor().GetcFunction = ReadKey;
  Editor().UsingHistory();
  Editor().StifleHistory(static_cast<int>(PromptHistory::kLines));
  std::string warning;
  for (const std::string& line : History.Load(warning)) Editor().AddHistory(line.c_str());
  Warn(warning);
}

InteractiveInput::~InteractiveInput() {
  if (Editor().Readline != nullptr) {
    std::string warning;
    History.Finish(warning);
    Warn(warning);
    Editor().ClearHistory();
  }
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
  for (std::size_t i = 0; i < std::size(kTakenSignals); ++i)
    sigaction(kTakenSignals[i], &previousActions[i], nullptr);
}

int InteractiveInput::EndingSignal() const { return ending; }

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
      if (ending) return false;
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
    if (ending) {  // quietly: the terminal may be gone, and the history is on disk already
      std::free(text);
      return false;
    }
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
    // the history file small. Each is on disk before it is evaluated.
    if (!line.Text.empty() && !line.TooLong) {
      editor.AddHistory(line.Text.c_str());
      std::string warning;
      if (!History.Append(line.Text, warning) && !WarnedOnce) {
        Warn(warning);
        WarnedOnce = !warning.empty();
      }
    }
    return true;
  }
}

#endif  // VELKARO_PROMPT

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

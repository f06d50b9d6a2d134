// The signals reach the event loop through a pipe (the handler itself may only write a byte);
// the session manager's request and a lost display reach the same save.
#include "window/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

int signalPipe[2] = {-1, -1};

// The signal being answered, for the save's time limit.
volatile std::sig_atomic_t endingSignal = 0;

// A lost display ends the program from inside the toolkit with exit(1): the save runs from
// exit's handlers then.
std::function<void()>* saveAtExit = nullptr;

void OnEndingSignal(int ending) {
  const int saved = errno;
  const char byte = static_cast<char>(ending);
  (void)!::write(signalPipe[1], &byte, 1);
  errno = saved;
}

void SaveAtExit() {
  if (saveAtExit != nullptr) (*saveAtExit)();
}

// Whoever sent the signal sees the program end by it, as it would have without the save. Sent
// to the process rather than the thread: the time limit may strike on any thread.
[[noreturn]] void EndBySignal(int ending) {
  ::signal(ending, SIG_DFL);
  ::kill(::getpid(), ending);
  ::_exit(128 + ending);  // only if the signal could not be delivered
}

void OnSaveOverdue(int) {
  constexpr char kNote[] = "Velkaro2: Der Verlauf konnte nicht rechtzeitig gespeichert werden.\n";
  (void)!::write(STDERR_FILENO, kNote, sizeof kNote - 1);
  EndBySignal(endingSignal);
}

}  // namespace

SessionEnd::SessionEnd(std::function<void()> save, QObject* parent)
    : QObject(parent), Save(std::move(save)) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    Notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &SessionEnd::OnSignal);
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int ending : kEndingSignals) ::sigaction(ending, &action, nullptr);
  }
#if QT_CONFIG(sessionmanager)
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { Save(); });
#endif
  static bool registered = false;
  saveAtExit = &Save;
  if (!registered) registered = std::atexit(SaveAtExit) == 0;
}

SessionEnd::~SessionEnd() {
  saveAtExit = nullptr;
  for (const int ending : kEndingSignals) std::signal(ending, SIG_DFL);
}

// One save, then the end, whatever the save gave: no closing code runs, so nothing asks a
// question that no one at a logout can answer, and nothing saves twice. The save may be the one
// that hangs (a lock kept, a slow disk), so from here a second ending signal ends the program
// at once, and so does the time limit.
void SessionEnd::OnSignal() {
  char byte = 0;
  if (::read(signalPipe[0], &byte, 1) != 1) return;
  const int ending = static_cast<unsigned char>(byte);
  for (const int other : kEndingSignals) std::signal(other, SIG_DFL);
  endingSignal = ending;
  struct sigaction overdue {};
  overdue.sa_handler = OnSaveOverdue;
  sigemptyset(&overdue.sa_mask);
  ::sigaction(SIGALRM, &overdue, nullptr);
  ::alarm(static_cast<unsigned>(kSignalSaveLimit.count()));
  Save();
  EndBySignal(ending);
}

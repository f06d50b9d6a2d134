// The signals reach the event loop through a pipe (the handler itself may only write a byte);
// the session manager's request and a lost display reach the same save.
#include "window/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <csignal>
#include <cerrno>
#include <cstdlib>

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

int signalPipe[2] = {-1, -1};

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

void SessionEnd::OnSignal() {
  char byte = 0;
  while (::read(signalPipe[0], &byte, 1) == 1) {
    if (Received != 0) continue;  // a second signal while ending changes nothing
    Received = static_cast<unsigned char>(byte);
    Save();
    QCoreApplication::quit();
  }
}

void SessionEnd::EndAsSignalled(int ending) {
  if (ending == 0) return;
  std::signal(ending, SIG_DFL);
  ::raise(ending);
}

// How the program ends when the session ends it rather than the user: a logout's or a service
// manager's SIGTERM, a lost terminal's SIGHUP, Ctrl-C's SIGINT, the session manager's request,
// or a lost display. Each saves what the history holds back before the program goes.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>

class QSocketNotifier;

// How long an ending signal lets the save run before the program ends regardless: one wait
// for another process's lock on the history's folder, and a little for the write.
inline constexpr std::chrono::seconds kSignalSaveLimit{5};

class SessionEnd : public QObject {
  Q_OBJECT

 public:
  // save: saves without asking anything and says on standard error what failed. Call once the
  // application object exists.
  explicit SessionEnd(std::function<void()> save, QObject* parent = nullptr);
  ~SessionEnd() override;

 private:
  void OnSignal();

  std::function<void()> Save;
  QSocketNotifier* Notifier = nullptr;
};

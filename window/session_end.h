// How the program ends when the session ends it rather than the user: a logout's or a service
// manager's SIGTERM, a lost terminal's SIGHUP, Ctrl-C's SIGINT, the session manager's request,
// or a lost display. Each saves what the history holds back before the program goes.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class SessionEnd : public QObject {
  Q_OBJECT

 public:
  // save: saves without asking anything and says on standard error what failed. Call once the
  // application object exists.
  explicit SessionEnd(std::function<void()> save, QObject* parent = nullptr);
  ~SessionEnd() override;

  // The signal that ended the event loop, or 0. Once the window is gone, main ends with it
  // (EndAsSignalled) so that whoever sent it sees the program end by it, as it would have
  // without the save.
  int Signal() const { return Received; }
  static void EndAsSignalled(int ending);

 private:
  void OnSignal();

  std::function<void()> Save;
  QSocketNotifier* Notifier = nullptr;
  int Received = 0;
};

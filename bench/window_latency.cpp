// The window's latency: start-up to the first painted window (timed from outside, against
// window_latency_minimal), and Enter to the result line repainted with the result, through the
// real key handler.
//   window_latency --first-paint          the calculator window, quitting at its first paint
//   window_latency --enter [N]            median Enter-to-repaint time over N presses
//   window_latency --enter-largest [N]    the same with the largest history a file may bring,
//                                         every item and entry as long as the entry line allows
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "history/history.h"
#include "engine/evaluate.h"
#include "window/main_window.h"

namespace {

// Quits the application at the watched window's first paint.
class QuitAtFirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) QMetaObject::invokeMethod(qApp, &QApplication::quit,
                                                                  Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
  }
};

// Sees the watched widget's paint event go by.
class PaintWatch : public QObject {
 public:
  bool Painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted = true;
    return QObject::eventFilter(watched, event);
  }
};

// A sum of the entry line's full length (250 characters) that starts with n: items and
// entries alike up to their end, so that the history's duplicate test compares them whole.
QString FullLengthEntry(int n) {
  QString text = QString::number(n);
  while (text.size() < 250) text += text.size() + 2 <= 250 ? "+0" : "0";
  return text;
}

int FirstPaint(QWidget& window) {
  QuitAtFirstPaint quit;
  window.installEventFilter(&quit);
  window.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  SetUpFloatingPointUnit();
  const NumberSettings settings = UserNumberSettings();
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const std::string historyPath = (dir.path() + "/Velkaro2.SAV").toStdString();
  const char* mode = argc > 1 ? argv[1] : "--enter";

  const bool largest = std::strcmp(mode, "--enter-largest") == 0;
  if (largest) {
    QFile file(QString::fromStdString(historyPath));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    for (int i = 0; i < static_cast<int>(kHistoryItemLimit); ++i)
      file.write((FullLengthEntry(100000 + i) + "\r\n").toLatin1());
  }
  MainWindow form(settings, HistoryPlace{historyPath});
  if (std::strcmp(mode, "--first-paint") == 0) return FirstPaint(form);

  // The controls as a user's tool finds them: by object name.
  auto* entryLine = form.findChild<QComboBox*>("ComboBox1");
  auto* resultLine = form.findChild<QLineEdit*>("Edit1");
  if (entryLine == nullptr || resultLine == nullptr) return 1;
  const int presses = argc > 2 ? std::atoi(argv[2]) : 2000;
  if (largest && entryLine->count() != static_cast<int>(kHistoryItemLimit)) return 1;
  form.show();
  form.activateWindow();
  QApplication::processEvents();
  QLineEdit* entry = entryLine->lineEdit();
  std::vector<qint64> ns;
  QElapsedTimer timer;
  // Wakes the wait below if a press ever brings no repaint, which then counts as a failure.
  QTimer guard;
  guard.setInterval(2000);
  bool gaveUp = false;
  QObject::connect(&guard, &QTimer::timeout, [&gaveUp] { gaveUp = true; });
  for (int i = 0; i < presses; ++i) {
    // Every press gives a result other than the last, so the result line must repaint.
    entry->setText(largest ? FullLengthEntry(i) : QString("SQRT(%1)*PI+%2").arg(i).arg(i % 7));
    QApplication::processEvents();  // the entry line's own repaint is not part of the Enter
    PaintWatch watch;
    resultLine->installEventFilter(&watch);
    guard.start();
    timer.start();
    QTest::keyClick(entryLine, Qt::Key_Return);
    // The pass of the event loop that delivers the paint also draws and flushes the window.
    while (!watch.Painted && !gaveUp) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ns.push_back(timer.nsecsElapsed());
    guard.stop();
    resultLine->removeEventFilter(&watch);
    if (!watch.Painted) {
      std::fprintf(stderr, "press %d: the result line did not repaint\n", i);
      return 1;
    }
  }
  std::sort(ns.begin(), ns.end());
  std::printf("enter_to_result_median_ns %lld\n", static_cast<long long>(ns[ns.size() / 2]));
  std::printf("enter_to_result_p95_ns %lld\n", static_cast<long long>(ns[ns.size() * 95 / 100]));
  std::printf("result %s\n", resultLine->text().toUtf8().constData());
  return 0;
}

// The window's latency: start-up to the first painted window (this program against a minimal
// Qt window, both quitting at their first paint, timed from outside), and Enter to the result
// shown, through the real key handler.
//   window_latency --first-paint          the calculator window
//   window_latency --first-paint-minimal  a plain Qt window with one line edit
//   window_latency --enter [N]            median Enter-to-result time over N presses
//   window_latency --enter-largest [N]    the same with the largest history a file may bring,
//                                         every item and entry as long as the entry line allows
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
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

  if (std::strcmp(mode, "--first-paint-minimal") == 0) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit("Enter an expression"));
    layout->addWidget(new QLineEdit("result"));
    window.resize(292, 84);
    return FirstPaint(window);
  }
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
  for (int i = 0; i < presses; ++i) {
    entry->setText(largest ? FullLengthEntry(i) : QString("SQRT(%1)*PI+%2").arg(i).arg(i % 7));
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(entryLine, Qt::Key_Return);
    ns.push_back(timer.nsecsElapsed());
  }
  std::sort(ns.begin(), ns.end());
  std::printf("enter_to_result_median_ns %lld\n", static_cast<long long>(ns[ns.size() / 2]));
  std::printf("enter_to_result_p95_ns %lld\n", static_cast<long long>(ns[ns.size() * 95 / 100]));
  std::printf("result %s\n", resultLine->text().toUtf8().constData());
  return 0;
}

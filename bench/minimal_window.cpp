// The yardstick for the calculator window's start-up: a plain Qt window with two line edits,
// quitting at its first paint, built from Qt alone so that nothing of the calculator's is in it.
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class QuitAtFirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLineEdit("Enter an expression"));
  layout->addWidget(new QLineEdit("result"));
  window.resize(292, 84);
  QuitAtFirstPaint quit;
  window.installEventFilter(&quit);
  window.show();
  return QApplication::exec();
}

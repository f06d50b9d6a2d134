// The window's layout at the scales desktops use: at scale s every control, every radio circle
// and the window itself measure, in device pixels, what they measure at scale 1 times s. Each
// scale needs its own process (Qt reads the scale at start-up), so the test runs itself once per
// scale with --dump and compares what the runs report.
#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>

#include "window/main_window.h"
#include "window/widget_look.h"

namespace {

// Every widget of the window by object name (items of a selector by their text), and each
// radio circle, as device-pixel rectangles relative to the window's client area.
QMap<QString, QRectF> DeviceLayout(MainWindow& window) {
  QMap<QString, QRectF> layout;
  const qreal ratio = window.devicePixelRatioF();
  auto device = [ratio](const QRect& r) {
    return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
  };
  layout["client"] = device(QRect(QPoint(0, 0), window.size()));
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    QString name = widget->objectName();
    if (auto* item = qobject_cast<QRadioButton*>(widget)) {
      name = item->parentWidget()->objectName() + "/" + item->text();
      QStyleOptionButton option;
      option.initFrom(item);
      const QRect circle =
          item->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, item);
      layout[name + "/circle"] =
          device(QRect(item->mapTo(&window, circle.topLeft()), circle.size()));
    }
    if (name.isEmpty()) continue;
    layout[name] = device(QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()));
  }
  return layout;
}

int Dump() {
  QTemporaryDir folder;
  MainWindow window(NumberSettings{}, HistoryPlace{folder.filePath("Velkaro2.SAV").toStdString()});
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  window.resize(944, window.height());
  QCoreApplication::processEvents();
  const QMap<QString, QRectF> layout = DeviceLayout(window);
  for (auto it = layout.begin(); it != layout.end(); ++it) {
    std::printf("%s %g %g %g %g\n", qPrintable(it.key()), it->x(), it->y(), it->width(),
                it->height());
  }
  return 0;
}

// What a run of this program with --dump at the scale reports.
QMap<QString, QRectF> LayoutAtScale(const QString& scale) {
  QProcess run;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("QT_SCALE_FACTOR", scale);
  run.setProcessEnvironment(environment);
  run.start(QCoreApplication::applicationFilePath(), {"--dump"});
  QMap<QString, QRectF> layout;
  if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit ||
      run.exitCode() != 0)
    return layout;
  for (const QByteArray& line : run.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 5) continue;
    layout[QString::fromUtf8(fields[0])] = QRectF(fields[1].toDouble(), fields[2].toDouble(),
                                                  fields[3].toDouble(), fields[4].toDouble());
  }
  return layout;
}

}  // namespace

class LayoutScaleTest : public QObject {
  Q_OBJECT

 private:
  QMap<QString, QRectF> AtScaleOne;

 private slots:
  void initTestCase() {
    AtScaleOne = LayoutAtScale("1");
    QVERIFY(AtScaleOne.contains("client"));
    QVERIFY(AtScaleOne.contains("ResultDisplay/cu/circle"));
  }

  // The frame a window manager draws does not grow with the program's own scale: taken off
  // the outer size as it is, it left a band below the result line that grew with the scale.
  void FrameAtScaleOneTakesTheScaleBack_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("atScaleOne");
    QTest::newRow("scale 1") << QSize(4, 23) << 1.0 << QSize(4, 23);
    QTest::newRow("scale 1.25") << QSize(3, 18) << 1.25 << QSize(4, 23);  // 3.2, 18.4 shown
    QTest::newRow("scale 1.5") << QSize(3, 15) << 1.5 << QSize(5, 23);    // 2.67, 15.33 shown
    QTest::newRow("scale 2") << QSize(2, 12) << 2.0 << QSize(4, 24);      // 2, 11.5 shown
    QTest::newRow("no frame") << QSize(0, 0) << 2.0 << QSize(0, 0);
  }
  void FrameAtScaleOneTakesTheScaleBack() {
    QFETCH(QSize, frame);
    QFETCH(double, scale);
    QFETCH(QSize, atScaleOne);
    QCOMPARE(FrameAtScaleOne(frame, scale), atScaleOne);
  }

  // Every control, every radio circle and the client area: at scale s, the scale-1 layout
  // times s, within one of the program's own pixels (s device pixels): the platform reports
  // the frame in whole pixels of the program, which at 1.5 are rounded from a third.
  void LayoutScalesWhole_data() {
    QTest::addColumn<QString>("scale");
    for (const char* scale : {"1.25", "1.5", "2"}) QTest::newRow(scale) << QString(scale);
  }
  void LayoutScalesWhole() {
    QFETCH(QString, scale);
    const double s = scale.toDouble();
    const QMap<QString, QRectF> layout = LayoutAtScale(scale);
    QCOMPARE(QStringList(layout.keys()), QStringList(AtScaleOne.keys()));
    for (auto it = AtScaleOne.begin(); it != AtScaleOne.end(); ++it) {
      const QRectF wanted(it->x() * s, it->y() * s, it->width() * s, it->height() * s);
      const QRectF found = layout[it.key()];
      const bool close = std::abs(found.x() - wanted.x()) <= s &&
                         std::abs(found.y() - wanted.y()) <= s &&
                         std::abs(found.width() - wanted.width()) <= s &&
                         std::abs(found.height() - wanted.height()) <= s;
      QVERIFY2(close, qPrintable(QString("%1: %2,%3 %4x%5 where scale 1 times %6 is %7,%8 %9x%10")
                                     .arg(it.key())
                                     .arg(found.x()).arg(found.y())
                                     .arg(found.width()).arg(found.height())
                                     .arg(scale)
                                     .arg(wanted.x()).arg(wanted.y())
                                     .arg(wanted.width()).arg(wanted.height())));
    }
  }
};

int main(int argc, char* argv[]) {
  if (argc > 1 && QByteArray(argv[1]) == "--dump") {
    QApplication app(argc, argv);
    return Dump();
  }
  QCoreApplication app(argc, argv);
  LayoutScaleTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "layout_scale_test.moc"

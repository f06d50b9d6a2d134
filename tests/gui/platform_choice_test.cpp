// The platform asked for at start-up, for each environment a desktop gives, and which
// platforms leave keeping the window on top to the desktop.
#include <QTest>

#include "window/platform_choice.h"

// Checks two platform decisions against tables of plain values, so the process's own environment
// plays no part. Qt Test pairs each slot with the one of the same name ending in _data, and runs
// it once per row. The rows fill the columns by position, and QFETCH reads them back by name and
// exact type.
class PlatformChoiceTest : public QObject {
  Q_OBJECT

 private slots:
  void ChoosePlatform_data() {
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QString>("platform");
    // Rows: QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY; an empty value is as good as unset.
    QTest::newRow("X11 session") << QByteArray() << QByteArray(":0") << QByteArray() << "xcb";
    // Qt tries a semicolon-separated list from left to right, so the order is part of the expected
    // result.
    QTest::newRow("Wayland session with XWayland")
        << QByteArray() << QByteArray(":0") << QByteArray("wayland-0") << "xcb;wayland";
    QTest::newRow("Wayland only") << QByteArray() << QByteArray() << QByteArray("wayland-0")
                                  << "wayland";
    QTest::newRow("empty DISPLAY") << QByteArray() << QByteArray("") << QByteArray("wayland-0")
                                   << "wayland";
    QTest::newRow("user's choice stands")
        << QByteArray("wayland") << QByteArray(":0") << QByteArray("wayland-0") << "";
    QTest::newRow("empty choice is none")
        << QByteArray("") << QByteArray(":0") << QByteArray() << "xcb";
    QTest::newRow("no display at all") << QByteArray() << QByteArray() << QByteArray() << "";
  }
  void ChoosePlatform() {
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QString, platform);
    // Keeps unset apart from empty: QByteArray() is null and becomes nullptr, while QByteArray("")
    // becomes a pointer to an empty string. Calling constData() alone would turn both into empty
    // strings.
    auto value = [](const QByteArray& text) { return text.isNull() ? nullptr : text.constData(); };
    // The leading :: is needed because the slot of the same name hides the free function here.
    const std::string asked = ::ChoosePlatform(value(chosen), value(display), value(wayland));
    QCOMPARE(QString::fromStdString(asked), platform);
  }

  void KeepingOnTop_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("upToTheDesktop");
    QTest::newRow("wayland") << "wayland" << true;
    QTest::newRow("wayland-egl") << "wayland-egl" << true;
    QTest::newRow("xcb") << "xcb" << false;
    QTest::newRow("offscreen") << "offscreen" << false;
  }
  void KeepingOnTop() {
    QFETCH(QString, platform);
    QFETCH(bool, upToTheDesktop);
    QCOMPARE(KeepingOnTopIsUpToTheDesktop(platform), upToTheDesktop);
  }
};

// No application object is created, so the test runs without a display.
QTEST_APPLESS_MAIN(PlatformChoiceTest)
#include "platform_choice_test.moc"

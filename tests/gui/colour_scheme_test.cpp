// The colours that carry meaning (result, error, stale result, the maker's address, the help
// text) read from each widget's own palette under the light scheme and under dark schemes,
// set before the window opens and changed while it runs.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "display/text_colour.h"
#include "window/help_window.h"
#include "window/main_window.h"

namespace {

Rgb ToRgb(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}

// A scheme as the desktop hands it over: window and base backgrounds with their text colours.
QPalette Scheme(const QColor& window, const QColor& base, const QColor& text) {
  QPalette palette(text, window);  // button text and window text, button and window
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, base);
    palette.setColor(group, QPalette::AlternateBase, window);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::WindowText, text);
  }
  return palette;
}

// What the widget's text is drawn in, and against what, for the colour group: a label on the
// window behind it, a line edit or memo on its base.
QColor Foreground(const QWidget* w, QPalette::ColorGroup group) {
  return w->palette().color(group, qobject_cast<const QLabel*>(w) ? QPalette::WindowText
                                                                   : QPalette::Text);
}
QColor Background(const QWidget* w, QPalette::ColorGroup group) {
  return w->palette().color(group, qobject_cast<const QLabel*>(w) ? QPalette::Window
                                                                   : QPalette::Base);
}

constexpr QPalette::ColorGroup kShownGroups[] = {QPalette::Active, QPalette::Inactive};

// As the desktop does when its scheme changes: Qt posts the change to every widget.
void ChangeScheme(const QPalette& palette) {
  QApplication::setPalette(palette);
  QCoreApplication::processEvents();
}

}  // namespace

class ColourSchemeTest : public QObject {
  Q_OBJECT

 private:
  // One role as the user sees it: what is on screen, in which widget, and its light colour.
  struct Role {
    const char* Name;
    QWidget* Widget;
    QColor Classic;
  };

  // Brings every role onto the screen at once: a result turned stale, an error in a second
  // window, the labels, the help text. Returns them with their classic colours.
  QList<Role> ShowEveryRole() {
    Windows.clear();
    for (int i = 0; i < 3; ++i) {
      Windows.push_back(std::make_unique<MainWindow>(
          NumberSettings{},
          HistoryPlace{Folder.filePath(QString("Velkaro2-%1.SAV").arg(i)).toStdString()}));
      Windows.back()->resize(944, Windows.back()->height());
      Windows.back()->show();
    }
    EnterIn(*Windows[0], "1+2");
    EnterIn(*Windows[1], "(1");
    EnterIn(*Windows[2], "1+2");
    Windows[2]->findChild<QComboBox*>("ComboBox1")->lineEdit()->insert("*");  // now stale
    Windows[0]->activateWindow();
    QTest::keyClick(Windows[0]->findChild<QComboBox*>("ComboBox1"), Qt::Key_F1);
    QPlainTextEdit* memo = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == "Form2") memo = top->findChild<QPlainTextEdit*>("Memo1");
    }
    return {
        {"result", Windows[0]->findChild<QLineEdit*>("Edit1"), Qt::black},
        {"error", Windows[1]->findChild<QLineEdit*>("Edit1"), Qt::red},
        {"stale result", Windows[2]->findChild<QLineEdit*>("Edit1"), QColor(0x80, 0x80, 0x80)},
        {"address", Windows[0]->findChild<QLabel*>("Label1"), QColor(0x80, 0x80, 0x00)},
        {"telephone", Windows[0]->findChild<QLabel*>("Label2"), QColor(0x80, 0x80, 0x00)},
        {"help text", memo, QColor(0x80, 0x00, 0x00)},
    };
  }

  static void EnterIn(MainWindow& window, const QString& text) {
    QLineEdit* line = window.findChild<QComboBox*>("ComboBox1")->lineEdit();
    line->setText(text);
    QTest::keyClick(line, Qt::Key_Return);
  }

  static void VerifyReadable(const QList<Role>& roles, const char* scheme) {
    for (const Role& role : roles) {
      QVERIFY2(role.Widget != nullptr, role.Name);
      for (QPalette::ColorGroup group : kShownGroups) {
        const double ratio = ContrastRatio(ToRgb(Foreground(role.Widget, group)),
                                           ToRgb(Background(role.Widget, group)));
        QVERIFY2(ratio >= 4.5, qPrintable(QString("%1 under %2: %3 on %4 is %5:1")
                                              .arg(role.Name, scheme)
                                              .arg(Foreground(role.Widget, group).name(),
                                                   Background(role.Widget, group).name())
                                              .arg(ratio, 0, 'f', 2)));
      }
    }
  }

  static void VerifyClassic(const QList<Role>& roles) {
    for (const Role& role : roles) {
      QVERIFY2(role.Widget != nullptr, role.Name);
      for (QPalette::ColorGroup group : kShownGroups) {
        QVERIFY2(Foreground(role.Widget, group) == role.Classic,
                 qPrintable(QString("%1: %2").arg(role.Name, Foreground(role.Widget, group).name())));
      }
    }
  }

  QTemporaryDir Folder;
  QPalette Light;
  std::vector<std::unique_ptr<MainWindow>> Windows;

 private slots:
  void initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(Folder.isValid());
    Light = QApplication::palette();
    QVERIFY(IsLightBackground(ToRgb(Light.color(QPalette::Base))));
    QVERIFY(IsLightBackground(ToRgb(Light.color(QPalette::Window))));
  }
  void cleanup() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == "Form2") top->close();
    }
    Windows.clear();
    ChangeScheme(Light);
  }

  void LightSchemeKeepsTheClassicColours() {
    const QList<Role> roles = ShowEveryRole();
    VerifyClassic(roles);
  }

  void DarkSchemesReadAndFollowChanges_data() {
    QTest::addColumn<QPalette>("dark");
    // The "darker" scheme of Qt's own colour-scheme tool, and GTK's Adwaita in its dark variant.
    QTest::newRow("darker") << Scheme(QColor(0x22, 0x20, 0x20), QColor(0x3d, 0x3d, 0x3d), Qt::white);
    QTest::newRow("adwaita dark")
        << Scheme(QColor(0x35, 0x35, 0x35), QColor(0x2d, 0x2d, 0x2d), QColor(0xee, 0xee, 0xec));
  }
  void DarkSchemesReadAndFollowChanges() {
    QFETCH(QPalette, dark);
    const char* scheme = QTest::currentDataTag();
    // Dark from the start.
    ChangeScheme(dark);
    QList<Role> roles = ShowEveryRole();
    VerifyReadable(roles, scheme);
    // Light again while running: the classic colours come back exactly.
    ChangeScheme(Light);
    VerifyClassic(roles);
    // Dark while running, and a new result under it.
    ChangeScheme(dark);
    VerifyReadable(roles, scheme);
    EnterIn(*Windows[2], "(2");
    roles[2] = {"new error", Windows[2]->findChild<QLineEdit*>("Edit1"), Qt::red};
    VerifyReadable(roles, scheme);
  }
};

QTEST_MAIN(ColourSchemeTest)
#include "colour_scheme_test.moc"

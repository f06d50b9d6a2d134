// The help window and its text: one window at a time, a fresh one after each close, the memo's
// look and wrapping, and the text line by line.
#include <QApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <memory>

#include "display/help_text.h"
#include "window/help_window.h"
#include "window/main_window.h"

namespace {

QList<QWidget*> HelpWindows() {
  QList<QWidget*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "Form2" && widget->isVisible()) windows << widget;
  }
  return windows;
}

// The number of screen lines the memo's text takes at its present width. The memo lays out
// only what it shows, so every block is laid out first.
int ShownLines(const QPlainTextEdit* memo) {
  const auto* layout = qobject_cast<QPlainTextDocumentLayout*>(memo->document()->documentLayout());
  int lines = 0;
  for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
    layout->ensureBlockLayout(block);
    lines += block.layout()->lineCount();
  }
  return lines;
}

}  // namespace

class HelpWindowTest : public QObject {
  Q_OBJECT

 private:
  // The main window, shown and active, with F1 as the user's way to ask for help.
  std::unique_ptr<MainWindow> OpenMain() {
    auto window = std::make_unique<MainWindow>(
        NumberSettings{}, HistoryPlace{TestFolder.filePath("Velkaro2.SAV").toStdString()});
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
    return window;
  }
  static QWidget* PressF1(MainWindow& window) {
    window.activateWindow();
    QTest::keyClick(window.findChild<QWidget*>("ComboBox1"), Qt::Key_F1);
    const QList<QWidget*> open = HelpWindows();
    return open.size() == 1 ? open.first() : nullptr;
  }

  // Where a new help window opens: its fixed place and size, fitted to the main window's screen.
  static QRect InitialPlace(const QWidget& main) {
    return FitWithin(QRect(110, 161, 447, 299), main.screen()->availableGeometry());
  }

  QTemporaryDir TestFolder;

 private slots:
  void initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(TestFolder.isValid());
  }

  void TextLines() {
    QCOMPARE(kHelpLines.size(), std::size_t{88});
    QCOMPARE(kHelpLines[0], std::string_view("VELKARO 2      Upd.: Jan-30 1999  Apr-10-2005"));
    QCOMPARE(kHelpLines[81], std::string_view("----------------------"));
    // The seconds-of-arc sign closes line 17 and stands before the parenthesis of line 30.
    QCOMPARE(kHelpLines[16], std::string_view("real    imag ...-> RECT    eg.  120 real 35°12'45\""));
    QCOMPARE(kHelpLines[29], std::string_view("cos       acos       cos(122°15'45\")"));
    QCOMPARE(kHelpLines[2], std::string_view("Extraordinarily simple calculator utility running on "));
    const std::string text = HelpText();
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), std::ptrdiff_t{87});
    // The contact lines name only example places and fictional numbers.
    const QRegularExpression web("(https?://|www\\.)([^ /]+)");
    const QRegularExpression phone("\\d{3}-\\d{4}");
    for (std::size_t i = 82; i < kHelpLines.size(); ++i) {
      const QString line = QString::fromUtf8(kHelpLines[i].data(), qsizetype(kHelpLines[i].size()));
      for (const auto& match : web.globalMatch(line)) {
        QVERIFY2(match.captured(2).endsWith(".example"), qPrintable(line));
      }
      for (const auto& match : phone.globalMatch(line)) {
        QVERIFY2(match.captured().startsWith("555-01"), qPrintable(line));
      }
    }
  }

  void WindowShowsTheText() {
    auto main = OpenMain();
    QVERIFY(main);
    QWidget* help = PressF1(*main);
    QVERIFY(help);
    QCOMPARE(help->windowTitle(), QString("Velkaro Help"));
    QVERIFY(help->windowFlags().testFlag(Qt::Tool));
    auto* memo = help->findChild<QPlainTextEdit*>("Memo1");
    QVERIFY(memo);
    QCOMPARE(memo->toPlainText(), QString::fromStdString(HelpText()));
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->geometry(), help->rect());
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->palette().color(QPalette::Active, QPalette::Text), QColor(0x80, 0, 0));
    QCOMPARE(memo->palette().color(QPalette::Inactive, QPalette::Text), QColor(0x80, 0, 0));
    const QFontInfo font(memo->font());
    QVERIFY2(font.fixedPitch(), qPrintable(font.family()));
    QCOMPARE(font.pixelSize(), 13);

    // Typing changes nothing.
    memo->setFocus();
    QTest::keyClicks(memo, "xyz");
    QTest::keyClick(memo, Qt::Key_Delete);
    QCOMPARE(memo->toPlainText(), QString::fromStdString(HelpText()));
  }

  // Narrowing rewraps the long lines at the memo's edge; the text itself stays.
  void NarrowingRewraps() {
    auto main = OpenMain();
    QVERIFY(main);
    QWidget* help = PressF1(*main);
    QVERIFY(help);
    auto* memo = help->findChild<QPlainTextEdit*>("Memo1");
    const int wide = ShownLines(memo);
    QVERIFY(wide >= 88);
    help->resize(200, help->height());
    QTRY_VERIFY(ShownLines(memo) > wide);
    QCOMPARE(memo->toPlainText(), QString::fromStdString(HelpText()));
    QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
  }

  // F1 twice gives one window; a closed one goes for good, and the next request opens a new
  // one at the initial place and size, scrolled to the top.
  void OneAtATimeAndFreshAfterClose() {
    auto main = OpenMain();
    QVERIFY(main);
    QPointer<QWidget> first = PressF1(*main);
    QVERIFY(first);
    QTRY_COMPARE(first->frameGeometry(), InitialPlace(*main));
    QCOMPARE(PressF1(*main), first.data());

    auto* memo = first->findChild<QPlainTextEdit*>("Memo1");
    QCOMPARE(memo->verticalScrollBar()->value(), 0);
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    QVERIFY(memo->verticalScrollBar()->value() > 0);
    first->move(300, 250);
    first->resize(250, 150);
    QVERIFY(first->close());
    QTRY_VERIFY(first.isNull());  // deleted, never shown again
    QVERIFY(HelpWindows().isEmpty());

    QWidget* second = PressF1(*main);
    QVERIFY(second);
    QTRY_COMPARE(second->frameGeometry(), InitialPlace(*main));
    QCOMPARE(second->findChild<QPlainTextEdit*>("Memo1")->verticalScrollBar()->value(), 0);
  }

  // F1 while a help window is still there: one minimised or behind the main window comes back
  // as it was; one just closed, which Qt deletes only on a later turn of the event loop, never
  // comes back for that moment: a fresh one opens and stays.
  void F1Again_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("same");
    QTest::newRow("behind the main window") << "behind" << true;
    QTest::newRow("minimised") << "minimised" << true;
    QTest::newRow("just closed") << "closed" << false;
  }
  void F1Again() {
    QFETCH(QString, before);
    QFETCH(bool, same);
    auto main = OpenMain();
    QVERIFY(main);
    QPointer<QWidget> first = PressF1(*main);
    QVERIFY(first);
    if (before == "minimised") first->showMinimized();
    if (before == "closed") QVERIFY(first->close());
    QPointer<QWidget> next = PressF1(*main);  // brings the main window forward first
    QVERIFY(next);
    QCOMPARE(next == first, same);
    QVERIFY(!next->isMinimized());
    if (!same) QTRY_VERIFY(first.isNull());
    QVERIFY(!next.isNull());
    QCOMPARE(HelpWindows(), QList<QWidget*>{next.data()});
  }

  // Esc and Ctrl+W close the help window as in any viewer, wherever its text stands, and the
  // next request opens a fresh one; other keys leave it open.
  void KeysClose_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape) << true;
    QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W) << true;
    QTest::newRow("W") << QKeySequence(Qt::Key_W) << false;
    QTest::newRow("Ctrl+Q") << QKeySequence(Qt::CTRL | Qt::Key_Q) << false;
  }
  void KeysClose() {
    QFETCH(QKeySequence, key);
    QFETCH(bool, closes);
    auto main = OpenMain();
    QVERIFY(main);
    QPointer<QWidget> help = PressF1(*main);
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowActive(help));
    auto* memo = help->findChild<QPlainTextEdit*>("Memo1");
    QTRY_COMPARE(QApplication::focusWidget(), memo);
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum() / 2);
    QTest::keySequence(memo, key);
    if (!closes) {
      QVERIFY(!help.isNull() && help->isVisible());
      return;
    }
    QTRY_VERIFY(help.isNull());
    QVERIFY(HelpWindows().isEmpty());
    QWidget* next = PressF1(*main);
    QVERIFY(next != nullptr);
    QCOMPARE(next->findChild<QPlainTextEdit*>("Memo1")->verticalScrollBar()->value(), 0);
  }

  // Ctrl+Home and Ctrl+End go to the top and the end of the text, wherever it stands.
  void CtrlHomeAndCtrlEnd_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("middle, Ctrl+End") << "middle" << Qt::Key_End << "end";
    QTest::newRow("middle, Ctrl+Home") << "middle" << Qt::Key_Home << "top";
    QTest::newRow("top, Ctrl+End") << "top" << Qt::Key_End << "end";
    QTest::newRow("end, Ctrl+Home") << "end" << Qt::Key_Home << "top";
  }
  void CtrlHomeAndCtrlEnd() {
    QFETCH(QString, from);
    QFETCH(Qt::Key, key);
    QFETCH(QString, to);
    auto main = OpenMain();
    QVERIFY(main);
    QWidget* help = PressF1(*main);
    QVERIFY(help);
    auto* memo = help->findChild<QPlainTextEdit*>("Memo1");
    QScrollBar* bar = memo->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const auto place = [&](const QString& where) {
      return where == "top" ? bar->minimum() : where == "end" ? bar->maximum() : bar->maximum() / 2;
    };
    bar->setValue(place(from));
    memo->setFocus();
    QTest::keyClick(memo, key, Qt::ControlModifier);
    QCOMPARE(bar->value(), place(to));
    QCOMPARE(memo->toPlainText(), QString::fromStdString(HelpText()));
  }

  // The help window's initial place and size where they fit the screen's available area;
  // moved up or left and shrunk to the area where they do not.
  void FitWithinTheArea_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("fitted");
    const QRect help(110, 161, 447, 299);
    // clang-format off
    //                                        area                         fitted
    QTest::newRow("fits")                << QRect(0, 0, 1280, 800)    << help;
    QTest::newRow("fits exactly")        << help                      << help;
    QTest::newRow("one pixel too low")   << QRect(0, 0, 640, 459)     << QRect(110, 160, 447, 299);
    QTest::newRow("scale 2 on 1280x800") << QRect(0, 0, 640, 400)     << QRect(110, 101, 447, 299);
    QTest::newRow("too tall")            << QRect(0, 0, 640, 280)     << QRect(110, 0, 447, 280);
    QTest::newRow("too wide")            << QRect(0, 0, 400, 300)     << QRect(0, 1, 400, 299);
    QTest::newRow("too wide and tall")   << QRect(0, 0, 400, 250)     << QRect(0, 0, 400, 250);
    QTest::newRow("too far right")       << QRect(0, 0, 500, 600)     << QRect(53, 161, 447, 299);
    QTest::newRow("panel at the top")    << QRect(0, 200, 800, 400)   << QRect(110, 200, 447, 299);
    QTest::newRow("second screen")       << QRect(1280, 0, 1024, 768) << QRect(1280, 161, 447, 299);
    // clang-format on
  }
  void FitWithinTheArea() {
    QFETCH(QRect, area);
    QFETCH(QRect, fitted);
    QCOMPARE(FitWithin(QRect(110, 161, 447, 299), area), fitted);
  }

  // The window opens at its fixed place and size where the screen has room for them (at
  // scale 1 on the offscreen platform's 800 by 800 screen), else fitted within the screen (at
  // scale 2, a screen of 400 by 400).
  void OpensWithinTheScreen() {
    auto main = OpenMain();
    QVERIFY(main);
    QWidget* help = PressF1(*main);
    QVERIFY(help);
    const QRect area = main->screen()->availableGeometry();
    QTRY_COMPARE(help->frameGeometry(), InitialPlace(*main));
    QVERIFY(area.contains(help->frameGeometry()));
    if (area.contains(QRect(110, 161, 447, 299))) {
      QCOMPARE(help->frameGeometry(), QRect(110, 161, 447, 299));
    }
  }

  // The help window belongs to the main window and goes with it.
  void EndsWithTheMainWindow() {
    auto main = OpenMain();
    QVERIFY(main);
    QPointer<QWidget> help = PressF1(*main);
    QVERIFY(help);
    main.reset();
    QVERIFY(help.isNull());
  }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"

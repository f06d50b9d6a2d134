// Pasting into the entry line: a result copied from the result line in the number or currency
// layout pastes back as its plain number by the keys and by the context menu; other texts and
// everything typed go in as they are.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "window/main_window.h"

class EntryPasteTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> Open() {
    const NumberSettings settings{".", ",", "$", 0, 1};  // $1 and -$1
    auto window = std::make_unique<MainWindow>(
        settings, HistoryPlace{Folder.filePath("Velkaro2.SAV").toStdString()});
    window->resize(944, window->height());
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
    return window;
  }

  static QComboBox* Entry(MainWindow& window) { return window.findChild<QComboBox*>("ComboBox1"); }
  static QLineEdit* Result(MainWindow& window) { return window.findChild<QLineEdit*>("Edit1"); }

  // Chooses the display layout and Enters the expression, so the result line is written in it.
  static void EnterIn(MainWindow& window, const QString& layout, const QString& expression) {
    for (QRadioButton* item :
         window.findChild<QGroupBox*>("ResultDisplay")->findChildren<QRadioButton*>()) {
      if (item->text() == layout) item->click();
    }
    window.findChild<QLineEdit*>("ResultDigits")->setText("2");
    Entry(window)->lineEdit()->setText(expression);
    QTest::keyClick(Entry(window), Qt::Key_Return);
  }

  static void PasteByMenu(MainWindow& window) {
    QLineEdit* line = Entry(window)->lineEdit();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            line->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(line, &event);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(top);
      if (menu == nullptr || !menu->isVisible()) continue;
      const QString pasteKey =
          '\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
      QAction* paste = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->text().endsWith(pasteKey)) paste = action;
      }
      QVERIFY(paste != nullptr && paste->isEnabled());
      paste->trigger();
      menu->close();
      return;
    }
    QFAIL("no context menu");
  }

  QTemporaryDir Folder;

 private slots:
  void initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(Folder.isValid());
  }

  void PastedResultBecomesItsNumber_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("inserted");
    for (const char* way : {"Ctrl+V", "Shift+Insert", "menu"}) {
      QTest::addRow("number by %s", way)
          << "nu" << "1234567.891" << way << "1,234,567.89" << "1234567.89";
      QTest::addRow("negative currency by %s", way)
          << "cu" << "-1234.5" << way << "-$1,234.50" << "-1234.50";
      QTest::addRow("valid expression by %s", way)
          << "nu" << "1" << way << "1,234" << "1,234";
    }
    QTest::newRow("marks of another layout") << "--" << "1" << "Ctrl+V" << "1,234.5" << "1,234.5";
  }
  void PastedResultBecomesItsNumber() {
    QFETCH(QString, layout);
    QFETCH(QString, expression);
    QFETCH(QString, way);
    QFETCH(QString, pasted);
    QFETCH(QString, inserted);
    auto window = Open();
    QVERIFY(window);
    EnterIn(*window, layout, expression);
    QApplication::clipboard()->setText(pasted);
    QLineEdit* line = Entry(*window)->lineEdit();
    line->setText("2*");  // the paste goes in where the cursor is, after what is there
    if (way == "menu") {
      PasteByMenu(*window);
    } else {
      QTest::keySequence(Entry(*window), QKeySequence(way));
    }
    QCOMPARE(line->text(), "2*" + inserted);
  }

  // The result line's own text, copied and pasted back, evaluates to the value it shows.
  void CopiedResultRoundTrips_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("swap");
    QTest::newRow("number") << "nu" << false;
    QTest::newRow("currency") << "cu" << false;
    QTest::newRow("currency, commas exchanged") << "cu" << true;
  }
  void CopiedResultRoundTrips() {
    QFETCH(QString, layout);
    QFETCH(bool, swap);
    auto window = Open();
    QVERIFY(window);
    window->findChild<QCheckBox*>("CheckBoxKomma1")->setChecked(swap);
    EnterIn(*window, layout, "-9876543.21");
    const QString shown = Result(*window)->text();
    Result(*window)->selectAll();
    Result(*window)->copy();
    Entry(*window)->lineEdit()->clear();
    QTest::keySequence(Entry(*window), QKeySequence::Paste);
    QCOMPARE(Entry(*window)->lineEdit()->text(), QString("-9876543.21"));
    QTest::keyClick(Entry(*window), Qt::Key_Return);
    QCOMPARE(Result(*window)->text(), shown);
  }

  // A middle click pastes the X selection (PRIMARY) where it clicks, converted as any paste,
  // and replaces nothing the line has selected. Where there is no selection (Qt's offscreen
  // platform) it pastes nothing; gui_entry_paste_x11 runs this on a real X server.
  void MiddleClickPastesTheSelection() {
    auto window = Open();
    QVERIFY(window);
    EnterIn(*window, "nu", "1234.5");
    QLineEdit* line = Entry(*window)->lineEdit();
    line->setText("1+2*3");
    line->setSelection(2, 1);  // "2", which becomes the X selection in its turn
    QClipboard* clipboard = QApplication::clipboard();
    const bool selection = clipboard->supportsSelection();
    if (selection) {
      clipboard->setText("1,234.50", QClipboard::Selection);
      QTRY_COMPARE(clipboard->text(QClipboard::Selection), QString("1,234.50"));
    }
    QCOMPARE(QGuiApplication::platformName() == "xcb", selection);
    const QPoint end(line->width() - 3, line->height() / 2);  // past the text: its end
    QTest::mouseClick(line, Qt::MiddleButton, {}, end);
    QCOMPARE(line->text(), selection ? QString("1+2*31234.50") : QString("1+2*3"));
  }

  void TypingIsNeverChanged() {
    auto window = Open();
    QVERIFY(window);
    EnterIn(*window, "nu", "1234.5");
    QLineEdit* line = Entry(*window)->lineEdit();
    line->clear();
    QTest::keyClicks(Entry(*window), "1,234.5");
    QCOMPARE(line->text(), QString("1,234.5"));
  }
};

QTEST_MAIN(EntryPasteTest)
#include "entry_paste_test.moc"

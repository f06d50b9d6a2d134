// The calculator window driven through its real widgets, found by their object names: typing
// and Enter, the result line's text and colour, the history list and file, the selectors, the
// window's size rules, help on F1 and the error boxes.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSessionManager>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <memory>

#include "engine/evaluate.h"
#include "window/main_window.h"
#include "window/session_end.h"
#include "window/widget_look.h"

namespace {

const QColor kBlack(Qt::black);
const QColor kRed(Qt::red);
const QColor kGrey(0x80, 0x80, 0x80);

// Settings of an English-style locale with a currency symbol, so results do not depend on the
// machine's locale.
NumberSettings TestSettings() {
  NumberSettings settings;
  settings.DecimalSeparator = ".";
  settings.ThousandsSeparator = ",";
  settings.CurrencySymbol = "$";
  return settings;
}

// The window's controls, found the way a user's tool would find them: by object name.
struct Controls {
  QComboBox* Entry;
  QLineEdit* Result;
  QGroupBox* Angle;
  QLineEdit* Digits;
  QGroupBox* Display;
  QCheckBox* Swap;
  QLabel* Label1;
  QLabel* Label2;
};

Controls Find(QWidget& window) {
  return {window.findChild<QComboBox*>("ComboBox1"),    window.findChild<QLineEdit*>("Edit1"),
          window.findChild<QGroupBox*>("RadioGroup1"),  window.findChild<QLineEdit*>("ResultDigits"),
          window.findChild<QGroupBox*>("ResultDisplay"), window.findChild<QCheckBox*>("CheckBoxKomma1"),
          window.findChild<QLabel*>("Label1"),          window.findChild<QLabel*>("Label2")};
}

QRadioButton* Item(QGroupBox* group, const QString& text) {
  for (QRadioButton* button : group->findChildren<QRadioButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

QColor TextColour(const QLineEdit* edit, QPalette::ColorGroup group) {
  return edit->palette().color(group, QPalette::Text);
}

// Both groups: a colour set for the active group alone would change when the window loses focus.
#define COMPARE_TEXT_COLOUR(edit, colour)                              \
  do {                                                                 \
    QCOMPARE(TextColour(edit, QPalette::Active), QColor(colour));      \
    QCOMPARE(TextColour(edit, QPalette::Inactive), QColor(colour));    \
  } while (false)

// The outer size in the layout's own terms: the client with the frame as it measured at scale
// 1. A window manager's frame does not grow with the program's own scale, while the layout
// does, so at scale 2 the outer size is the layout's doubled plus the frame as it was.
QSize OuterAtScaleOne(const QWidget& window) {
  return window.size() + FrameAtScaleOne(FrameExtent(window), ApplicationScaleFactor());
}

QList<QWidget*> HelpWindows() {
  QList<QWidget*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "Form2" && widget->isVisible()) windows << widget;
  }
  return windows;
}

// Records the text changes that a screen reader hears of one line edit while it lives.
class TextEventRecorder {
 public:
  explicit TextEventRecorder(QObject* line) {
    Line = line;
    Events.clear();
    QAccessible::setActive(true);
    Previous = QAccessible::installUpdateHandler(Record);
  }
  ~TextEventRecorder() {
    QAccessible::installUpdateHandler(Previous);
    QAccessible::setActive(false);
  }
  static inline QList<QAccessible::Event> Events;

 private:
  static void Record(QAccessibleEvent* event) {
    const QAccessible::Event type = event->type();
    if (event->object() == Line && (type == QAccessible::TextInserted ||
                                    type == QAccessible::TextRemoved ||
                                    type == QAccessible::TextUpdated))
      Events << type;
  }
  static inline QObject* Line = nullptr;
  QAccessible::UpdateHandler Previous = nullptr;
};

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Answers every message box that becomes modal while it lives, in the given order, and keeps
// what each one showed.
class BoxAnswerer : public QObject {
 public:
  struct ShownBox {
    QString Title, Text;
    QMessageBox::Icon Icon;
    QMessageBox::StandardButtons Buttons;
    QStringList ButtonTexts;  // in the order of the standard buttons
  };

  explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers) : Answers(std::move(answers)) {
    connect(&Timer, &QTimer::timeout, this, [this] { Poll(); });
    Timer.start(10);
  }
  QList<ShownBox> Seen;

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    QStringList buttonTexts;
    for (QAbstractButton* button : box->buttons()) buttonTexts << button->text();
    buttonTexts.sort();
    Seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                 buttonTexts});
    const QMessageBox::StandardButton answer =
        Answers.isEmpty() ? QMessageBox::Ok : Answers.takeFirst();
    if (QAbstractButton* button = box->button(answer)) {
      button->click();
    } else {
      box->reject();  // an unexpected box: close it so the test ends and reports
    }
  }

  QList<QMessageBox::StandardButton> Answers;
  QTimer Timer;
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // A shown, active window with a history file in a fresh folder (none there unless seeded).
  std::unique_ptr<MainWindow> Open(const NumberSettings& settings = TestSettings()) {
    auto window = std::make_unique<MainWindow>(settings, HistoryPlace{HistoryPath().toStdString()});
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
    return window;
  }
  QString HistoryPath() const { return TestFolder->filePath("Velkaro2.SAV"); }

  // Widens the window until every control shows, as a user does to reach the selectors.
  static void Widen(MainWindow& window) { window.resize(944, window.height()); }

  // Types into the entry line as a user would: the focus is there and the keys go to it.
  static bool Type(MainWindow& window, const QString& text) {
    QComboBox* entry = Find(window).Entry;
    if (QApplication::focusWidget() != entry) return false;
    entry->lineEdit()->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(entry, Qt::Key_Delete);
    } else {
      QTest::keyClicks(entry, text);
    }
    return entry->lineEdit()->text() == text;
  }
  static bool Enter(MainWindow& window, const QString& text) {
    if (!Type(window, text)) return false;
    QTest::keyClick(Find(window).Entry, Qt::Key_Return);
    return true;
  }

  std::unique_ptr<QTemporaryDir> TestFolder;

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init() {
    TestFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(TestFolder->isValid());
  }
  void cleanup() { TestFolder.reset(); }

  void StartsAsLaidOut() {
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    QVERIFY(c.Entry && c.Result && c.Angle && c.Digits && c.Display && c.Swap && c.Label1 &&
            c.Label2);
    QCOMPARE(window->windowTitle(), QString("Velkaro 2"));
    QCOMPARE(c.Entry->lineEdit()->text(), QString("Enter an expression"));
    QCOMPARE(c.Entry->lineEdit()->selectedText(), QString("Enter an expression"));
    QCOMPARE(QApplication::focusWidget(), c.Entry);
    QCOMPARE(c.Result->text(), QString("result"));
    COMPARE_TEXT_COLOUR(c.Result, QApplication::palette(c.Result).color(QPalette::Text));
    QVERIFY(Item(c.Angle, "°")->isChecked());
    QVERIFY(Item(c.Display, "--")->isChecked());
    QCOMPARE(c.Digits->text(), QString("18"));
    QVERIFY(!c.Swap->isChecked());
    QCOMPARE(c.Entry->count(), 0);

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));

    // Centred on the screen, at the outer size of the layout.
    QCOMPARE(OuterAtScaleOne(*window), QSize(292, 84));
    const QPoint offCentre =
        window->frameGeometry().center() - window->screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2, "the window is not centred");
  }

  // The layout's fonts must resolve to real faces of the right kind on this machine.
  void FontsResolve() {
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    for (QWidget* courier : {static_cast<QWidget*>(c.Entry), static_cast<QWidget*>(c.Result),
                             static_cast<QWidget*>(c.Digits), static_cast<QWidget*>(c.Label2)}) {
      const QFontInfo info(courier->font());
      QVERIFY2(info.fixedPitch(), qPrintable(courier->objectName() + ": " + info.family()));
    }
    QCOMPARE(QFontInfo(c.Entry->font()).pixelSize(), 13);
    QCOMPARE(QFontInfo(c.Digits->font()).pixelSize(), 11);
    const QFontInfo sans(window->font());
    QVERIFY2(!sans.fixedPitch(), qPrintable(sans.family()));
    QVERIFY2(sans.family().contains("Sans"), qPrintable(sans.family()));
    QCOMPARE(sans.pixelSize(), 11);
    QVERIFY(QFontInfo(c.Label1->font()).bold());
    // The labels' texts must fit the widths the layout gives them.
    for (QLabel* label : {c.Label1, c.Label2}) {
      const int needed = label->fontMetrics().horizontalAdvance(label->text());
      QVERIFY2(needed <= label->width(),
               qPrintable(QString("%1 needs %2 px").arg(label->objectName()).arg(needed)));
    }
  }

  void EnterShowsTheOutcome_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("historyTop");  // empty: the history must stay as it was
    QTest::newRow("blanks around") << "  1+2  " << "3" << kBlack << "1+2";
    QTest::newRow("comment kept") << "1+2 ;net" << "3" << kBlack << "1+2 ;net";
    QTest::newRow("prefix of an item") << "7" << "7" << kBlack << "7";
    QTest::newRow("letter case kept") << "Sqrt(16)" << "4" << kBlack << "Sqrt(16)";
    QTest::newRow("degree sign") << "10°60'" << "11" << kBlack << "10°60'";
    QTest::newRow("open parenthesis") << "(1+2" << "Err parentheses" << kRed << "";
    QTest::newRow("cell reference") << "A1" << "=== Error ===" << kRed << "";
  }
  void EnterShowsTheOutcome() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QColor, colour);
    QFETCH(QString, historyTop);
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    QVERIFY(Enter(*window, "7*6"));
    QVERIFY(Enter(*window, typed));
    QCOMPARE(c.Result->text(), shown);
    COMPARE_TEXT_COLOUR(c.Result, colour);
    // The entry line keeps the text as typed, whatever became of it.
    QCOMPARE(c.Entry->lineEdit()->text(), typed);
    const QStringList expected =
        historyTop.isEmpty() ? QStringList{"7*6"} : QStringList{historyTop, "7*6"};
    QCOMPARE(Items(c.Entry), expected);
    QCOMPARE(window->Calc.LastResult() == 42, historyTop.isEmpty());
  }

  // A result longer than the line shows its start, sign and leading digits, after every Enter.
  void ResultShowsItsStart_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("nu") << "nu" << "-123456789012345.678"
                        << "-123,456,789,012,345.678000000000000000";
    QTest::newRow("cu") << "cu" << "1E17"
                        << "$100,000,000,000,000,000.000000000000000000";
    QTest::newRow("error") << "--" << "sqrt(-1)+ln(0)+asin(2)+acos(3)+1/0+sqrt(-2)"
                           << "Err SQRT(<0) Log0 ASIN ASIN /0 SQRT(<0)";
    // clang-format on
  }
  void ResultShowsItsStart() {
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto window = Open();
    QVERIFY(window);
    Widen(*window);
    const Controls c = Find(*window);
    QTest::mouseClick(Item(c.Display, mode), Qt::LeftButton);
    QTest::mouseClick(c.Entry->lineEdit(), Qt::LeftButton);
    for (int enter = 0; enter < 2; ++enter) {
      QVERIFY(Enter(*window, typed));
      QCOMPARE(c.Result->text(), shown);
      QCOMPARE(c.Result->cursorPosition(), 0);
      // The line scrolls as it paints; the cursor, before the first character, must then
      // stand at its left edge.
      c.Result->grab();
      const int start = c.Result->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
      QVERIFY2(start >= 0 && start < c.Result->fontMetrics().averageCharWidth(),
               qPrintable(QString("first character at x = %1").arg(start)));
      c.Result->end(false);  // the user scrolls to the rest; the next Enter starts afresh
      c.Result->grab();
    }
  }

  void BlankEnterChangesNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
  }
  void BlankEnterChangesNothing() {
    QFETCH(QString, typed);
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    QVERIFY(Enter(*window, "2*3"));
    QVERIFY(Enter(*window, typed));
    QCOMPARE(c.Result->text(), QString("6"));
    COMPARE_TEXT_COLOUR(c.Result, kGrey);  // from the typing, not from the Enter
    QCOMPARE(Items(c.Entry), QStringList{"2*3"});
    QVERIFY(window->Calc.LastResult() == 6);
  }

  // Typing or picking an item greys the result without changing it, even a pick of the text
  // the line already holds; Down in the entry line picks the items from the top.
  void ChangingTheEntryGreysTheResult() {
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    QVERIFY(Enter(*window, "1+1"));
    QVERIFY(Enter(*window, "2+2"));
    COMPARE_TEXT_COLOUR(c.Result, kBlack);
    QTest::keyClick(c.Entry, Qt::Key_Down);
    QCOMPARE(c.Entry->lineEdit()->text(), QString("2+2"));
    QCOMPARE(c.Result->text(), QString("4"));
    COMPARE_TEXT_COLOUR(c.Result, kGrey);
    QTest::keyClick(c.Entry, Qt::Key_Down);
    QCOMPARE(c.Entry->lineEdit()->text(), QString("1+1"));
    QTest::keyClick(c.Entry, Qt::Key_Return);
    QCOMPARE(c.Result->text(), QString("2"));
    COMPARE_TEXT_COLOUR(c.Result, kBlack);
    QTest::keyClicks(c.Entry, "0");
    QCOMPARE(c.Entry->lineEdit()->text(), QString("1+10"));
    QCOMPARE(c.Result->text(), QString("2"));
    COMPARE_TEXT_COLOUR(c.Result, kGrey);
  }

  // Only a real change of the entry greys a fresh result: focus moving away, the list opened
  // and closed or the window losing activation leave it black, and the line's text and item
  // as they were. The cases the page shares come from the one table of the grey rule; the
  // list and the window's activation are the window's own.
  void OnlyARealChangeGreysTheResult_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("grey");
    QFile table(VELKARO_SHARED_CASES "/grey_rule.json");
    QVERIFY2(table.open(QIODevice::ReadOnly), qPrintable(table.fileName()));
    const QJsonArray cases = QJsonDocument::fromJson(table.readAll())["cases"].toArray();
    QVERIFY(!cases.isEmpty());
    for (const QJsonValue& c : cases) {
      const QByteArray action = c["action"].toString().toUtf8();
      QTest::newRow(action.constData()) << QString(action) << c["greys"].toBool();
    }
    for (const char* action : {"F4 twice", "F4 then Esc", "window deactivated"}) {
      QTest::newRow(action) << action << false;
    }
    QTest::newRow("item clicked in the list") << "item clicked in the list" << true;
  }
  void OnlyARealChangeGreysTheResult() {
    QFETCH(QString, action);
    QFETCH(bool, grey);
    auto window = Open();
    QVERIFY(window);
    Widen(*window);
    const Controls c = Find(*window);
    QVERIFY(Enter(*window, "1+1"));
    QVERIFY(Enter(*window, "6*7"));
    QCOMPARE(c.Result->text(), QString("42"));
    COMPARE_TEXT_COLOUR(c.Result, kBlack);
    QWidget elsewhere;
    if (action == "click on the result line") {
      QTest::mouseClick(c.Result, Qt::LeftButton);
      QCOMPARE(QApplication::focusWidget(), c.Result);
    } else if (action == "Tab") {
      QTest::keyClick(c.Entry, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), c.Result);
    } else if (action == "F1") {
      QTest::keyClick(c.Entry, Qt::Key_F1);
      QTRY_VERIFY(QApplication::activeWindow() != window.get());
    } else if (action == "radio button click") {
      QTest::mouseClick(Item(c.Display, "ex"), Qt::LeftButton);
      QCOMPARE(QApplication::focusWidget(), Item(c.Display, "ex"));
    } else if (action.startsWith("F4")) {
      QTest::keyClick(c.Entry, Qt::Key_F4);
      QTRY_VERIFY(c.Entry->view()->isVisible());
      QTest::keyClick(c.Entry->view(), action == "F4 twice" ? Qt::Key_F4 : Qt::Key_Escape);
      QTRY_VERIFY(!c.Entry->view()->isVisible());
    } else if (action == "window deactivated") {
      elsewhere.show();
      elsewhere.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    } else if (action == "Delete at the end") {
      QTest::keyClick(c.Entry, Qt::Key_End);
      QTest::keyClick(c.Entry, Qt::Key_Delete);
    } else if (action == "typing") {
      QTest::keyClicks(c.Entry, "+1");
    } else if (action == "Backspace") {
      QTest::keyClick(c.Entry, Qt::Key_Backspace);
    } else if (action == "Delete at the start") {
      QTest::keyClick(c.Entry, Qt::Key_Home);
      QTest::keyClick(c.Entry, Qt::Key_Delete);
    } else if (action == "paste") {
      QApplication::clipboard()->setText("+1");
      QTest::keyClick(c.Entry, Qt::Key_V, Qt::ControlModifier);
    } else if (action == "Down") {
      QTest::keyClick(c.Entry, Qt::Key_Down);
    } else if (action == "item clicked in the list") {
      QTest::keyClick(c.Entry, Qt::Key_F4);
      QTRY_VERIFY(c.Entry->view()->isVisible());
      QAbstractItemView* list = c.Entry->view();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualRect(list->model()->index(1, 0)).center());
      QTRY_VERIFY(!list->isVisible());
      QCOMPARE(c.Entry->lineEdit()->text(), QString("1+1"));
    } else {
      QFAIL(qPrintable("no way to take the action " + action));
    }
    QCOMPARE(c.Result->text(), QString("42"));
    COMPARE_TEXT_COLOUR(c.Result, grey ? kGrey : kBlack);
    if (!grey) {
      QCOMPARE(c.Entry->lineEdit()->text(), QString("6*7"));
      QCOMPARE(c.Entry->currentIndex(), -1);  // so Down still starts at the top
    }
  }

  void HistoryOrderAndDuplicates_data() {
    QTest::addColumn<QStringList>("entered");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("same twice") << QStringList{"1+2", "1+2"} << QStringList{"1+2"};
    QTest::newRow("earlier one keeps its place")
        << QStringList{"1+2", "3*4", "1+2"} << QStringList{"3*4", "1+2"};
    QTest::newRow("letter case ignored")
        << QStringList{"sin(30)", "SIN(30)"} << QStringList{"sin(30)"};
    QTest::newRow("blanks inside count") << QStringList{"sin(30)", "sin (30)"}
                                         << QStringList{"sin (30)", "sin(30)"};
    QTest::newRow("failure not added") << QStringList{"1+2", "1/0"} << QStringList{"1+2"};
  }
  void HistoryOrderAndDuplicates() {
    QFETCH(QStringList, entered);
    QFETCH(QStringList, items);
    auto window = Open();
    QVERIFY(window);
    for (const QString& text : entered) QVERIFY(Enter(*window, text));
    QCOMPARE(Items(Find(*window).Entry), items);
  }

  void HistoryHoldsThirtySix() {
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    for (int i = 1; i <= 36; ++i) QVERIFY(Enter(*window, QString("%1+1").arg(i)));
    QCOMPARE(c.Entry->count(), 36);
    QCOMPARE(c.Entry->itemText(35), QString("1+1"));
    QVERIFY(Enter(*window, "37+1"));
    QCOMPARE(c.Entry->count(), 36);
    QCOMPARE(c.Entry->itemText(0), QString("37+1"));
    QCOMPARE(c.Entry->itemText(35), QString("2+1"));
    QCOMPARE(c.Entry->lineEdit()->text(), QString("37+1"));
  }

  void LastResultFollowsSuccessesOnly() {
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    QVERIFY(Enter(*window, "6*7"));
    QVERIFY(Enter(*window, "$*("));
    QCOMPARE(c.Result->text(), QString("Err parentheses"));
    QVERIFY(Enter(*window, "$+1"));
    QCOMPARE(c.Result->text(), QString("43"));
  }

  // The display controls are read at Enter; the digits box shows the count in force.
  void DisplayControlsAreReadAtEnter_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("typedDigits");
    QTest::addColumn<bool>("swap");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("digitsAfter");
    QTest::newRow("general") << "--" << "18" << false << "1234.5" << "18";
    QTest::newRow("exponent") << "ex" << "2" << false << "1.23E+3" << "2";
    QTest::newRow("number swapped") << "nu" << "2" << true << "1.234,50" << "2";
    QTest::newRow("currency") << "cu" << "2" << false << "$1,234.50" << "2";
    QTest::newRow("too many digits") << "fx" << "25" << false << "1234.500000000000000000"
                                     << "18";
    QTest::newRow("hexadecimal capitals") << "fx" << "$a" << false << "1234.5000000000" << "10";
    QTest::newRow("empty box") << "--" << "" << false << "1234.5" << "18";
  }
  void DisplayControlsAreReadAtEnter() {
    QFETCH(QString, mode);
    QFETCH(QString, typedDigits);
    QFETCH(bool, swap);
    QFETCH(QString, shown);
    QFETCH(QString, digitsAfter);
    auto window = Open();
    QVERIFY(window);
    Widen(*window);
    const Controls c = Find(*window);
    QTest::mouseClick(Item(c.Display, mode), Qt::LeftButton);
    QTest::mouseClick(c.Digits, Qt::LeftButton);
    c.Digits->selectAll();
    QTest::keyClick(c.Digits, Qt::Key_Delete);
    QTest::keyClicks(c.Digits, typedDigits);
    QCOMPARE(c.Digits->text(), typedDigits.toUpper());
    if (swap) QTest::mouseClick(c.Swap, Qt::LeftButton, {}, QPoint(6, c.Swap->height() / 2));
    QCOMPARE(c.Swap->isChecked(), swap);
    QTest::mouseClick(c.Entry->lineEdit(), Qt::LeftButton);
    QVERIFY(Enter(*window, "1234.5"));
    QCOMPARE(c.Result->text(), shown);
    QCOMPARE(c.Digits->text(), digitsAfter);
  }

  void AngleModeCountsFromTheNextEnter() {
    auto window = Open();
    QVERIFY(window);
    Widen(*window);
    const Controls c = Find(*window);
    QVERIFY(Enter(*window, "SIN(30)"));
    QCOMPARE(c.Result->text(), QString("0.5"));
    QTest::mouseClick(Item(c.Angle, "pi"), Qt::LeftButton);
    QVERIFY(Item(c.Angle, "pi")->isChecked());
    QCOMPARE(c.Result->text(), QString("0.5"));
    QTest::mouseClick(c.Entry->lineEdit(), Qt::LeftButton);
    QTest::keyClick(c.Entry, Qt::Key_Return);
    // sin(30 radians) = -0.98803162409286178999...
    QVERIFY2(c.Result->text().startsWith("-0.988031624092861"), qPrintable(c.Result->text()));
    QTest::mouseClick(Item(c.Angle, "°"), Qt::LeftButton);
    QTest::mouseClick(c.Entry->lineEdit(), Qt::LeftButton);
    QTest::keyClick(c.Entry, Qt::Key_Return);
    QCOMPARE(c.Result->text(), QString("0.5"));
  }

  // A floating-point fault shows its box and leaves the window as it was.
  void FaultShowsABoxAndChangesNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("overflow") << "1E4000*1E4000" << "Überlauf bei Fließkommaoperation.";
    QTest::newRow("division by zero") << "0^-1" << "Fließkommadivision durch Null.";
  }
  void FaultShowsABoxAndChangesNothing() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    auto window = Open();
    QVERIFY(window);
    Widen(*window);
    const Controls c = Find(*window);
    QVERIFY(Enter(*window, "2+2"));
    QTest::mouseClick(Item(c.Display, "fx"), Qt::LeftButton);
    QTest::mouseClick(c.Entry->lineEdit(), Qt::LeftButton);
    c.Digits->setText("5");
    BoxAnswerer answerer({QMessageBox::Ok});
    QVERIFY(Enter(*window, typed));
    QCOMPARE(answerer.Seen.size(), 1);
    QCOMPARE(answerer.Seen[0].Title, QString("Velkaro 2"));
    QCOMPARE(answerer.Seen[0].Text, message);
    QCOMPARE(answerer.Seen[0].Icon, QMessageBox::Critical);
    QCOMPARE(answerer.Seen[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(c.Result->text(), QString("4"));
    COMPARE_TEXT_COLOUR(c.Result, kGrey);  // from the typing before the Enter
    QCOMPARE(c.Digits->text(), QString("5"));
    QCOMPARE(Items(c.Entry), QStringList{"2+2"});
    QVERIFY(window->Calc.LastResult() == 4);
    // The window goes on as before, once the box has handed the focus back.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QVERIFY(Enter(*window, "$*2"));
    QCOMPARE(c.Result->text(), QString("8.00000"));
  }

  // Enter in the open list closes it and evaluates what the user chose there, or else the
  // text typed in the entry line.
  void EnterInTheOpenList_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("nothing chosen")
        << QList<int>{} << "5*5" << "25" << QStringList{"5*5", "3*4", "1+2"};
    QTest::newRow("top item chosen")
        << QList<int>{Qt::Key_Down} << "3*4" << "12" << QStringList{"3*4", "1+2"};
    QTest::newRow("second item chosen")
        << QList<int>{Qt::Key_Down, Qt::Key_Down} << "1+2" << "3" << QStringList{"3*4", "1+2"};
  }
  void EnterInTheOpenList() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QFETCH(QStringList, items);
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    QVERIFY(Enter(*window, "1+2"));
    QVERIFY(Enter(*window, "3*4"));
    QVERIFY(Type(*window, "5*5"));
    QTest::keyClick(c.Entry, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(c.Entry->view()->isVisible());
    for (int key : keys) QTest::keyClick(c.Entry->view(), Qt::Key(key));
    QTest::keyClick(c.Entry->view(), Qt::Key_Return);
    QTRY_VERIFY(!c.Entry->view()->isVisible());
    QCOMPARE(c.Entry->lineEdit()->text(), line);
    QCOMPARE(c.Result->text(), shown);
    COMPARE_TEXT_COLOUR(c.Result, kBlack);
    QCOMPARE(Items(c.Entry), items);
  }

  // Alt+Up and Alt+Down open the closed list and close the open one, picking nothing.
  void AltArrowsToggleTheList_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Alt+Down opens") << false << Qt::Key_Down;
    QTest::newRow("Alt+Up opens") << false << Qt::Key_Up;
    QTest::newRow("Alt+Down closes") << true << Qt::Key_Down;
    QTest::newRow("Alt+Up closes") << true << Qt::Key_Up;
  }
  void AltArrowsToggleTheList() {
    QFETCH(bool, open);
    QFETCH(Qt::Key, key);
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    for (const char* text : {"1+2", "3*4", "5*6"}) QVERIFY(Enter(*window, text));
    QTest::keyClick(c.Entry, Qt::Key_Down);
    QTest::keyClick(c.Entry, Qt::Key_Down);
    QCOMPARE(c.Entry->lineEdit()->text(), QString("3*4"));
    if (open) {
      QTest::keyClick(c.Entry, Qt::Key_F4);
      QTRY_VERIFY(c.Entry->view()->isVisible());
    }
    QWidget* target = open ? static_cast<QWidget*>(c.Entry->view()) : c.Entry;
    QTest::keyClick(target, key, Qt::AltModifier);
    QTRY_COMPARE(c.Entry->view()->isVisible(), !open);
    QCOMPARE(c.Entry->lineEdit()->text(), QString("3*4"));
    QCOMPARE(c.Entry->currentIndex(), 1);
  }

  // The list's rows are 16 pixels high, and it shows at most 8 of them.
  void DropDownRows_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("rowsShown");
    QTest::newRow("3 items") << 3 << 3;
    QTest::newRow("8 items") << 8 << 8;
    QTest::newRow("9 items") << 9 << 8;
  }
  void DropDownRows() {
    QFETCH(int, items);
    QFETCH(int, rowsShown);
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    for (int i = 1; i <= items; ++i) QVERIFY(Enter(*window, QString("%1*2").arg(i)));
    QTest::keyClick(c.Entry, Qt::Key_F4);
    QAbstractItemView* list = c.Entry->view();
    QTRY_VERIFY(list->isVisible());
    for (int row = 0; row < items; ++row) {
      QCOMPARE(list->visualRect(list->model()->index(row, 0)).height(), 16);
    }
    QCOMPARE(list->viewport()->height(), rowsShown * 16);
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
  }

  void HelpOnF1AndDoubleClick_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("entry line") << "entry" << Qt::KeyboardModifiers();
    QTest::newRow("entry line, shift") << "entry" << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("result line, ctrl") << "result" << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("result line, alt+shift")
        << "result" << Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier);
    QTest::newRow("double click") << "double click" << Qt::KeyboardModifiers();
  }
  void HelpOnF1AndDoubleClick() {
    QFETCH(QString, where);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    auto ask = [&] {
      window->activateWindow();
      if (where == "double click") {
        QTest::mouseDClick(c.Entry->lineEdit(), Qt::LeftButton);
        return;
      }
      QWidget* target = where == "entry" ? static_cast<QWidget*>(c.Entry) : c.Result;
      target->setFocus();
      QTest::keyClick(target, Qt::Key_F1, modifiers);
    };
    ask();
    QCOMPARE(HelpWindows().size(), 1);
    const QPointer<QWidget> first = HelpWindows().first();
    ask();
    QCOMPARE(HelpWindows().size(), 1);
    QCOMPARE(HelpWindows().first(), first.data());
    QTRY_COMPARE(QApplication::activeWindow(), first.data());
  }

  // Never smaller than 292 by 84 outside; only the entry line follows the width.
  void SizeRules() {
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    const QRect resultGeometry = c.Result->geometry();
    const QRect angleGeometry = c.Angle->geometry();
    window->resize(100, 20);
    QTRY_COMPARE(OuterAtScaleOne(*window), QSize(292, 84));
    QCOMPARE(c.Entry->width(), 292 - 8);
    window->resize(700, 120);
    QTRY_COMPARE(window->size(), QSize(700, 120));
    QCOMPARE(c.Entry->width(), OuterAtScaleOne(*window).width() - 8);
    QCOMPARE(c.Entry->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(c.Result->geometry(), resultGeometry);
    QCOMPARE(c.Angle->geometry(), angleGeometry);
    window->resize(window->width(), 10);
    QTRY_COMPARE(OuterAtScaleOne(*window).height(), 84);
    QCOMPARE(window->width(), 700);
  }

  // At its default and its minimum size the window shows the two lines and nothing of the
  // controls beside the result line; one pixel wider and the angle selector begins to show.
  // A control beyond the right edge is hidden too, not merely out of sight: a visible one
  // would still take the focus from Tab and be read out by a screen reader.
  void NothingShowsBesideTheResultLineAtMinimumSize() {
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    const QList<QWidget*> beside{c.Angle, c.Digits, c.Display, c.Swap, c.Label1, c.Label2};
    auto shown = [&](QWidget* control) {
      return control->isVisible() && control->geometry().left() < window->width();
    };
    for (const char* size : {"default", "minimum"}) {
      if (QByteArray(size) == "minimum") {
        window->resize(100, 20);
        QTRY_COMPARE(window->size(), window->minimumSize());
      }
      for (QWidget* control : beside) {
        QVERIFY2(!control->isVisible(),
                 qPrintable(QString("%1 is visible at the %2 size, client width %3")
                                .arg(control->objectName(), size)
                                .arg(window->width())));
      }
      QVERIFY(c.Entry->isVisible() && c.Result->isVisible());
      QVERIFY(c.Result->geometry().right() < window->width());
    }
    window->resize(window->minimumWidth() + 1, window->height());
    QTRY_VERIFY(shown(c.Angle));
  }

  // Each selector item's label stands nearer its own circle than the next one, and inside its
  // box, while the boxes keep their places.
  void SelectorLabelsHaveRoom() {
    auto window = Open();
    QVERIFY(window);
    Widen(*window);
    const Controls c = Find(*window);
    QCOMPARE(c.Angle->geometry(), QRect(288, 26, 73, 30));
    QCOMPARE(c.Display->geometry(), QRect(365, 26, 172, 30));
    for (QGroupBox* group : {c.Angle, c.Display}) {
      const QList<QRadioButton*> items = group->findChildren<QRadioButton*>();
      for (int i = 0; i < items.size(); ++i) {
        QRadioButton* item = items[i];
        QStyleOptionButton option;
        option.initFrom(item);
        option.text = item->text();
        const QRect circle =
            item->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, item);
        const QRect label =
            item->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, item);
        const int labelLeft = item->x() + label.left();
        const int labelRight = labelLeft + item->fontMetrics().horizontalAdvance(item->text());
        const int toOwnCircle = labelLeft - (item->x() + circle.right() + 1);
        const int nextCircle = i + 1 < items.size() ? items[i + 1]->x() + circle.left()
                                                    : group->width() - 2;  // the box's frame
        const QString where = group->objectName() + " " + item->text();
        QVERIFY2(toOwnCircle >= 1, qPrintable(where));
        QVERIFY2(nextCircle - labelRight >= 2 * toOwnCircle,
                 qPrintable(QString("%1: %2 px to its circle, %3 px to the next")
                                .arg(where)
                                .arg(toOwnCircle)
                                .arg(nextCircle - labelRight)));
      }
    }
  }

  void Tooltips_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("tip");
    QTest::newRow("angle") << "RadioGroup1" << "trigonometrics, 360degree / 2pi-mode";
    QTest::newRow("digits") << "ResultDigits" << "result digits displayed 2 ..18";
    QTest::newRow("display") << "ResultDisplay" << "display modes";
    QTest::newRow("swap") << "CheckBoxKomma1" << "exchgange commata with dots";
    QTest::newRow("entry line") << "ComboBox1" << "";
    QTest::newRow("result line") << "Edit1" << "";
  }
  void Tooltips() {
    QFETCH(QString, control);
    QFETCH(QString, tip);
    auto window = Open();
    QVERIFY(window);
    Widen(*window);
    QWidget* widget = window->findChild<QWidget*>(control);
    QVERIFY(widget);
    // On a selector the mouse rests on one of its items.
    if (auto* group = qobject_cast<QGroupBox*>(widget)) widget = group->findChild<QRadioButton*>();
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    const QPoint at(widget->width() / 2, widget->height() / 2);
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    if (tip.isEmpty()) {
      QVERIFY(!QToolTip::isVisible());
    } else {
      QCOMPARE(QToolTip::text(), tip);
    }
  }

  // Tab walks the controls in layout order and passes over the digits box.
  void TabOrder() {
    auto window = Open();
    QVERIFY(window);
    Widen(*window);
    const Controls c = Find(*window);
    QList<QWidget*> reached;
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      reached << QApplication::focusWidget();
    }
    QCOMPARE(reached[0], c.Result);
    QCOMPARE(reached[1]->parentWidget(), c.Angle);
    QVERIFY(reached.indexOf(c.Digits) < 0);
    const int display = reached.indexOf(Item(c.Display, "--"));
    QVERIFY(display > 1);
    QCOMPARE(reached.value(display + 1), c.Swap);
  }

  void EntryLineTakesAtMost250Characters() {
    auto window = Open();
    QVERIFY(window);
    QVERIFY(Type(*window, "1"));
    QComboBox* entry = Find(*window).Entry;
    QLineEdit* line = entry->lineEdit();
    QTest::keyClicks(entry, QString(259, '1'));
    QCOMPARE(line->text(), QString(250, '1'));
    // A paste goes in as far as it fits, in place of the selection.
    QApplication::clipboard()->setText("234");
    QTest::keySequence(entry, QKeySequence::Paste);
    QCOMPARE(line->text(), QString(250, '1'));
    line->setSelection(0, 2);
    QTest::keySequence(entry, QKeySequence::Paste);
    QCOMPARE(line->text(), "23" + QString(248, '1'));
  }

  // An item longer than the line takes (from a file written elsewhere) is picked whole, and an
  // Enter reads its first 253 characters. Typing cannot make it longer; deleting shortens it.
  void LongItemFromAFileEntersItsFirst253Characters() {
    QString item = "1";
    for (int i = 0; i < 129; ++i) item += "+1";  // 259 characters
    {
      QFile file(HistoryPath());
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(item.toLatin1() + "\r\n");
    }
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    QLineEdit* line = c.Entry->lineEdit();
    QTest::keyClick(c.Entry, Qt::Key_Down);
    QCOMPARE(line->text(), item);
    QTest::keyClicks(c.Entry, "9");
    QCOMPARE(line->text(), item);
    QTest::keyClick(c.Entry, Qt::Key_Return);
    // "1" and 126 times "+1": 252 characters would end in "+", 254 too.
    QCOMPARE(c.Result->text(), QString("127"));
    QCOMPARE(c.Entry->itemText(0), item.left(253));
    QTest::keyClick(c.Entry, Qt::Key_Backspace);
    QCOMPARE(line->text(), item.left(258));
  }

  // The settings are read again when the locale changes.
  void LocaleChangeRereadsTheSettings() {
    NumberSettings german = TestSettings();
    german.DecimalSeparator = ",";
    german.ThousandsSeparator = ".";
    auto window = Open(german);
    QVERIFY(window);
    const Controls c = Find(*window);
    QVERIFY(Enter(*window, "1.5"));
    QCOMPARE(c.Result->text(), QString("1,5"));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    QVERIFY(Enter(*window, "2.5"));
    QCOMPARE(c.Result->text(), QString("2.5"));  // LC_ALL=C.UTF-8 in the test's environment
  }

  // The file's lines, whatever their line ends, become the items; closing writes the list back
  // with CR LF, Windows-1252 bytes intact.
  void HistoryFileLoadedAtStartSavedAtClose() {
    QVERIFY(QFile::copy(QStringLiteral(VELKARO_GUI_DATA "/mixed_line_ends.SAV"), HistoryPath()));
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    QCOMPARE(Items(c.Entry), (QStringList{"1+2", "3*4", "sin(30°)", "5 ;note"}));
    QCOMPARE(c.Entry->lineEdit()->text(), QString("Enter an expression"));
    // The item with the degree sign evaluates as typed, and stays where it is.
    for (int i = 0; i < 3; ++i) QTest::keyClick(c.Entry, Qt::Key_Down);
    QTest::keyClick(c.Entry, Qt::Key_Return);
    QCOMPARE(c.Result->text(), QString("0.5"));
    QVERIFY(Enter(*window, "2^10"));
    QVERIFY(window->close());
    QCOMPARE(ReadFile(HistoryPath()),
             QByteArray("2^10\r\n1+2\r\n3*4\r\nsin(30\xB0)\r\n5 ;note\r\n"));
  }

  void NoHistoryFileAtStart() {
    auto window = Open();
    QVERIFY(window);
    QCOMPARE(Find(*window).Entry->count(), 0);
    QVERIFY(window->close());
    QVERIFY(!QFile::exists(HistoryPath()));  // nothing to save, nothing written
    window = Open();
    QVERIFY(window);
    QVERIFY(Enter(*window, "1+2"));
    QVERIFY(window->close());
    QCOMPARE(ReadFile(HistoryPath()), QByteArray("1+2\r\n"));
  }

  // A save that fails reports the file, then asks whether to close all the same.
  void FailedSave_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("close anyway") << QMessageBox::Yes << true;
    QTest::newRow("stay open") << QMessageBox::No << false;
  }
  void FailedSave() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, closed);
    const QString path = TestFolder->filePath("missing/Velkaro2.SAV");
    auto window = std::make_unique<MainWindow>(TestSettings(), HistoryPlace{path.toStdString()});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QVERIFY(Enter(*window, "1+2"));
    BoxAnswerer answerer({QMessageBox::Ok, answer});
    QCOMPARE(window->close(), closed);
    QCOMPARE(window->isVisible(), !closed);
    QCOMPARE(answerer.Seen.size(), 2);
    QCOMPARE(answerer.Seen[0].Text, "Datei " + path + " kann nicht erstellt werden.");
    QCOMPARE(answerer.Seen[0].Icon, QMessageBox::Critical);
    QCOMPARE(answerer.Seen[1].Text,
             QString("Der Verlauf konnte nicht gespeichert werden. Velkaro 2 trotzdem beenden?"));
    QCOMPARE(answerer.Seen[1].Buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(answerer.Seen[1].ButtonTexts, (QStringList{"&Ja", "&Nein"}));
    for (const auto& box : answerer.Seen) QCOMPARE(box.Title, QString("Velkaro 2"));
    // The list is still there for another try.
    QCOMPARE(Items(Find(*window).Entry), QStringList{"1+2"});
  }

  // What stands where the file should be decides the message; whatever it is stays as it was.
  void CloseWithFileInTheWay_data() {
    QTest::addColumn<QByteArray>("bytes");  // empty: a folder of that name
    QTest::addColumn<QString>("message");   // with %1 for the file's path
    QTest::newRow("folder") << QByteArray() << "Datei %1 kann nicht erstellt werden.";
    QTest::newRow("over 1 MiB") << QByteArray((1 << 20) + 1, 'x')
                                << "Datei %1 kann nicht gelesen werden (größer als 1 MiB) und "
                                   "bleibt unverändert.";
    QTest::newRow("over 1024 lines") << QByteArray(1025, '\n')
                                     << "Datei %1 kann nicht gelesen werden (mehr als 1024 "
                                        "Zeilen) und bleibt unverändert.";
  }
  void CloseWithFileInTheWay() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    if (bytes.isEmpty()) {
      QVERIFY(QDir(TestFolder->path()).mkdir("Velkaro2.SAV"));
    } else {
      QFile file(HistoryPath());
      QVERIFY(file.open(QIODevice::WriteOnly));
      QCOMPARE(file.write(bytes), bytes.size());
    }
    auto window = Open();
    QVERIFY(window);
    QCOMPARE(Find(*window).Entry->count(), 0);
    QVERIFY(Enter(*window, "1+2"));
    BoxAnswerer answerer({QMessageBox::Ok, QMessageBox::Yes});
    QVERIFY(window->close());
    QCOMPARE(answerer.Seen.size(), 2);
    QCOMPARE(answerer.Seen[0].Text, message.arg(HistoryPath()));
    QCOMPARE(answerer.Seen[0].Icon, QMessageBox::Critical);
    if (bytes.isEmpty()) {
      QVERIFY(QFileInfo(HistoryPath()).isDir());
    } else {
      QCOMPARE(ReadFile(HistoryPath()), bytes);
    }
  }

  // Two windows on one file: each one's entries survive the other's close, in either order.
  void TwoWindowsKeepBothEntries_data() {
    QTest::addColumn<bool>("firstClosesFirst");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("first, then second") << true << QByteArray("3*4\r\n1+2\r\nold\r\n");
    QTest::newRow("second, then first") << false << QByteArray("1+2\r\n3*4\r\nold\r\n");
  }
  void TwoWindowsKeepBothEntries() {
    QFETCH(bool, firstClosesFirst);
    QFETCH(QByteArray, saved);
    {
      QFile file(HistoryPath());
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("old\r\n");
    }
    auto first = Open();
    QVERIFY(first);
    QVERIFY(Enter(*first, "1+2"));
    auto second = Open();
    QVERIFY(second);
    QVERIFY(Enter(*second, "3*4"));
    QVERIFY(Enter(*second, "OLD"));  // already in the file: not an entry of its own
    QVERIFY((firstClosesFirst ? first : second)->close());
    QVERIFY((firstClosesFirst ? second : first)->close());
    QCOMPARE(ReadFile(HistoryPath()), saved);
  }

  // A file's history longer than 36 items: an Enter puts its text on top and removes only the
  // item pushed to position 37; a repeated entry changes nothing. The entry line keeps its text.
  void LongHistoryFollowsEachEnter() {
    QByteArray bytes;
    QStringList expected;
    for (int i = 1; i <= 40; ++i) {
      bytes += "e" + QByteArray::number(i) + "\r\n";
      expected << QString("e%1").arg(i);
    }
    {
      QFile file(HistoryPath());
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    QCOMPARE(Items(c.Entry), expected);
    QVERIFY(Enter(*window, "e41"));  // an unknown name: an error, not an entry
    QCOMPARE(Items(c.Entry), expected);
    QVERIFY(Enter(*window, "2+2"));
    expected.prepend("2+2");
    expected.removeAt(36);  // e36
    QCOMPARE(Items(c.Entry), expected);
    QVERIFY(Enter(*window, "3+3"));
    expected.prepend("3+3");
    expected.removeAt(36);  // e35
    QCOMPARE(Items(c.Entry), expected);
    QVERIFY(Enter(*window, "2+2"));
    QCOMPARE(Items(c.Entry), expected);
    QCOMPARE(c.Entry->lineEdit()->text(), QString("2+2"));
    QCOMPARE(c.Entry->currentIndex(), -1);
    QVERIFY(window->close());
    QCOMPARE(ReadFile(HistoryPath()).count('\n'), 40);
  }

  // An Enter updates the list without touching the entry line: no text change reaches a screen
  // reader (it would read the line out again after the result), the cursor and the selection
  // stay, and Down then starts at the top. Only where the item pushed out of the list was the
  // line's current one does the combo box put another item's text there, and the text goes back.
  void HistoryUpdateLeavesTheEntryLineAlone_data() {
    QTest::addColumn<int>("before");      // entries 1+1, 1+2, ... made first
    QTest::addColumn<int>("downs");       // Down presses that pick an item before typing
    QTest::addColumn<QString>("typed");   // the whole text, or what is added to a picked item
    QTest::addColumn<int>("selectFrom");  // selected from there to the end; -1 for none
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QString>("top");  // the item Down then shows
    QTest::newRow("first entry of an empty list") << 0 << 0 << "  2*3  " << -1 << true << "2*3";
    QTest::newRow("new entry, its end selected") << 2 << 0 << "2*3" << 1 << true << "2*3";
    QTest::newRow("entry already in the list") << 2 << 0 << "1+1" << -1 << true << "1+2";
    QTest::newRow("item picked") << 2 << 2 << "" << -1 << true << "1+2";
    QTest::newRow("item picked and changed") << 2 << 1 << "0" << -1 << true << "1+20";
    QTest::newRow("last item picked, changed, pushed out") << 36 << 36 << "*2" << 1 << false
                                                           << "1+1*2";
  }
  void HistoryUpdateLeavesTheEntryLineAlone() {
    QFETCH(int, before);
    QFETCH(int, downs);
    QFETCH(QString, typed);
    QFETCH(int, selectFrom);
    QFETCH(bool, quiet);
    QFETCH(QString, top);
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    QLineEdit* line = c.Entry->lineEdit();
    for (int i = 1; i <= before; ++i) QVERIFY(Enter(*window, QString("1+%1").arg(i)));
    if (downs == 0) {
      QVERIFY(Type(*window, typed));
    } else {
      for (int i = 0; i < downs; ++i) QTest::keyClick(c.Entry, Qt::Key_Down);
      QTest::keyClicks(c.Entry, typed);
    }
    if (selectFrom >= 0) line->setSelection(selectFrom, line->text().size() - selectFrom);
    const QString text = line->text();
    const int cursor = line->cursorPosition();
    const QString selected = line->selectedText();
    {
      const QSignalSpy changed(line, &QLineEdit::textChanged);
      const TextEventRecorder heard(line);
      QTest::keyClick(c.Entry, Qt::Key_Return);
      QCOMPARE(c.Entry->itemText(0), top);
      if (quiet) {
        QCOMPARE(changed.count(), 0);
        QCOMPARE(TextEventRecorder::Events.size(), 0);
      }
    }
    QCOMPARE(line->text(), text);
    QCOMPARE(line->cursorPosition(), cursor);
    QCOMPARE(line->selectedText(), selected);
    QTest::keyClick(c.Entry, Qt::Key_Down);
    QCOMPARE(line->text(), top);
    QCOMPARE(c.Entry->currentIndex(), 0);
  }

  // Up and Down after an Enter of a picked item: Up finds nothing above the top, the wheel
  // turned down takes the top item, as Down does.
  void StepsAfterAPickedItemStartAtTheTop() {
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    for (const char* text : {"1+1", "1+2", "1+3"}) QVERIFY(Enter(*window, text));
    QTest::keyClick(c.Entry, Qt::Key_Down);
    QTest::keyClick(c.Entry, Qt::Key_Down);
    QTest::keyClick(c.Entry, Qt::Key_Return);
    QCOMPARE(c.Entry->lineEdit()->text(), QString("1+2"));
    QTest::keyClick(c.Entry, Qt::Key_Up);
    QCOMPARE(c.Entry->lineEdit()->text(), QString("1+2"));
    QTest::keyClick(c.Entry, Qt::Key_Return);
    const QPoint middle = c.Entry->rect().center();
    QWheelEvent wheel(middle, c.Entry->mapToGlobal(middle), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(c.Entry, &wheel);
    QCOMPARE(c.Entry->lineEdit()->text(), QString("1+3"));
    COMPARE_TEXT_COLOUR(c.Result, kGrey);
  }

  // The digits box is no tab stop, but Alt+D, its caption's mnemonic, takes the focus there
  // once it shows; at the default width, where it is hidden, the focus stays where it is.
  void DigitsBoxByItsMnemonic() {
    auto window = Open();
    QVERIFY(window);
    const Controls c = Find(*window);
    QTest::keyClick(c.Entry, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), c.Entry);
    Widen(*window);
    QTRY_VERIFY(c.Digits->isVisible());
    QTest::keyClick(c.Entry, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), c.Digits);
    QCOMPARE(c.Digits->selectedText(), QString("18"));  // as a tab stop would, typing replaces it
    QTest::keyClicks(c.Digits, "12");
    QCOMPARE(c.Digits->text(), QString("12"));
    const auto* caption = window->findChild<QLabel*>("DigitsCaption");
    QVERIFY(caption);
    QCOMPARE(caption->buddy(), c.Digits);
  }

  // Whatever maximises the window (a window manager's title bar offers it though the window
  // has no maximise box), it goes back to its size.
  void MaximiseIsRefused() {
    auto window = Open();
    QVERIFY(window);
    const QSize normal = window->size();
    window->setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(!window->isMaximized());
    QTRY_COMPARE(window->size(), normal);
  }

  // The session manager's end-of-session request saves what the history holds back, once and
  // without a question, as a signal's end does.
  void SessionManagerRequestSaves() {
    auto window = Open();
    QVERIFY(window);
    int saves = 0;
    std::string message = "not saved";
    const SessionEnd end([&] {
      ++saves;
      message = window->SaveHistoryNow();
    });
    QVERIFY(Enter(*window, "1+2"));
    auto* manager = qApp->findChild<QSessionManager*>();
    QVERIFY(manager);
    emit qApp->commitDataRequest(*manager);
    QCOMPARE(saves, 1);
    QCOMPARE(message, std::string());
    QCOMPARE(ReadFile(HistoryPath()), QByteArray("1+2\r\n"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

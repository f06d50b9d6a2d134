// The main window: its controls as laid out at 96 dots per inch, and the handlers that hand
// each event to the session and show what comes back.
#include "window/main_window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QItemDelegate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>
#include <QWheelEvent>

#include <algorithm>

#include "display/entry_limits.h"
#include "display/paste.h"
#include "display/result_display.h"
#include "session/session.h"
#include "text/cp1252.h"
#include "window/accessibility.h"
#include "window/converting_paste.h"
#include "window/help_window.h"
#include "window/platform_choice.h"
#include "window/radio_group.h"
#include "window/widget_look.h"

namespace {

const QString kCaption = QStringLiteral("Velkaro 2");

// The client area of the layout: the two lines, 24 pixels high at 0 and 30, with a margin.
// It keeps both lines in view under a window manager whose title bar is taller than the
// minimum outer height allows for.
constexpr QSize kMinClient{284, 57};

const QColor kGrey(0x80, 0x80, 0x80);
const QColor kOlive(0x80, 0x80, 0x00);

// The entry line. Its list opens on the item equal to the typed text, or on none, so that
// Enter in the open list takes the item the user moved to, never one picked long before.
class EntryComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void showPopup() override {
    QComboBox::showPopup();
    const int row = findText(currentText());
    view()->setCurrentIndex(row >= 0 ? model()->index(row, 0) : QModelIndex());
  }
};

// The rows of the entry line's list are 16 pixels high, one more than its font asks for. The
// combo box's own delegate is an item delegate too, so the rows look as before.
class EntryRowDelegate : public QItemDelegate {
 public:
  using QItemDelegate::QItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QItemDelegate::sizeHint(option, index).width(), 16};
  }
};

// Letters typed into the digits box become capitals.
class UpperCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// The entry line's limit bounds what the user types and pastes, not a history item put there
// whole: an item from a history file may be longer, and an Enter then reads its first
// kEntryReadLength characters. A length limit of the line edit's own would cut such an item as
// it is picked. A change that leaves the text over the limit and longer than before is refused,
// unless it is the picking of an item.
class TypingLimit : public QValidator {
 public:
  TypingLimit(QComboBox* entry, int limit)
      : QValidator(entry->lineEdit()), Entry(entry), Limit(limit) {
    connect(entry->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { Length = static_cast<int>(text.size()); });
  }
  State validate(QString& input, int&) const override {
    const auto size = static_cast<int>(input.size());
    if (size <= Limit || size <= Length) return Acceptable;
    return Entry->findText(input, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0 ? Acceptable
                                                                                   : Invalid;
  }
  // How many characters a paste may add in place of the selection.
  int Room() const {
    const QLineEdit* line = Entry->lineEdit();
    return std::max(0, Limit - static_cast<int>(line->text().size() - line->selectedText().size()));
  }

 private:
  const QComboBox* Entry;
  const int Limit;
  int Length = 0;  // of the text as it stands
};

bool IsEnterKey(const QEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent&>(event).key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Alt+Up and Alt+Down open the closed list and close the open one. Left to the combo box,
// Alt+Up would pick the item above in the closed line and move the highlight in the open list.
bool IsListToggleKey(const QEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(event);
  return (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) &&
         key.modifiers().testFlag(Qt::AltModifier);
}

}  // namespace

MainWindow::MainWindow(const NumberSettings& settings, HistoryPlace history, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      Calc(settings),
      HistoryFilePlace(ResolveHistoryPlace(std::move(history))),
      Saver(std::make_unique<HistorySaver>(HistoryFilePlace)) {
  setObjectName("Form1");
  setWindowTitle(kCaption);
  setFont(SansSerifFont(11));
  CreateControls();
  DescribeControls(*this);
  NoteKeepingOnTop(ResultLine);
  FormCreate();

  connect(EntryLine, &QComboBox::editTextChanged, this, &MainWindow::ComboBox1Change);
  connect(EntryLine, &QComboBox::activated, this, &MainWindow::ComboBox1Change);
  // An item the user picks is where Up and Down go on from.
  connect(EntryLine, &QComboBox::currentIndexChanged, this, [this] { ListFromTop = false; });
  connect(AngleModeSelector, &RadioGroup::ItemClicked, this, &MainWindow::RadioGroup1Click);
  for (QObject* watched :
       {static_cast<QObject*>(EntryLine), static_cast<QObject*>(ResultLine),
        static_cast<QObject*>(EntryLine->lineEdit()), static_cast<QObject*>(EntryLine->view())}) {
    watched->installEventFilter(this);
  }

  // Until a window manager frames the window, the client is the whole outer size; FormResize
  // takes the frame off once it is known.
  InitialClient = QSize(kMinOuterWidth, kMinOuterHeight);
  setMinimumSize(InitialClient);
  resize(InitialClient);
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

// The children outlive this object's own destructor for a moment: while Qt destroys them, the
// entry line loses focus and its combo box signals "activated". Cut those connections first.
MainWindow::~MainWindow() {
  EntryLine->disconnect(this);
  AngleModeSelector->disconnect(this);
}

void MainWindow::CreateControls() {
  // The labels come first, so the check box that the contact label touches lies above them.
  AddressLabel = new QLabel("Velkaro Software, 12 Example Road, Sampletown", this);
  AddressLabel->setObjectName("Label1");
  AddressLabel->setGeometry(600, 28, 333, 16);
  QFont bold = SansSerifFont(13);
  bold.setBold(true);
  AddressLabel->setFont(bold);
  // Two blanks lead the text past the check box, which ends 9 pixels into the label.
  ContactLabel = new QLabel("  www.velkaro.example  Tel 555-0142  Fax 555-0143", this);
  ContactLabel->setObjectName("Label2");
  ContactLabel->setGeometry(584, 42, 350, 14);
  ContactLabel->setFont(CourierFont(11));
  for (QLabel* label : {AddressLabel, ContactLabel}) SetTextColour(label, kOlive);

  // The focus-taking controls are created in tab order.
  EntryLine = new EntryComboBox(this);
  EntryLine->setObjectName("ComboBox1");
  EntryLine->setGeometry(0, 0, 281, 24);
  EntryLine->setEditable(true);
  EntryLine->setInsertPolicy(QComboBox::NoInsert);  // only a success enters the history
  EntryLine->setCompleter(nullptr);  // it would rewrite a typed "1" into an item "12+34"
  // Without a placeholder the combo box makes the first item that comes into an empty list its
  // current one and puts that item's text into the line, over what the user typed. An editable
  // combo box never shows the placeholder itself.
  EntryLine->setPlaceholderText("Enter an expression");
  // Whenever its line loses the focus (a click elsewhere, Tab, F1, the list opening, another
  // window) the combo box looks the text up in the list, makes the match its current item and
  // signals "activated" as if the user had picked it: a fresh result, whose text is always in
  // the list, turned grey, and Down then skipped the top item. The entry line goes without it.
  QObject::disconnect(EntryLine->lineEdit(), &QLineEdit::editingFinished, EntryLine, nullptr);
  EntryLine->setItemDelegate(new EntryRowDelegate(EntryLine));
  EntryLine->setMaxVisibleItems(8);
  EntryLine->setFont(CourierFont(13));
  auto* limit = new TypingLimit(EntryLine, static_cast<int>(kEntryLineLength));
  EntryLine->lineEdit()->setValidator(limit);
  // A result copied from the result line, grouping marks and currency symbol included, pastes
  // back as its plain number; typing goes its own way. What does not fit is cut off.
  new ConvertingPaste(EntryLine->lineEdit(), EntryLine, [this, limit](const QString& pasted) {
    return QString::fromStdString(PastedEntryText(pasted.toStdString(), Calc.Numbers(),
                                                  Calc.Format().DisplayMode,
                                                  SwapCommasBox->isChecked()))
        .left(limit->Room());
  });

  ResultLine = new QLineEdit("result", this);
  ResultLine->setObjectName("Edit1");
  ResultLine->setGeometry(0, 30, 281, 24);
  ResultLine->setFont(CourierFont(13));

  AngleModeSelector = new RadioGroup("trig", {"°", "pi"}, 2, this);
  AngleModeSelector->setObjectName("RadioGroup1");
  AngleModeSelector->setGeometry(288, 26, 73, 30);
  AngleModeSelector->setToolTip("trigonometrics, 360degree / 2pi-mode");

  DigitsBox = new QLineEdit("18", this);
  DigitsBox->setObjectName("ResultDigits");
  DigitsBox->setGeometry(540, 32, 22, 22);
  DigitsBox->setToolTip("result digits displayed 2 ..18");
  DigitsBox->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  DigitsBox->setValidator(new UpperCaseValidator(DigitsBox));
  DigitsBox->setFont(CourierFont(11));
  DigitsBox->setMaxLength(kDigitsBoxLength);
  // The digits box has no caption on screen and is no tab stop, so a keyboard reaches it by
  // its caption's mnemonic, Alt+D. The caption stays hidden like the entry line's, and a hidden
  // label's own mnemonic never fires: the window takes the key for it.
  auto* digitsCaption = new QLabel("result &digits", this);
  digitsCaption->setObjectName("DigitsCaption");
  digitsCaption->setBuddy(DigitsBox);
  digitsCaption->hide();
  auto* digitsKey = new QShortcut(QKeySequence::mnemonic(digitsCaption->text()), this);
  connect(digitsKey, &QShortcut::activated, this, [this] {
    if (DigitsBox->isVisible()) DigitsBox->setFocus(Qt::ShortcutFocusReason);
  });

  QStringList displayCaptions;
  for (const DisplayLayoutName& name : kDisplayLayoutNames) displayCaptions << name.Caption;
  DisplayModeSelector = new RadioGroup("ResultDisplay", displayCaptions, 5, this);
  DisplayModeSelector->setObjectName("ResultDisplay");
  DisplayModeSelector->setGeometry(365, 26, 172, 30);
  DisplayModeSelector->setToolTip("display modes");

  SwapCommasBox = new QCheckBox(",", this);
  SwapCommasBox->setObjectName("CheckBoxKomma1");
  SwapCommasBox->setGeometry(568, 30, 25, 17);
  SwapCommasBox->setToolTip("exchgange commata with dots");
}

void MainWindow::FormCreate() {
  AngleModeSelector->SetItemIndex(0);
  RadioGroup1Click();  // the engine counts in degrees, as the selector shows
  DisplayModeSelector->SetItemIndex(0);
  // A file that cannot be read gives an empty list here; closing then leaves it untouched.
  Calc.SetHistory(LoadHistory(HistoryFilePlace).Items);
  ShowHistory(std::nullopt);
  EntryLine->setEditText("Enter an expression");
}

void MainWindow::FormResize() {
  const QSize frame = FrameAtScaleOne(FrameExtent(*this), ApplicationScaleFactor());
  // A maximised window's frame is thinner (no borders): taken as the frame, it would leave the
  // window wider and taller than before once maximise is refused. Until the frame is as it was,
  // what comes in is still the maximised window's, whatever state the window already has.
  if (RefusingMaximise && frame == Frame) RefusingMaximise = false;
  const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
  if (frame != Frame && normal && !RefusingMaximise) {
    // The frame has just become known (or changed): the minimum is an outer size, and a
    // window the user has not resized yet gets its initial outer size.
    Frame = frame;
    const bool untouched = size() == InitialClient;
    const QSize minimum = (QSize(kMinOuterWidth, kMinOuterHeight) - frame).expandedTo(kMinClient);
    setMinimumSize(minimum);
    if (untouched) {
      InitialClient = minimum;
      resize(minimum);
    }
  }
  EntryLine->resize(width() + Frame.width() - kEntryMargin, EntryLine->height());
  // The controls beside the result line come into view as the window is widened. At the
  // minimum width none of them may show, though a frame narrower than the layout allows for
  // (none at all, or thin ones at a high scale) leaves room for the first few pixels of one.
  const bool widened = width() > minimumWidth();
  for (QWidget* control :
       std::initializer_list<QWidget*>{AngleModeSelector, DigitsBox, DisplayModeSelector,
                                       SwapCommasBox, AddressLabel, ContactLabel}) {
    control->setVisible(widened);
  }
}

void MainWindow::ExprKeypress() {
  const std::string entry = Utf8ToCp1252(EntryLine->lineEdit()->text().toStdString());
  EntryLine->hidePopup();
  Calc.SetDisplayItem(SelectedLayout(DisplayModeSelector->ItemIndex()));
  Calc.SetDigitsText(DigitsBox->text().toStdString());
  Calc.SetSwapCommas(SwapCommasBox->isChecked());
  const EnterOutcome outcome = Calc.Enter(entry);
  if (outcome.Fault) {
    QMessageBox::critical(this, kCaption, QString::fromStdString(FaultMessage(*outcome.Fault)));
    return;
  }
  if (!outcome.Evaluated) return;
  ResultLine->setText(QString::fromStdString(outcome.ResultText));
  ResultLine->home(false);  // the sign and the leading digits matter most; the rest scrolls
  SetTextColour(ResultLine,
                outcome.Colour == ResultColour::kBlack ? QColor(Qt::black) : QColor(Qt::red));
  AnnounceResult(*this, ResultLine->text());  // the focus stays in the entry line
  if (outcome.Colour != ResultColour::kBlack) return;
  DigitsBox->setText(QString::fromStdString(Calc.DigitsText()));
  if (outcome.SelectFirstDisplayItem) DisplayModeSelector->SetItemIndex(0);
  if (outcome.Added.Inserted) Saver->Add(outcome.Trimmed);
  ShowHistory(outcome.Added);
}

void MainWindow::ComboBox1Change() { SetTextColour(ResultLine, kGrey); }

void MainWindow::RadioGroup1Click() {
  Calc.SetAngleMode(AngleModeSelector->ItemIndex() == 0 ? AngleMode::kDegrees
                                                        : AngleMode::kRadians);
}

std::string MainWindow::SaveHistoryNow() {
  return SaveErrorMessage(Saver->Flush(), HistoryFilePlace.File, HistoryFilePlace.FolderToMake);
}

bool MainWindow::FormCloseQuery() {
  // What is in the file already is not applied again: a failed save keeps only its own part.
  const std::string message = SaveHistoryNow();
  if (message.empty()) return true;
  QMessageBox::critical(this, kCaption, QFile::decodeName(QByteArray::fromStdString(message)));
  // The user must still be able to end the program while the file cannot be written. The
  // question speaks German like the message before it.
  QMessageBox question(QMessageBox::Question, kCaption,
                       "Der Verlauf konnte nicht gespeichert werden. Velkaro 2 trotzdem beenden?",
                       QMessageBox::Yes | QMessageBox::No, this);
  question.button(QMessageBox::Yes)->setText("&Ja");
  question.button(QMessageBox::No)->setText("&Nein");
  question.setDefaultButton(QMessageBox::No);
  return question.exec() == QMessageBox::Yes;
}

void MainWindow::HelpScreen() { ShowHelp(this, Help); }

bool MainWindow::KeyDown(const QKeyEvent& event) {
  if (event.key() != Qt::Key_F1) return false;
  HelpScreen();
  return true;
}

// The list mirrors the history, while the entry line keeps what the user typed, its cursor and
// its selection untouched: a screen reader reads the line again whenever its text is replaced,
// even by the same text. An Enter changes at most the top row and the row of the item it pushed
// out, so only those are touched: a long history from the file does not slow down each Enter.
// Down in the entry line then starts at the top; the item picked before may still be the combo
// box's current one, since dropping it would empty the line (ListStepFromTop).
void MainWindow::ShowHistory(const std::optional<HistoryAddition>& addition) {
  QLineEdit* line = EntryLine->lineEdit();
  const QString entry = line->text();
  const int cursor = line->cursorPosition();
  const int selectionStart = line->selectionStart();
  const int selectionLength = line->selectionLength();
  const QSignalBlocker blocker(EntryLine);
  auto shown = [](const std::string& item) { return QString::fromStdString(Cp1252ToUtf8(item)); };
  if (!addition) {
    EntryLine->clear();
    for (const std::string& item : Calc.History()) EntryLine->addItem(shown(item));
  } else if (addition->Inserted) {
    EntryLine->insertItem(0, shown(Calc.History().front()));
    if (addition->Dropped) EntryLine->removeItem(static_cast<int>(addition->DroppedIndex));
  }
  // Only when the item pushed out was the current one does the combo box put another item's
  // text into the line; the user's text then goes back.
  if (line->text() != entry) {
    line->setText(entry);
    if (selectionLength > 0) {
      const bool cursorAtStart = cursor == selectionStart;
      line->setSelection(cursorAtStart ? selectionStart + selectionLength : selectionStart,
                         cursorAtStart ? -selectionLength : selectionLength);
    } else {
      line->setCursorPosition(cursor);
    }
  }
  ListFromTop = EntryLine->currentIndex() >= 0;
}

// Up and Down after an Enter, while the combo box still has the item picked before as current:
// Down and Page Down take the top item, Up and Page Up find nothing above.
bool MainWindow::ListStepFromTop(const QEvent& event) {
  if (!ListFromTop || EntryLine->view()->isVisible()) return false;
  bool down = false;
  if (event.type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    if (key.key() != Qt::Key_Down && key.key() != Qt::Key_PageDown && key.key() != Qt::Key_Up &&
        key.key() != Qt::Key_PageUp)
      return false;
    down = key.key() == Qt::Key_Down || key.key() == Qt::Key_PageDown;
  } else if (event.type() == QEvent::Wheel) {
    down = static_cast<const QWheelEvent&>(event).angleDelta().y() < 0;
  } else {
    return false;
  }
  ListFromTop = false;
  if (down && EntryLine->count() > 0) {
    EntryLine->setCurrentIndex(0);
    ComboBox1Change();  // picked, as the combo box's own step signals it
  }
  return true;
}

// Enter in the open list closes it and evaluates the item the user moved to, or the entry
// line's own text when no item was chosen.
void MainWindow::EnterFromPopup() {
  const QModelIndex chosen = EntryLine->view()->currentIndex();
  EntryLine->hidePopup();
  if (chosen.isValid()) EntryLine->setCurrentIndex(chosen.row());
  ExprKeypress();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EntryLine->view()) {
    if (IsListToggleKey(*event)) {
      EntryLine->hidePopup();
      return true;
    }
    if (!IsEnterKey(*event)) return false;
    EnterFromPopup();
    return true;
  }
  // The combo box passes its keys to its line edit without event filters, so Enter is taken
  // from whichever of the two receives it first.
  const bool entryLine = watched == EntryLine || watched == EntryLine->lineEdit();
  if (entryLine && IsEnterKey(*event)) {
    ExprKeypress();
    return true;
  }
  if (entryLine && IsListToggleKey(*event)) {
    EntryLine->showPopup();
    return true;
  }
  if (entryLine && ListStepFromTop(*event)) return true;
  if (watched == EntryLine->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
    HelpScreen();
    return false;
  }
  if ((entryLine || watched == ResultLine) && event->type() == QEvent::KeyPress) {
    return KeyDown(static_cast<const QKeyEvent&>(*event));
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (!KeyDown(*event)) QWidget::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

// The frame of an X11 window becomes known when the window manager has framed it, which
// shows as a move rather than a resize.
void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FormResize();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!ShownOnce) {
    // As in a dialog, the entry line starts with its text selected, so typing replaces it.
    ShownOnce = true;
    EntryLine->setFocus();
    EntryLine->lineEdit()->selectAll();
  }
  FormResize();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LocaleChange) Calc.SetNumberSettings(UserNumberSettings());
  // The window has no maximise box, yet some window managers (openbox) offer maximise in the
  // title bar all the same, whatever the hints say. A maximised window is made normal again:
  // the window manager then gives back the size it had.
  if (event->type() == QEvent::WindowStateChange && isMaximized()) {
    RefusingMaximise = !Frame.isEmpty();
    QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); });
  }
}

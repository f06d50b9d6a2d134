// The help window. It is a small-captioned tool window of the main window; the memo fills it,
// wraps the text at its width and cannot be edited.
#include "window/help_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "display/help_text.h"
#include "window/widget_look.h"

namespace {

// A read-only text box scrolls to the top and the end on Home and End, but ignores Ctrl+Home
// and Ctrl+End, the keys most text views use for it.
class ReadOnlyMemo : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool ctrl = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
      verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home
                                             ? QAbstractSlider::SliderToMinimum
                                             : QAbstractSlider::SliderToMaximum);
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
};

}  // namespace

QRect FitWithin(const QRect& wanted, const QRect& area) {
  const QSize size = wanted.size().boundedTo(area.size());
  const int x = std::clamp(wanted.x(), area.x(), area.x() + area.width() - size.width());
  const int y = std::clamp(wanted.y(), area.y(), area.y() + area.height() - size.height());
  return {QPoint(x, y), size};
}

HelpWindow::HelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool), TextView(new ReadOnlyMemo(this)) {
  setObjectName("Form2");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Velkaro Help");
  setWindowIcon(QIcon(":/icons/velkaro2-help.png"));
  setFont(SansSerifFont(11));

  TextView->setObjectName("Memo1");
  TextView->setAccessibleName("help");
  TextView->setAccessibleDescription("how to calculate with Velkaro 2");
  TextView->setReadOnly(true);
  TextView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TextView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  TextView->setFont(CourierFont(13));
  SetTextColour(TextView, QColor(0x80, 0x00, 0x00));
  TextView->setPlainText(QString::fromStdString(HelpText()));
  // As in any viewer, Esc and Ctrl+W close the window, and so does the desktop's own close key.
  // One shortcut holds each key once: on X11 the close key is Ctrl+W too, and two shortcuts on
  // the same key are ambiguous, so that neither would fire.
  QList<QKeySequence> closeKeys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
  for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Close))
    if (!closeKeys.contains(key)) closeKeys.append(key);
  auto* closeShortcut = new QShortcut(this);
  closeShortcut->setKeys(closeKeys);
  connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(TextView);

  // The fixed place suits a screen of 96 dots per inch; on a smaller or more densely scaled
  // one the window would reach below the screen's edge.
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  const QRect initial =
      FitWithin(QRect(kInitialPosition, kInitialOuterSize), screen->availableGeometry());
  // Before the window manager frames the window its frame is unknown: the client takes the
  // whole outer size until then, and FitOuterSize takes the frame off once it is known.
  InitialOuter = initial.size();
  InitialClient = InitialOuter;
  resize(InitialClient);
  move(initial.topLeft());
}

void HelpWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitOuterSize();
}

void HelpWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitOuterSize();
}

void HelpWindow::FitOuterSize() {
  const QSize frame = FrameExtent(*this);
  if (frame == Frame) return;
  Frame = frame;
  if (size() == InitialClient) {
    InitialClient = InitialOuter - frame;
    resize(InitialClient);
  }
}

HelpWindow* ShowHelp(QWidget* owner, QPointer<HelpWindow>& help) {
  // A closed window is hidden at once but deleted only on a later turn of the event loop: it
  // is not brought back for that moment. A minimised one still counts as visible.
  if (help.isNull() || !help->isVisible()) help = new HelpWindow(owner);
  help->setWindowState(help->windowState() & ~Qt::WindowMinimized);
  help->show();
  help->raise();
  help->activateWindow();
  return help;
}

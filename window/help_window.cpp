// The help window. It is a small-captioned tool window of the main window; the memo fills it,
// wraps the text at its width and cannot be edited.
#include "window/help_window.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "window/help_text.h"
#include "window/widget_look.h"

TForm2::TForm2(QWidget* owner, bool& helpOpen)
    : QWidget(owner, Qt::Tool), Memo1(new QPlainTextEdit(this)), helpOpen_(helpOpen) {
  setObjectName("Form2");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Velkaro Help");
  setWindowIcon(QIcon(":/icons/velkaro2-help.png"));
  setFont(SansSerifFont(11));

  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setFont(CourierFont(13));
  SetTextColour(Memo1, QColor(0x80, 0x00, 0x00));
  Memo1->setPlainText(QString::fromStdString(HelpText()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);

  // Before the window manager frames the window its frame is unknown: the client takes the
  // whole outer size until then, and FitOuterSize takes the frame off once it is known.
  initialClient_ = kInitialOuterSize;
  resize(initialClient_);
  move(kInitialPosition);
  FormCreate();
}

void TForm2::FormCreate() { helpOpen_ = true; }

void TForm2::FormClose() { helpOpen_ = false; }

void TForm2::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TForm2::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitOuterSize();
}

void TForm2::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitOuterSize();
}

void TForm2::FitOuterSize() {
  const QSize frame = FrameExtent(*this);
  if (frame == frame_) return;
  frame_ = frame;
  if (size() == initialClient_) {
    initialClient_ = kInitialOuterSize - frame;
    resize(initialClient_);
  }
}

TForm2* ShowHelp(QWidget* owner, QPointer<TForm2>& form2, bool& helpOpen) {
  if (!helpOpen || form2.isNull()) form2 = new TForm2(owner, helpOpen);
  form2->setWindowState(form2->windowState() & ~Qt::WindowMinimized);
  form2->show();
  form2->raise();
  form2->activateWindow();
  return form2;
}

// The help window: a read-only text about the calculator, opened from the main window, one at
// a time, and deleted when closed so that the next request starts afresh.
#pragma once

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* owner);

  static constexpr QPoint kInitialPosition{110, 161};
  static constexpr QSize kInitialOuterSize{447, 299};

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void FitOuterSize();

  QPlainTextEdit* TextView;  // "Memo1": the help text, read-only

  QSize Frame;          // outer size minus client size, once the platform knows it
  QSize InitialOuter;   // the initial outer size, cut to the screen where it does not fit
  QSize InitialClient;  // the client size given at creation, until the user resizes
};

// The rectangle wanted, moved and if need be shrunk until it lies within area: its place and
// size stay where they fit.
QRect FitWithin(const QRect& wanted, const QRect& area);

// HelpScreen's work: brings the open help window forward, or creates, shows and brings
// forward a new one owned by owner and keeps it in help. Returns the window shown.
HelpWindow* ShowHelp(QWidget* owner, QPointer<HelpWindow>& help);

// What a screen reader hears of the main window: a name and a description for every control,
// speakable names for the selectors' symbols, and each new result or error spoken as it comes,
// while the focus stays in the entry line.
#pragma once

#include <QString>
#include <QWidget>

// Names and describes the main window's controls, found by their object names, from their
// captions and hints, and gives the window its ResultAnnouncer.
void DescribeControls(QWidget& form);

// Has the window's ResultAnnouncer speak a new result or error.
void AnnounceResult(QWidget& form, const QString& text);

// An invisible-to-the-eye child of the window whose accessible role is a notification. Screen
// readers on Linux speak a notification when it shows, wherever the focus is; a result line
// that changes while unfocused says nothing to them.
class ResultAnnouncer : public QWidget {
  Q_OBJECT

 public:
  explicit ResultAnnouncer(QWidget* parent);

  // Speaks the text: the result line's new result or error.
  void Announce(const QString& text);

  QString Message;  // the last text announced: the notification's name
};

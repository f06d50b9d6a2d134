// Pasting into a line edit through a conversion of the pasted text, on every road a paste
// takes: the paste keys, the context menu's Paste and, where the system has a selection, the
// middle button. Typing is left alone.
#pragma once

#include <QClipboard>
#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

class ConvertingPaste : public QObject {
 public:
  using Conversion = std::function<QString(const QString& pasted)>;

  // keyTarget: the widget that receives the keys meant for line (an editable combo box hands
  // them on to its line edit directly, past any event filter), or line itself.
  ConvertingPaste(QLineEdit* line, QWidget* keyTarget, Conversion convert);

  void Paste(QClipboard::Mode mode);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* Line;
  Conversion Convert;
};

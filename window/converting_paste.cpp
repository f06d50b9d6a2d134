// The roads of a paste into a line edit, each sent through one conversion.
#include "window/converting_paste.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

ConvertingPaste::ConvertingPaste(QLineEdit* line, QWidget* keyTarget, Conversion convert)
    : QObject(line), Line(line), Convert(std::move(convert)) {
  line->installEventFilter(this);
  if (keyTarget != line) keyTarget->installEventFilter(this);
}

void ConvertingPaste::Paste(QClipboard::Mode mode) {
  if (Line->isReadOnly()) return;
  const QString pasted = QGuiApplication::clipboard()->text(mode);
  if (pasted.isEmpty()) return;
  Line->insert(Convert(pasted));
}

bool ConvertingPaste::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
      Paste(QClipboard::Clipboard);
      return true;
    case QEvent::ContextMenu: {
      if (watched != Line) return false;
      // The line edit's own menu, whose Paste goes through the conversion instead. Its
      // actions have no names; Paste is the one that shows the paste key.
      QMenu* menu = Line->createStandardContextMenu();
      const QString pasteKey =
          '\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
      for (QAction* action : menu->actions()) {
        if (!action->text().endsWith(pasteKey)) continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this] { Paste(QClipboard::Clipboard); });
      }
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      // The press has already put the cursor where the user clicked.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (watched != Line || mouse->button() != Qt::MiddleButton ||
          !QGuiApplication::clipboard()->supportsSelection() ||
          !Line->rect().contains(mouse->position().toPoint()))
        return false;
      Line->deselect();
      Paste(QClipboard::Selection);
      return true;
    }
    default:
      return false;
  }
}

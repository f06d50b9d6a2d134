// Fonts, text colours and frame sizes shared by the main window and the help window.
#include "window/widget_look.h"

#include <QPalette>
#include <QWidget>

namespace {

QFont FontOf(const QStringList& families, QFont::StyleHint hint, int pixelSize) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(hint);
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

QFont SansSerifFont(int pixelSize) {
  return FontOf({"MS Sans Serif", "Liberation Sans", "DejaVu Sans"}, QFont::SansSerif, pixelSize);
}

QFont CourierFont(int pixelSize) {
  return FontOf({"Courier New", "Liberation Mono", "DejaVu Sans Mono"}, QFont::Monospace,
                pixelSize);
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Text, colour);
  }
  widget->setPalette(palette);
}

QSize FrameExtent(const QWidget& window) { return window.frameGeometry().size() - window.size(); }

// Fonts, text colours and frame sizes shared by the main window and the help window.
#include "window/widget_look.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "display/text_colour.h"

namespace {

// The colour a widget's text has on the classic light scheme, kept on the widget so that a
// change of colour scheme while the program runs can derive the readable one again.
constexpr char kClassicColourProperty[] = "velkaroClassicTextColour";

Rgb ToRgb(const QColor& colour) {
  return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
          static_cast<std::uint8_t>(colour.blue())};
}

// A label's text is drawn in the window's text colour on the window behind it; a text box's
// (a line edit, a memo) in the text colour on its base.
QPalette::ColorRole ForegroundOf(const QWidget* widget) {
  return qobject_cast<const QLabel*>(widget) != nullptr ? QPalette::WindowText : QPalette::Text;
}
QPalette::ColorRole BackgroundOf(const QWidget* widget) {
  return qobject_cast<const QLabel*>(widget) != nullptr ? QPalette::Window : QPalette::Base;
}

// Gives the widget's text, in every colour group, the readable form of its classic colour
// against the background the widget is drawn on (the base of a text box, the window behind a
// label), so that the colours that carry meaning survive a dark scheme.
void ApplyClassicColour(QWidget* widget) {
  const QColor classic = widget->property(kClassicColourProperty).value<QColor>();
  const QPalette scheme = QApplication::palette(widget);
  QPalette palette = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const Rgb shown =
        ReadableTextColour(ToRgb(classic), ToRgb(palette.color(group, BackgroundOf(widget))),
                           ToRgb(scheme.color(group, ForegroundOf(widget))));
    palette.setColor(group, ForegroundOf(widget), QColor(shown.Red, shown.Green, shown.Blue));
  }
  if (palette != widget->palette()) widget->setPalette(palette);
}

// Derives the text colour again whenever the widget's palette follows a new scheme: the
// desktop's theme changed, or the application was given another palette.
class SchemeFollower : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool schemeChanged = event->type() == QEvent::PaletteChange ||
                               event->type() == QEvent::ApplicationPaletteChange;
    if (schemeChanged && !Applying) {
      Applying = true;  // setting the palette sends PaletteChange again
      ApplyClassicColour(static_cast<QWidget*>(watched));
      Applying = false;
    }
    return false;
  }

 private:
  bool Applying = false;
};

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
  if (!widget->property(kClassicColourProperty).isValid()) {
    widget->installEventFilter(new SchemeFollower(widget));
  }
  widget->setProperty(kClassicColourProperty, colour);
  ApplyClassicColour(widget);
}

QSize FrameExtent(const QWidget& window) { return window.frameGeometry().size() - window.size(); }

double ApplicationScaleFactor() {
  bool ok = false;
  const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
  return ok && factor > 0 ? factor : 1.0;
}

QSize FrameAtScaleOne(QSize frame, double applicationScale) {
  return {qRound(frame.width() * applicationScale), qRound(frame.height() * applicationScale)};
}

// Small helpers both windows share: the two font families of the layout at pixel sizes, text
// colours that hold in every palette group and on every colour scheme, and the size of a
// window's frame.
#pragma once

#include <QColor>
#include <QFont>
#include <QSize>

class QWidget;

// "MS Sans Serif" where it exists, else a sans serif of similar metrics.
QFont SansSerifFont(int pixelSize);

// "Courier New" where it exists, else its metric twin Liberation Mono, else any monospace.
QFont CourierFont(int pixelSize);

// Sets the text colour of a label, line edit or text box for the active, inactive and disabled
// groups, so the colour does not change when the window loses focus. `colour` is the colour on
// a light scheme, where it is used exactly; on a dark scheme the text takes a readable colour
// of the same meaning, and it follows the scheme when that changes while the program runs.
void SetTextColour(QWidget* widget, const QColor& colour);

// Outer (frame) size minus client size of a top-level window; empty while the platform has not
// framed the window, and always on a display without a window manager.
QSize FrameExtent(const QWidget& window);

// The scale this program alone is drawn at (QT_SCALE_FACTOR), beyond the desktop's own; 1 when
// unset or not a positive number, as Qt takes it.
double ApplicationScaleFactor();

// A frame extent in the program's pixels, as it measured at scale 1. The window manager draws
// the frame without the program's own scale, so at scale 2 its title bar covers half as many
// of the program's pixels; a layout that takes the frame off an outer size must take it as it
// was at scale 1 to come out as the scale-1 layout times the scale.
QSize FrameAtScaleOne(QSize frame, double applicationScale);

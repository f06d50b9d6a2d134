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

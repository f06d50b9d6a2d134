// Which display platform the window runs on. It is meant to stay above other windows, and only
// X11 lets a window ask for that: a Wayland compositor decides it alone. So an X display
// (XWayland in a Wayland session) is preferred, and where there is none the window runs on
// Wayland and says once that keeping it on top is up to the desktop.
#pragma once

#include <QString>
#include <string>

class QLineEdit;

// The value for QT_QPA_PLATFORM, from the environment's QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY (null or empty when unset); empty to leave Qt its own choice. A platform the
// user chose stands. With an X display: X11, falling back to Wayland where there is one (the
// display may be a stale name). Without one but with Wayland: Wayland, which Qt 6.4 would not
// try on its own outside a session that names itself Wayland.
std::string ChoosePlatform(const char* chosen, const char* display, const char* waylandDisplay);

// ChoosePlatform on this process's environment, set into it before the application starts.
void RequestPlatform();

// Whether on this platform (QGuiApplication::platformName()) keeping the window on top is the
// desktop's affair rather than the window's.
bool KeepingOnTopIsUpToTheDesktop(const QString& platformName);

// What the window says about it, once, where the result will show.
extern const char kKeepOnTopNote[];

// On such a platform (the application's): the note in the result line, until the first result
// replaces it, its longer form as the line's tooltip, and that on standard error too.
void NoteKeepingOnTop(QLineEdit* resultLine);

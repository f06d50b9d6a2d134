// Velkaro 2's start-up: the floating-point unit and the locale's number settings, then the
// application and its main window with its engine, centred on the screen.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <csignal>
#include <cstdio>

#include "history/history_place.h"
#include "display/number_settings.h"
#include "engine/evaluate.h"
#include "window/main_window.h"
#include "window/platform_choice.h"
#include "window/session_end.h"

int main(int argc, char* argv[]) {
  SetUpFloatingPointUnit();
  // Under a file-size limit (ulimit -f) a save's write then fails with EFBIG and is reported
  // like a full disk, instead of the signal ending the program with the entries unsaved.
  std::signal(SIGXFSZ, SIG_IGN);
  const NumberSettings settings = UserNumberSettings();

  // The window stays above others only where the display server lets a client ask for it:
  // Wayland compositors ignore the request, XWayland honours it. So X11 comes first, unless
  // the user chose a platform; without an X display, Wayland.
  RequestPlatform();

  QApplication app(argc, argv);
  // The name captions message boxes. No separate display name is set: Qt would append it to
  // the help window's title.
  QApplication::setApplicationName("Velkaro 2");
  // The application id names the installed menu entry and icons. The icon theme's pictures
  // are drawn for every size; the built-in one serves a copy run from its own folder.
  constexpr char kAppId[] = "example.velkaro.Velkaro2";
  QGuiApplication::setDesktopFileName(kAppId);
  QApplication::setWindowIcon(QIcon::fromTheme(kAppId, QIcon(":/icons/velkaro2.png")));

  // An ending signal ends the program from inside the event loop, once its save is done.
  MainWindow mainWindow(
      settings, ChooseHistoryPlace(
                    QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()));
  mainWindow.show();
  // No one can answer a question at a logout: a failure goes to standard error.
  SessionEnd sessionEnd([&mainWindow] {
    const std::string message = mainWindow.SaveHistoryNow();
    if (!message.empty()) std::fprintf(stderr, "Velkaro2: %s\n", message.c_str());
  });
  return app.exec();
}

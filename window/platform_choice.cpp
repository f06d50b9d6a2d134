// The display platform chosen at start-up, and the note on Wayland about staying on top.
#include "window/platform_choice.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>

namespace {

// Picks Qt's display platform from environment variables before the application object exists,
// then, once Qt runs, asks which platform it really got and shows the notice only on Wayland.
bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

constexpr char kKeepOnTopHint[] =
    "This desktop (Wayland) decides which windows stay on top. To keep Velkaro 2 above the "
    "others, use the desktop's own setting, such as \"Keep Above Others\" in the window menu.";

}  // namespace

const char kKeepOnTopNote[] = "On top: desktop's Keep Above";

std::string ChoosePlatform(const char* chosen, const char* display, const char* waylandDisplay) {
  if (IsSet(chosen)) return {};
  // Qt tries the list left to right: DISPLAY=":0" with WAYLAND_DISPLAY="wayland-0" gives
  // "xcb;wayland".
  if (IsSet(display)) return IsSet(waylandDisplay) ? "xcb;wayland" : "xcb";
  if (IsSet(waylandDisplay)) return "wayland";
  return {};
}

void RequestPlatform() {
  const std::string platform = ChoosePlatform(
      std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  // Overwriting (1) matters when the variable exists but is empty: IsSet counts that as unset, yet
  // setenv with 0 would keep it.
  if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

bool KeepingOnTopIsUpToTheDesktop(const QString& platformName) {
  // A prefix test, so variants such as "wayland-egl" match too.
  return platformName.startsWith(QLatin1String("wayland"));
}

void NoteKeepingOnTop(QLineEdit* resultLine) {
  if (!KeepingOnTopIsUpToTheDesktop(QGuiApplication::platformName())) return;
  resultLine->setText(kKeepOnTopNote);
  // setText leaves the cursor at the end; moving it home shows a long note from its beginning.
  resultLine->home(false);
  resultLine->setToolTip(kKeepOnTopHint);
  std::fprintf(stderr, "Velkaro 2: %s\n", kKeepOnTopHint);
}

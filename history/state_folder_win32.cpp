// The user's state folder on Windows: "Velkaro2" in the roaming application data folder
// (%APPDATA%), where an installed copy under Program Files keeps its history. Paths use "/",
// which every Windows call takes, so that the history's path handling has one separator. The
// folder itself is made by the first save's walk (ReachFolder), inheriting the profile's access
// list, which lets only the user (and the system and administrators) in: mode 0700's
// counterpart.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "history/state_folder.h"
#include "text/utf16_win32.h"

namespace {

constexpr const char* kFolderName = "Velkaro2";

std::string WithForwardSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  while (path.size() > 3 && path.back() == '/') path.pop_back();
  return path;
}

bool Absolute(const char* path) {
  return path != nullptr && ((path[0] != '\0' && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
                             (path[0] == '\\' && path[1] == '\\'));
}

}  // namespace

std::optional<std::string> StateFolderPath(const char* appData, const char*) {
  if (!Absolute(appData)) return std::nullopt;
  std::string folder = WithForwardSlashes(appData);
  if (folder.back() != '/') folder += '/';
  return folder + kFolderName;
}

std::optional<std::string> StateFolderPath() {
  PWSTR path = nullptr;
  if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path) != S_OK) {
    ::CoTaskMemFree(path);
    return std::nullopt;
  }
  const std::string utf8 = WideToUtf8(path);
  ::CoTaskMemFree(path);
  return StateFolderPath(utf8.c_str(), nullptr);
}

// Windows has no root that could run under another user's environment: an administrator's
// process is still its user's, with that user's %APPDATA%, and there is no sudo to keep another
// user's variables. What root must beware of on POSIX cannot happen here.
bool NamedForAnotherUser(const char*, uid_t, const char*) { return false; }

// The application data folder stands where XDG_STATE_HOME does; no password database lends a
// home: Windows' known folder is found from the user's token, not from the environment.
std::optional<std::string> StateFolderPath(const StateFolderInputs& inputs) {
  return StateFolderPath(inputs.XdgStateHome, nullptr);
}

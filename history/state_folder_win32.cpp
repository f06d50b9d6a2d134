// The user's state folder on Windows: "Velkaro2" in the roaming application data folder
// (%APPDATA%), where an installed copy under Program Files keeps its history. Paths use "/",
// which every Windows call takes, so that the history's path handling has one separator.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <cerrno>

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

// The folder inherits the profile's access list, which lets only the user (and the system and
// administrators) in: the counterpart of mode 0700.
bool MakeStateFolder(const std::string& folder) {
  // Each missing component from the top down, after the drive ("C:/") or the share.
  const std::size_t first = folder.find('/', folder.size() > 2 && folder[1] == ':' ? 3 : 2);
  for (std::size_t slash = first;; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (!::CreateDirectoryW(Utf8ToWide(prefix).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      errno = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
      return false;
    }
    if (slash == std::string::npos) break;
  }
  const DWORD attributes = ::GetFileAttributesW(Utf8ToWide(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// The user's state folder on Windows: "Velkaro2" in the roaming application data folder
// (%APPDATA%), where an installed copy under Program Files keeps its history. Paths use "/",
// which every Windows call takes, so that the history's path handling has one separator.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <cerrno>

#include "history/state_folder.h"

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

std::wstring Wide(const std::string& utf8) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
  wide.resize(wide.size() - 1);
  return wide;
}

}  // namespace

// On Windows the first value is the application data folder (%APPDATA%); the second is not used.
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
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8.data(), size, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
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
    if (!::CreateDirectoryW(Wide(prefix).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      errno = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
      return false;
    }
    if (slash == std::string::npos) break;
  }
  const DWORD attributes = ::GetFileAttributesW(Wide(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// The user's state folder, found and created by the base-directory rule.
#include "history/state_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr const char* kFolderName = "velkaro2";

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// "/" becomes "", so that appending "/name" never doubles a slash.
std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::optional<std::string> StateFolderPath(const char* xdgStateHome, const char* home) {
  if (Absolute(xdgStateHome)) return WithoutTrailingSlashes(xdgStateHome) + "/" + kFolderName;
  if (Absolute(home))
    return WithoutTrailingSlashes(home) + "/.local/state/" + kFolderName;
  return std::nullopt;
}

std::optional<std::string> StateFolderPath() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    // A process started without HOME (a service, `env -i`) still belongs to a user.
    if (const passwd* entry = ::getpwuid(::getuid())) home = entry->pw_dir;
  }
  return StateFolderPath(std::getenv("XDG_STATE_HOME"), home);
}

bool MakeStateFolder(const std::string& folder) {
  // Each missing component from the top down; an existing one is left as it is.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// The user's state folder, found by the base-directory rule, and root kept out of the places
// another user's environment names.
#include "history/state_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

// Builds the state folder's path from environment values and the password database, without
// creating or opening the folder. The overload without arguments gathers the inputs, the one
// taking the struct decides whose home counts, and the two-pointer one joins the names. For root,
// ownership on disk is looked up in between, so the answer can depend on which folders exist at
// that moment.
constexpr const char* kFolderName = "velkaro2";

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }
bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

// "/" becomes "", so that appending "/name" never doubles a slash.
std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// The owner of what path names, or of the nearest folder above it that exists.
std::optional<uid_t> OwnerOfNearest(std::string path) {
  // Any failed stat moves one name up, not just a missing file: with only /a there, "/a/b/c" is
  // tried, then "/a/b", then "/a", whose owner is returned.
  for (;;) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return info.st_uid;
    const std::size_t slash = WithoutTrailingSlashes(path).rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
}

}  // namespace

std::optional<std::string> StateFolderPath(const char* xdgStateHome, const char* home) {
  if (Absolute(xdgStateHome)) return WithoutTrailingSlashes(xdgStateHome) + "/" + kFolderName;
  if (Absolute(home))
    return WithoutTrailingSlashes(home) + "/.local/state/" + kFolderName;
  return std::nullopt;
}

bool NamedForAnotherUser(const char* path, uid_t uid, const char* sudoUid) {
  if (uid != 0) return false;
  if (Set(sudoUid)) return true;
  if (!Set(path)) return false;
  std::string named(path);
  if (named[0] != '/') {
    char working[PATH_MAX];
    // Without a working folder a relative path cannot be placed, so root is kept out.
    if (::getcwd(working, sizeof working) == nullptr) return true;
    named = std::string(working) + "/" + named;
  }
  const std::optional<uid_t> owner = OwnerOfNearest(named);
  return !owner || *owner != uid;
}

std::optional<std::string> StateFolderPath(const StateFolderInputs& inputs) {
  const char* passwordHome = inputs.PasswordHome ? inputs.PasswordHome->c_str() : nullptr;
  // A relative XDG_STATE_HOME is not checked because the path rule ignores it anyway; HOME is
  // checked even when XDG_STATE_HOME would win.
  const bool foreign =
      NamedForAnotherUser(inputs.Home, inputs.Uid, inputs.SudoUid) ||
      (Absolute(inputs.XdgStateHome) &&
       NamedForAnotherUser(inputs.XdgStateHome, inputs.Uid, inputs.SudoUid));
  if (foreign) return StateFolderPath(nullptr, passwordHome);
  // A HOME that is set but relative does not fall back to the password home.
  return StateFolderPath(inputs.XdgStateHome, Set(inputs.Home) ? inputs.Home : passwordHome);
}

std::optional<std::string> StateFolderPath() {
  const uid_t uid = ::geteuid();
  std::optional<std::string> passwordHome;
  // getpwuid's entry may be overwritten by a later call, so the home is copied into a string.
  if (const passwd* entry = ::getpwuid(uid); entry != nullptr && entry->pw_dir != nullptr)
    passwordHome = entry->pw_dir;
  return StateFolderPath({std::getenv("XDG_STATE_HOME"), std::getenv("HOME"),
                          std::getenv("SUDO_UID"), uid, passwordHome});
}

// The choice of the history file's place, from the executable's folder, the environment and the
// user the program runs as.
#include "history/history_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "history/own_files.h"
#include "history/state_folder.h"

namespace {

// A history away from the program's folder is the user's own business: only the user reads it.
constexpr mode_t kPrivateFileMode = 0600;

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace

std::string HistoryFilePath(std::string_view executablePath) {
  const std::size_t slash = executablePath.rfind('/');
  const std::size_t dot = executablePath.rfind('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
    executablePath = executablePath.substr(0, dot);
  std::string path(executablePath);
  path += ".SAV";
  return path;
}

HistoryPlace ChooseHistoryPlace(const HistoryPlaceInputs& inputs) {
  if (inputs.ExplicitFile != nullptr && inputs.ExplicitFile[0] != '\0')
    return {inputs.ExplicitFile, {}, kPrivateFileMode};
  if (inputs.Uid != 0 && OwnWritableFolder(FolderOf(inputs.ExecutablePath), inputs.Uid))
    return {HistoryFilePath(inputs.ExecutablePath), {}, 0644};
  if (!inputs.StateFolder) return {{}, {}, kPrivateFileMode};
  return {*inputs.StateFolder + "/" + kStateHistoryName, *inputs.StateFolder, kPrivateFileMode};
}

HistoryPlace ChooseHistoryPlace(std::string_view executablePath) {
  const uid_t uid = ::geteuid();
  const char* explicitFile = std::getenv(kHistoryFileVariable);
  // Root under another user's environment keeps its history in its own state folder.
  if (NamedForAnotherUser(explicitFile, uid, std::getenv("SUDO_UID"))) explicitFile = nullptr;
  return ChooseHistoryPlace({executablePath, explicitFile, StateFolderPath(), uid});
}

// Where the history file lives: beside the program for portable use, in the user's state
// folder when the program's folder is not the user's own, or where VELKARO2_HISTORY says.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "history/own_files.h"

// The environment variable that names the history file explicitly.
inline constexpr const char* kHistoryFileVariable = "VELKARO2_HISTORY";

// The file's name in the state folder.
inline constexpr const char* kStateHistoryName = "Velkaro2.SAV";

struct HistoryPlace {
  std::string File = {};          // the history file; empty when no place could be found
  std::string FolderToMake = {};  // the state folder, made (mode 0700) before the file is
                                  // first written; empty when the file's folder must exist
  mode_t NewFileMode = 0644;      // for a file written where none was (the umask applies)
  PlaceProblem Problem = PlaceProblem::kNone;  // why the place is not used; kNone: it is
  std::string RefusedAt = {};     // the folder or link that made it so
};

// The executable's path with its extension (what follows the last "." after the last "/")
// replaced by ".SAV", or ".SAV" appended when there is none.
std::string HistoryFilePath(std::string_view executablePath);

// What the choice depends on, so that it is testable without touching the environment.
struct HistoryPlaceInputs {
  std::string_view ExecutablePath;
  const char* ExplicitFile;                // VELKARO2_HISTORY's value; nullptr when unset
  std::optional<std::string> StateFolder;  // StateFolderPath()
  uid_t Uid;                               // the user the program runs as
};

// VELKARO2_HISTORY when it is set and not empty, used as it is. Otherwise beside the
// executable when its folder belongs to the user, who may write into it, and nobody else may;
// else Velkaro2.SAV in the state folder. Root never gets the place beside the executable: its own
// folders cannot be told from the system's (/usr/bin belongs to root).
HistoryPlace ChooseHistoryPlace(const HistoryPlaceInputs& inputs);

// The same for this process, run from executablePath. Root ignores a VELKARO2_HISTORY that
// another user's environment set or that names another user's place (NamedForAnotherUser).
HistoryPlace ChooseHistoryPlace(std::string_view executablePath);

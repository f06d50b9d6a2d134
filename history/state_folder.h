// Where Velkaro 2 keeps what it remembers for one user between runs (the history when it cannot
// live beside the program, the command line's prompt history): the user's state folder.
#pragma once

#include <optional>
#include <string>

// "$XDG_STATE_HOME/velkaro2", or "$HOME/.local/state/velkaro2" when XDG_STATE_HOME is unset,
// empty or not an absolute path (relative values are ignored, as the base-directory rule says).
// Nothing when neither gives an absolute path. The arguments are the two variables' values
// (nullptr for unset), so the rule is testable without touching the environment. On Windows
// (state_folder_win32.cpp) the first is the application data folder, %APPDATA%, and the result
// "<it>/Velkaro2" with "/" between the folders; the second is not used.
std::optional<std::string> StateFolderPath(const char* xdgStateHome, const char* home);

// The same for this process: the environment, and the password database's home folder when
// HOME is unset or empty.
std::optional<std::string> StateFolderPath();

// Creates the folder and every missing parent with mode 0700 (only the user may look into what
// the program remembers; on Windows the profile's inherited access list does the same). True when the folder exists afterwards; errno tells why not.
bool MakeStateFolder(const std::string& folder);

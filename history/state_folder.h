// Where Velkaro 2 keeps what it remembers for one user between runs (the history when it cannot
// live beside the program, the command line's prompt history): the user's state folder.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// "$XDG_STATE_HOME/velkaro2", or "$HOME/.local/state/velkaro2" when XDG_STATE_HOME is unset,
// empty or not an absolute path (relative values are ignored, as the base-directory rule says).
// Nothing when neither gives an absolute path. The arguments are the two variables' values
// (nullptr for unset), so the rule is testable without touching the environment. On Windows
// (state_folder_win32.cpp) the first is the application data folder, %APPDATA%, and the result
// "<it>/Velkaro2" with "/" between the folders; the second is not used.
std::optional<std::string> StateFolderPath(const char* xdgStateHome, const char* home);

// Whether root must not use a place its environment names: the environment is another user's
// (sudo sets SUDO_UID, and with -E keeps that user's HOME, XDG_STATE_HOME and VELKARO2_HISTORY),
// or what path names, or the nearest folder above it that exists, belongs to another user.
// Root writing there would leave files the user cannot remove, or write where the user
// chooses. Never for other users: their environment is their own. path: nullptr for unset.
// Never on Windows, where no process is root and no sudo hands over an environment.
bool NamedForAnotherUser(const char* path, uid_t uid, const char* sudoUid);

// What the state folder depends on, so that the choice is testable without the environment.
struct StateFolderInputs {
  const char* XdgStateHome;                 // nullptr: unset
  const char* Home;                         // nullptr: unset
  const char* SudoUid;                      // nullptr: unset
  uid_t Uid;                                // the user the program runs as
  std::optional<std::string> PasswordHome;  // that user's home in the password database
};

// The base-directory rule on the environment, with the password database's home when HOME is
// unset or empty (a service, `env -i`). Root whose environment is another user's (see
// NamedForAnotherUser) takes its own home from the password database instead, ignoring both
// variables. Nothing when no absolute folder is found: the run then keeps no history there.
std::optional<std::string> StateFolderPath(const StateFolderInputs& inputs);

// The same for this process. On Windows the known folder of the user's roaming application
// data, whatever the environment says.
std::optional<std::string> StateFolderPath();

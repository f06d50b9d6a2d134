// The prompt's line history file in the user's state folder: each line appended as it is
// entered, so that a killed prompt loses at most the line being typed, and cut to its last
// lines at the end by replacing the file whole, never by rewriting it in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The file keeps the line editor's own format, which earlier versions of the program wrote and
// read: a first line "_HiStOrY_V2_", then one line per entry with blanks, controls, bytes
// beyond ASCII and the backslash written as escapes ("\040", "\\").
std::string EncodeHistoryLine(std::string_view line);
std::string DecodeHistoryLine(std::string_view encoded);

class PromptHistory {
 public:
  static constexpr std::size_t kLines = 500;
  static constexpr const char* kFileName = "velkaro2-cli.history";

  // folder: the user's state folder (made on the first line appended), or empty for none.
  explicit PromptHistory(std::string folder, std::string name = kFileName);

  // The lines kept, oldest first, at most kLines. A problem with the folder, a link or the file
  // (another user's, not a regular file, too large, not a line history) gives a warning and
  // keeps the history from being written this run: a file the program cannot read whole is
  // never replaced. A file that is empty, or absent, is an empty history.
  std::vector<std::string> Load(std::string& warning);

  // Appends one line; false with a warning when it could not (the file stays as it was).
  bool Append(std::string_view line, std::string& warning);

  // Cuts the file to its last kLines lines when it has grown beyond them, by a new file that
  // replaces it (same mode); false with a warning when that failed.
  bool Finish(std::string& warning);

  bool Kept() const { return Usable; }
  const std::string& Path() const { return Shown; }

 private:
  std::string Folder;  // the state folder
  std::string Target;  // the file, its links followed once
  std::string Shown;   // the path as messages name it
  bool Usable = false;
  bool Appended = false;
};

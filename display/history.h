// The history: the entry line's drop-down list of expressions that evaluated successfully,
// and the file that keeps it between runs.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "display/history_place.h"

// Items as Windows-1252 bytes; index 0 is position 1, the top of the list.
using HistoryList = std::vector<std::string>;

inline constexpr std::size_t kHistoryAddLimit = 36;

// What a history file may hold. A file the program wrote holds 36 lines of at most
// kEntryReadLength characters (under 10 KiB); a longer one is kept as it is, within these
// bounds. A file beyond either bound counts as unreadable, never as a list cut short, so it is
// never replaced. The item bound keeps each Enter's duplicate test, which compares every item,
// far below a millisecond.
inline constexpr std::size_t kHistoryByteLimit = std::size_t{1} << 20;  // 1 MiB
inline constexpr std::size_t kHistoryItemLimit = 1024;

// The items of a history file's bytes: CR LF, a lone CR and a lone LF each end a line; a NUL
// ends the text; a line end at the very end makes no empty item. Stops after maxItems + 1
// items, so that a caller can tell a list over its bound without building all of it.
HistoryList ParseHistory(std::string_view bytes,
                         std::size_t maxItems = std::numeric_limits<std::size_t>::max());

// Every item followed by CR LF.
std::string SerializeHistory(const HistoryList& items);

// Adds a successful expression: nothing when an item equals it after upper-casing a..z;
// otherwise it goes to the top, and the item pushed to position 37 goes. True when it went in.
bool AddToHistory(HistoryList& items, std::string_view text);

// What reading the file found. Only kLoaded and kNoFile leave the file free to be replaced.
enum class LoadStatus {
  kLoaded,        // read whole
  kNoFile,        // nothing there
  kNoAccess,      // no permission to read it
  kFolder,        // a folder of that name is in the way
  kNotAFile,      // a FIFO, a device or a socket
  kTooLarge,      // over kHistoryByteLimit
  kTooManyItems,  // over kHistoryItemLimit
  kReadError,     // the system failed to read it
};

struct LoadedHistory {
  HistoryList Items;  // empty unless kLoaded
  LoadStatus Status;
};

// Reads the file whole, within the bounds.
LoadedHistory LoadHistory(const std::string& path);

enum class SaveResult { kSaved, kNothingToSave, kNotRead, kCannotCreate, kWriteFailed };

// Writes the list to the file: nothing for an empty list; otherwise into a temporary file in
// the same folder that then replaces the file, so a failed save never loses the earlier
// history. A symbolic link is written through to its target; an earlier file's mode and, where
// the system permits, its owner carry over; a new file gets newFileMode.
SaveResult SaveHistory(const HistoryList& items, const std::string& path,
                       mode_t newFileMode = 0644);

// What closing the window did with the history.
struct CloseOutcome {
  SaveResult Result;
  LoadStatus Reading;  // for kNotRead: why the file could not be read
};

// Closing: reads the file again and applies this run's additions (oldest first, by the same
// rule as AddToHistory) onto what it holds now, so that another window's entries saved
// meanwhile stay. Writes nothing when nothing was added, and never replaces a file that exists
// but could not be read whole (a folder in the way counts as a file that cannot be created).
CloseOutcome SaveAdditions(const HistoryList& added, const HistoryPlace& place);

// The message for a failed close, "Datei <path> kann nicht erstellt werden.",
// "Stream-Write-Fehler." or the reason the file was not read; empty when nothing failed.
std::string SaveErrorMessage(const CloseOutcome& outcome, const std::string& path);

// The history: the entry line's drop-down list of expressions that evaluated successfully,
// and the file that keeps it between runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_place.h"
#include "history/own_files.h"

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

// What one addition did to the list, so that a view mirroring it changes the same rows.
struct HistoryAddition {
  bool Inserted = false;               // the text went to the top
  std::optional<std::string> Dropped;  // the item pushed to position 37, no longer in the list
  std::size_t DroppedIndex = 0;        // where Dropped stood once the text was on top
};

// Adds a successful expression: nothing when an item equals it after upper-casing a..z;
// otherwise it goes to the top, and the item pushed to position 37 goes.
HistoryAddition AddToHistory(HistoryList& items, std::string_view text);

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
  kRefused,       // a link that another user planted, or that leads to another user's file
};

struct LoadedHistory {
  HistoryList Items;  // empty unless kLoaded
  LoadStatus Status;
};

// The place as the run uses it from its start to its end: the links at the file's name followed
// once (only the user's own, to the user's own file), so that loading and every save use the
// same file; a way through a folder or a link another user could change is refused (Problem,
// RefusedAt).
HistoryPlace ResolveHistoryPlace(HistoryPlace place);

// Reads the file whole, within the bounds, reached as ReachFile reaches it.
LoadedHistory LoadHistory(const std::string& path);
// The same for a place; nothing (kRefused) from a refused one.
LoadedHistory LoadHistory(const HistoryPlace& place);

enum class SaveResult {
  kSaved,
  kNothingToSave,
  kNotRead,       // the file is there but could not be read whole, so it stays
  kCannotCreate,
  kWriteFailed,
  kBusy,          // another process held the folder's lock for the whole wait
  kRefused,       // the place is not the user's own (CloseOutcome::Problem says how)
};

// Writes the list to the file: nothing for an empty list; otherwise into a temporary file in
// the same folder that then replaces the file, so a failed save never loses the earlier
// history. A symbolic link of the user's own is written through to its target; an earlier
// file's mode and, where the system permits, its owner carry over; a new file gets newFileMode.
SaveResult SaveHistory(const HistoryList& items, const std::string& path,
                       mode_t newFileMode = 0644);

// What closing the window did with the history.
struct CloseOutcome {
  SaveResult Result;
  LoadStatus Reading;                           // for kNotRead: why the file could not be read
  PlaceProblem Problem = PlaceProblem::kNone;   // for kRefused: what is wrong with the place
  std::string RefusedAt = {};                   // for kRefused: the folder or link refused
};

// Saving: reads the file again and applies the additions (oldest first, by the same rule as
// AddToHistory) onto what it holds now, so that another window's entries saved meanwhile stay.
// Read, merge and replace hold the folder's lock, waiting at most lockWait for another save;
// what such a save left behind when it was killed is removed. Writes nothing when nothing was
// added, and never replaces a file that exists but could not be read whole (a folder in the
// way counts as a file that cannot be created).
CloseOutcome SaveAdditions(const HistoryList& added, const HistoryPlace& place,
                           std::chrono::milliseconds lockWait = kFolderLockWait);

// The message for a failed save, "Datei <path> kann nicht erstellt werden.",
// "Stream-Write-Fehler.", the reason the file was not read or the place refused; empty when
// nothing failed. folder: the state folder, named when it is the one refused.
std::string SaveErrorMessage(const CloseOutcome& outcome, const std::string& path,
                             const std::string& folder = {});

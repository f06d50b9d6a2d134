// The history: the entry line's drop-down list of expressions that evaluated successfully,
// and the file beside the executable that keeps it between runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Items as Windows-1252 bytes; index 0 is position 1, the top of the list.
using HistoryList = std::vector<std::string>;

inline constexpr std::size_t kHistoryAddLimit = 36;

// The executable's path with its extension (what follows the last "." after the last "/")
// replaced by ".SAV", or ".SAV" appended when there is none.
std::string HistoryFilePath(std::string_view executablePath);

// The items of a history file's bytes: CR LF, a lone CR and a lone LF each end a line; a NUL
// ends the text; a line end at the very end makes no empty item.
HistoryList ParseHistory(std::string_view bytes);

// Every item followed by CR LF.
std::string SerializeHistory(const HistoryList& items);

// Adds a successful expression: nothing when an item equals it after upper-casing a..z;
// otherwise it goes to the top, and the item pushed to position 37 goes.
void AddToHistory(HistoryList& items, std::string_view text);

// The items of the file, or an empty list on any failure.
HistoryList LoadHistory(const std::string& path);

enum class SaveResult { kSaved, kNothingToSave, kCannotCreate, kWriteFailed };

// Writes the list to the file: nothing for an empty list; otherwise into a temporary file in
// the same folder that then replaces the file, so a failed save never loses the earlier history.
SaveResult SaveHistory(const HistoryList& items, const std::string& path);

// The message for a failed save: "Datei <path> kann nicht erstellt werden." or
// "Stream-Write-Fehler."; empty for a save that did not fail.
std::string SaveErrorMessage(SaveResult result, const std::string& path);

// The history list and its file: parsing and writing the lines, adding an entry, and loading
// and saving the file so that a failed or concurrent save never loses a history saved before.
#include "history/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "engine/short_string.h"
#include "history/own_files.h"
#include "history/state_folder.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The reasons a file was not read, as the message names them.
// clang-format off
struct ReadingText {
  LoadStatus  Status;
  const char* Reason;
};
constexpr ReadingText kReadingTexts[] = {
  {LoadStatus::kNoAccess,     "keine Leseberechtigung"},
  {LoadStatus::kNotAFile,     "keine gewöhnliche Datei"},
  {LoadStatus::kTooLarge,     "größer als 1 MiB"},
  {LoadStatus::kTooManyItems, "mehr als 1024 Zeilen"},
  {LoadStatus::kReadError,    "Lesefehler"},
  {LoadStatus::kRefused,      "Verknüpfung eines anderen Benutzers"},
};
// clang-format on
static_assert(kHistoryByteLimit == 1 << 20 && kHistoryItemLimit == 1024,
              "the reasons above name the bounds");

// Whether an item equals an upper-cased entry after upper-casing a..z, as comparing both as
// short strings would (an item longer than 255 characters, which only a file can bring, counts
// by its first 255), but without copying: every item is compared on every Enter.
bool SameEntry(std::string_view item, std::string_view upperKey) {
  item = item.substr(0, Text255::kCapacity);
  if (item.size() != upperKey.size()) return false;
  for (std::size_t i = 0; i < item.size(); ++i) {
    const char c = item[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upperKey[i]) return false;
  }
  return true;
}

// A list beyond what a file may hold loses its oldest items, so that the program never writes
// a history it would then refuse to read. Only a file near the bounds can bring one: its lone
// line ends become CR LF, and a long entry may replace a short item at position 37.
void KeepWithinBounds(HistoryList& items) {
  std::size_t size = 0;
  for (const std::string& item : items) size += item.size() + kLineEnd.size();
  while (size > kHistoryByteLimit || items.size() > kHistoryItemLimit) {
    size -= items.back().size() + kLineEnd.size();
    items.pop_back();
  }
}

// Why the history is not kept where it would be, for a refused place: the folder or link on the
// way that was refused, else the place's own folder or the link at the file's name.
std::string RefusalMessage(const CloseOutcome& outcome, const std::string& shown,
                           std::string folder) {
  constexpr const char* kNotHere = "; der Verlauf wird dort nicht gespeichert.";
  if (outcome.Problem == PlaceProblem::kForeignFolder) {
    if (!outcome.RefusedAt.empty()) folder = outcome.RefusedAt;
    if (folder.empty()) folder = SplitPath(shown).Folder;
    return "Ordner " + folder +
           " gehört einem anderen Benutzer oder ist für andere beschreibbar" + kNotHere;
  }
  if (!outcome.RefusedAt.empty())
    return "Ordner " + outcome.RefusedAt +
           " ist eine Verknüpfung, die einem anderen Benutzer gehört" + kNotHere;
  return "Datei " + shown +
         " ist eine Verknüpfung, die einem anderen Benutzer gehört oder zu dessen Datei führt" +
         kNotHere;
}

const char* ReadingReason(LoadStatus status) {
  for (const ReadingText& text : kReadingTexts)
    if (text.Status == status) return text.Reason;
  return "Lesefehler";
}

}  // namespace

HistoryList ParseHistory(std::string_view bytes, std::size_t maxItems) {
  bytes = bytes.substr(0, bytes.find('\0'));
  HistoryList items;
  // The next CR and the next LF, each searched for again only once passed: a file of 1 MiB is
  // scanned in a few large steps rather than byte by byte.
  std::size_t cr = bytes.find('\r');
  std::size_t lf = bytes.find('\n');
  std::size_t start = 0;
  while (start < bytes.size() && items.size() <= maxItems) {
    if (cr < start) cr = bytes.find('\r', start);
    if (lf < start) lf = bytes.find('\n', start);
    const std::size_t end = std::min(cr, lf);
    if (end == std::string_view::npos) {
      items.emplace_back(bytes.substr(start));
      break;
    }
    items.emplace_back(bytes.substr(start, end - start));
    start = end + (end == cr && lf == end + 1 ? 2 : 1);  // CR LF is one line end
  }
  return items;
}

std::string SerializeHistory(const HistoryList& items) {
  std::size_t size = 0;
  for (const std::string& item : items) size += item.size() + kLineEnd.size();
  std::string bytes;
  bytes.reserve(size);
  for (const std::string& item : items) {
    bytes += item;
    bytes += kLineEnd;
  }
  return bytes;
}

HistoryAddition AddToHistory(HistoryList& items, std::string_view text) {
  HistoryAddition addition;
  const Text255 key = UpperCopy(Text255(text));
  bool duplicate = false;
  for (const std::string& item : items) duplicate = duplicate || SameEntry(item, key.view());
  if (duplicate) return addition;
  items.insert(items.begin(), std::string(text));
  addition.Inserted = true;
  // Only the one item pushed to position 37 goes, so a longer list from the file keeps its
  // length and its oldest items at the bottom.
  if (items.size() > kHistoryAddLimit) {
    const auto pushedOut = items.begin() + static_cast<std::ptrdiff_t>(kHistoryAddLimit);
    addition.Dropped = std::move(*pushedOut);
    addition.DroppedIndex = kHistoryAddLimit;
    items.erase(pushedOut);
  }
  return addition;
}

namespace {

// Reads the file `name` of an open folder whole, within the bounds. A link at the name is not
// followed: the name was resolved once, and a link found there now was put there since.
LoadedHistory LoadFrom(int folder, const std::string& name) {
  // O_NONBLOCK so that opening a FIFO with no writer returns at once; only a regular file is
  // then read.
  Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!file.Valid()) {
    switch (errno) {
      case ENOENT:
      case ENOTDIR: return {{}, LoadStatus::kNoFile};
      case EACCES:
      case EPERM: return {{}, LoadStatus::kNoAccess};
      case ELOOP: return {{}, LoadStatus::kRefused};
      case EISDIR: return {{}, LoadStatus::kFolder};  // where a folder cannot be opened as a file
      default: return {{}, LoadStatus::kReadError};
    }
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return {{}, LoadStatus::kReadError};
  if (S_ISDIR(info.st_mode)) return {{}, LoadStatus::kFolder};
  if (!S_ISREG(info.st_mode)) return {{}, LoadStatus::kNotAFile};
  if (static_cast<std::uintmax_t>(info.st_size) > kHistoryByteLimit)
    return {{}, LoadStatus::kTooLarge};
  // Room for one byte more than fstat saw, so that a file grown meanwhile is read on (up to one
  // byte beyond the bound) rather than in part.
  std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > kHistoryByteLimit) break;
      bytes.resize(kHistoryByteLimit + 1);
    }
    const ssize_t n = ::read(file.Get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {{}, LoadStatus::kReadError};
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > kHistoryByteLimit) return {{}, LoadStatus::kTooLarge};
  bytes.resize(got);
  HistoryList items = ParseHistory(bytes, kHistoryItemLimit);
  if (items.size() > kHistoryItemLimit) return {{}, LoadStatus::kTooManyItems};
  return {std::move(items), LoadStatus::kLoaded};
}

SaveResult SaveResultOf(ReplaceResult result) {
  switch (result) {
    case ReplaceResult::kReplaced: return SaveResult::kSaved;
    case ReplaceResult::kWriteFailed: return SaveResult::kWriteFailed;
    case ReplaceResult::kCannotCreate: break;
  }
  return SaveResult::kCannotCreate;
}

CloseOutcome Refused(PlaceProblem problem, std::string at = {}) {
  // A loop of links is a file that cannot be made, as it always was; the rest are refusals.
  if (problem == PlaceProblem::kLinkLoop) return {SaveResult::kCannotCreate, LoadStatus::kLoaded};
  return {SaveResult::kRefused, LoadStatus::kLoaded, problem, std::move(at)};
}

// The reading status for a file whose folder could not be reached.
LoadStatus UnreachedStatus(const ReachedFolder& folder) {
  switch (folder.Problem) {
    case PlaceProblem::kNone: break;
    case PlaceProblem::kLinkLoop: return LoadStatus::kReadError;
    case PlaceProblem::kForeignFolder:
    case PlaceProblem::kForeignLink: return LoadStatus::kRefused;
  }
  switch (folder.Error) {
    case ENOENT:
    case ENOTDIR: return LoadStatus::kNoFile;
    case EACCES: return LoadStatus::kNoAccess;
    default: return LoadStatus::kReadError;
  }
}

}  // namespace

HistoryPlace ResolveHistoryPlace(HistoryPlace place) {
  if (place.File.empty() || place.Problem != PlaceProblem::kNone) return place;
  const uid_t uid = ::geteuid();
  // A state folder not made yet is no problem: the first save makes it. One that is there must
  // be the user's own already, and so must the way to it.
  if (!place.FolderToMake.empty()) {
    const ReachedFolder state = ReachFolder(place.FolderToMake, uid);
    if (state.Problem != PlaceProblem::kNone) {
      place.Problem = state.Problem;
      place.RefusedAt = state.RefusedAt;
      return place;
    }
  }
  const ReachedFile reached = ReachFile(place.File, uid);
  place.Problem = reached.Where.Problem;
  place.RefusedAt = reached.Where.RefusedAt;
  if (reached.Where.Folder.Valid() && reached.Followed) place.File = reached.Path();
  return place;
}

LoadedHistory LoadHistory(const HistoryPlace& place) {
  if (place.Problem != PlaceProblem::kNone) return {{}, LoadStatus::kRefused};
  return LoadHistory(place.File);
}

LoadedHistory LoadHistory(const std::string& path) {
  const ReachedFile reached = ReachFile(path, ::geteuid());
  if (!reached.Where.Folder.Valid()) return {{}, UnreachedStatus(reached.Where)};
  return LoadFrom(reached.Where.Folder.Get(), reached.Name);
}

SaveResult SaveHistory(const HistoryList& items, const std::string& path, mode_t newFileMode) {
  if (items.empty()) return SaveResult::kNothingToSave;
  const ReachedFile reached = ReachFile(path, ::geteuid());
  if (reached.Where.Problem == PlaceProblem::kForeignLink ||
      reached.Where.Problem == PlaceProblem::kForeignFolder)
    return SaveResult::kRefused;
  if (!reached.Where.Folder.Valid()) return SaveResult::kCannotCreate;
  return SaveResultOf(ReplaceFileContents(reached.Where.Folder.Get(), reached.Name,
                                          SerializeHistory(items), newFileMode));
}

CloseOutcome SaveAdditions(const HistoryList& added, const HistoryPlace& place,
                           std::chrono::milliseconds lockWait) {
  if (added.empty()) return {SaveResult::kNothingToSave, LoadStatus::kLoaded};
  if (place.File.empty()) return {SaveResult::kCannotCreate, LoadStatus::kLoaded};
  if (place.Problem != PlaceProblem::kNone) return Refused(place.Problem, place.RefusedAt);
  const uid_t uid = ::geteuid();

  // The state folder is made on the first save, and the way to it checked at every one: a
  // folder that someone else may change could hold a link planted since the start.
  if (!place.FolderToMake.empty()) {
    const ReachedFolder state = ReachFolder(place.FolderToMake, uid, true);
    if (state.Problem != PlaceProblem::kNone) return Refused(state.Problem, state.RefusedAt);
    if (!state.Folder.Valid()) return {SaveResult::kCannotCreate, LoadStatus::kLoaded};
  }
  // From here on the folder's descriptor alone: whatever is renamed or linked on the way
  // meanwhile, the lock, the reading, the temporary and the rename stay in this folder.
  const ReachedFile reached = ReachFile(place.File, uid);
  if (reached.Where.Problem != PlaceProblem::kNone)
    return Refused(reached.Where.Problem, reached.Where.RefusedAt);
  if (!reached.Where.Folder.Valid()) return {SaveResult::kCannotCreate, LoadStatus::kLoaded};
  const int folder = reached.Where.Folder.Get();

  // Read, merge and replace under the folder's lock: another window closing at the same moment
  // waits, then merges onto what this one wrote.
  const FolderLock lock(folder, lockWait);
  if (!lock.Held()) return {SaveResult::kBusy, LoadStatus::kLoaded};
  RemoveStaleTemporaries(folder, reached.Name, uid);
  LoadedHistory now = LoadFrom(folder, reached.Name);
  switch (now.Status) {
    case LoadStatus::kLoaded:
    case LoadStatus::kNoFile: break;
    case LoadStatus::kFolder: return {SaveResult::kCannotCreate, now.Status};
    case LoadStatus::kRefused: return Refused(PlaceProblem::kForeignLink);
    default: return {SaveResult::kNotRead, now.Status};
  }
  for (const std::string& text : added) AddToHistory(now.Items, text);
  KeepWithinBounds(now.Items);
  return {SaveResultOf(ReplaceFileContents(folder, reached.Name, SerializeHistory(now.Items),
                                           place.NewFileMode)),
          now.Status};
}

std::string SaveErrorMessage(const CloseOutcome& outcome, const std::string& path,
                             const std::string& folder) {
  // Without a place the message still names the file that could not be made.
  const std::string shown = path.empty() ? std::string(kStateHistoryName) : path;
  switch (outcome.Result) {
    case SaveResult::kNotRead:
      return "Datei " + shown + " kann nicht gelesen werden (" + ReadingReason(outcome.Reading) +
             ") und bleibt unverändert.";
    case SaveResult::kCannotCreate: return "Datei " + shown + " kann nicht erstellt werden.";
    case SaveResult::kWriteFailed: return "Stream-Write-Fehler.";
    case SaveResult::kBusy:
      return "Datei " + shown + " ist gesperrt: ein anderes Velkaro 2 speichert sie gerade.";
    case SaveResult::kRefused: return RefusalMessage(outcome, shown, folder);
    case SaveResult::kSaved:
    case SaveResult::kNothingToSave: break;
  }
  return {};
}

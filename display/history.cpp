// The history list and its file: parsing and writing the lines, adding an entry, and loading
// and saving the file so that a failed or concurrent save never loses a history saved before.
#include "display/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "display/state_folder.h"
#include "engine/short_string.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// How many links a save follows to reach the file it writes, as the system does for open.
constexpr int kLinkHops = 40;

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : Fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (Fd >= 0) ::close(Fd);
  }
  int Get() const { return Fd; }
  // Closes now, so that the result of close can be checked; false when it failed.
  bool Close() {
    const int fd = Fd;
    Fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int Fd;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a save writes: the path with every symbolic link at its end followed, so that the
// link stays and its target gets the new history. Unlike realpath this also follows a link
// whose target does not exist yet. Empty after too many links (a loop).
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return {};
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
  }
  return {};
}

// Creates "<path>.tmp-<suffix>" for writing with the given mode, which the umask can only
// narrow: the history is never readable by more users than the file it replaces, not even for
// a moment. O_EXCL never opens a file (or a planted link) that is already there.
int CreateTemporary(const std::string& path, mode_t mode, std::string& temporary) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                            (static_cast<unsigned long long>(now.tv_sec) << 30) ^
                            (static_cast<unsigned long long>(::getpid()) << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + ".tmp-";
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      temporary += kDigits[(seed >> 33) % 36];
    }
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes the rename itself last: without it a crash soon after could bring back the old file.
// A failure is not reported, since the new history is in place either way.
void SyncFolder(const std::string& folder) {
  Descriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.Get() >= 0) (void)::fsync(handle.Get());
}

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

bool AddToHistory(HistoryList& items, std::string_view text) {
  const Text255 key = UpperCopy(Text255(text));
  bool duplicate = false;
  for (const std::string& item : items) duplicate = duplicate || SameEntry(item, key.view());
  if (duplicate) return false;
  items.insert(items.begin(), std::string(text));
  // Only the one item pushed to position 37 goes, so a longer list from the file keeps its
  // length and its oldest items at the bottom.
  if (items.size() > kHistoryAddLimit)
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kHistoryAddLimit));
  return true;
}

LoadedHistory LoadHistory(const std::string& path) {
  // O_NONBLOCK so that opening a FIFO with no writer returns at once; only a regular file is
  // then read.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    switch (errno) {
      case ENOENT:
      case ENOTDIR: return {{}, LoadStatus::kNoFile};
      case EACCES:
      case EPERM: return {{}, LoadStatus::kNoAccess};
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

SaveResult SaveHistory(const HistoryList& items, const std::string& path, mode_t newFileMode) {
  if (items.empty()) return SaveResult::kNothingToSave;

  const std::string target = FollowLinks(path);
  if (target.empty()) return SaveResult::kCannotCreate;
  struct stat earlier {};
  const bool replacing = ::lstat(target.c_str(), &earlier) == 0;
  if (replacing && !S_ISREG(earlier.st_mode)) return SaveResult::kCannotCreate;
  const mode_t mode = replacing ? (earlier.st_mode & 0777) : newFileMode;

  std::string temporary;
  Descriptor file(CreateTemporary(target, mode, temporary));
  if (file.Get() < 0) return SaveResult::kCannotCreate;
  if (replacing) {
    // The earlier owner where the system permits it (root, or a group the user is in); the
    // mode again afterwards, since the umask may have narrowed it and a change of owner may
    // clear bits. Failing here does not fail the save: the history is written either way.
    if (::fchown(file.Get(), earlier.st_uid, earlier.st_gid) != 0 &&
        ::fchown(file.Get(), static_cast<uid_t>(-1), earlier.st_gid) != 0) {
      // Neither owner nor group could be kept: the file is the user's own, as any new one.
    }
    (void)::fchmod(file.Get(), mode);
  }

  // fsync before rename: otherwise a crash soon after could leave the new name on a file whose
  // bytes never reached the disk.
  if (!WriteAll(file.Get(), SerializeHistory(items)) || ::fsync(file.Get()) != 0 || !file.Close()) {
    ::unlink(temporary.c_str());
    return SaveResult::kWriteFailed;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return SaveResult::kCannotCreate;
  }
  SyncFolder(FolderOf(target));
  return SaveResult::kSaved;
}

CloseOutcome SaveAdditions(const HistoryList& added, const HistoryPlace& place) {
  if (added.empty()) return {SaveResult::kNothingToSave, LoadStatus::kLoaded};
  LoadedHistory now = LoadHistory(place.File);
  switch (now.Status) {
    case LoadStatus::kLoaded:
    case LoadStatus::kNoFile: break;
    case LoadStatus::kFolder: return {SaveResult::kCannotCreate, now.Status};
    default: return {SaveResult::kNotRead, now.Status};
  }
  for (const std::string& text : added) AddToHistory(now.Items, text);
  KeepWithinBounds(now.Items);
  if (place.File.empty() || (!place.FolderToMake.empty() && !MakeStateFolder(place.FolderToMake)))
    return {SaveResult::kCannotCreate, now.Status};
  return {SaveHistory(now.Items, place.File, place.NewFileMode), now.Status};
}

std::string SaveErrorMessage(const CloseOutcome& outcome, const std::string& path) {
  // Without a place the message still names the file that could not be made.
  const std::string shown = path.empty() ? std::string(kStateHistoryName) : path;
  switch (outcome.Result) {
    case SaveResult::kNotRead:
      return "Datei " + shown + " kann nicht gelesen werden (" + ReadingReason(outcome.Reading) +
             ") und bleibt unverändert.";
    case SaveResult::kCannotCreate: return "Datei " + shown + " kann nicht erstellt werden.";
    case SaveResult::kWriteFailed: return "Stream-Write-Fehler.";
    case SaveResult::kSaved:
    case SaveResult::kNothingToSave: break;
  }
  return {};
}

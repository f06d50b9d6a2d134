// The history list and its file: parsing and writing the lines, adding an entry, and loading
// and saving the file so that a failed save never loses the history saved before.
#include "window/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "engine/short_string.h"

namespace {

// The most of a file that Load reads. A file the program wrote is a few KiB (36 lines of at
// most 253 characters); the bound keeps a huge file from filling the memory and the list, and
// what lies beyond it is ignored as if the file ended there.
constexpr std::size_t kLoadLimit = std::size_t{4} << 20;

constexpr std::string_view kLineEnd = "\r\n";

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, so that the result of close can be checked; false when it failed.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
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

// Creates "<path>.tmp-<suffix>" for writing. O_EXCL never opens a file (or a planted link)
// that is already there; the mode 0644 goes through the umask as for any new file.
int CreateTemporary(const std::string& path, std::string& temporary) {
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
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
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

HistoryList ParseHistory(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  HistoryList items;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    items.emplace_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) items.emplace_back(bytes.substr(start));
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

void AddToHistory(HistoryList& items, std::string_view text) {
  // Both sides as short strings: an item longer than 255 characters (only a file can bring
  // one) is compared by its first 255.
  const Text255 key = UpperCopy(Text255(text));
  bool duplicate = false;
  for (const std::string& item : items)
    if (UpperCopy(Text255(item)) == key) duplicate = true;
  if (duplicate) return;
  items.insert(items.begin(), std::string(text));
  // Only the one item pushed to position 37 goes, so a longer list from the file keeps its
  // length and its oldest items at the bottom.
  if (items.size() > kHistoryAddLimit)
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kHistoryAddLimit));
}

HistoryList LoadHistory(const std::string& path) {
  // O_NONBLOCK so that opening a FIFO with no writer returns at once; only a regular file is
  // then read.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return {};
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  // The size at opening, within the bound; a file that grows meanwhile is read that far.
  const std::size_t size = std::min(static_cast<std::size_t>(info.st_size), kLoadLimit);
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(file.get(), bytes.data() + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return ParseHistory(bytes);
}

SaveResult SaveHistory(const HistoryList& items, const std::string& path) {
  if (items.empty()) return SaveResult::kNothingToSave;

  std::string temporary;
  Descriptor file(CreateTemporary(path, temporary));
  if (file.get() < 0) return SaveResult::kCannotCreate;

  // The new file takes the earlier one's permissions; failing to copy them does not fail the
  // save, since the history itself is written either way.
  struct stat earlier {};
  if (::stat(path.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode))
    (void)::fchmod(file.get(), earlier.st_mode & 07777);

  // fsync before rename: otherwise a crash soon after could leave the new name on a file whose
  // bytes never reached the disk.
  const bool written = WriteAll(file.get(), SerializeHistory(items)) &&
                       ::fsync(file.get()) == 0 && file.Close() &&
                       ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) {
    ::unlink(temporary.c_str());
    return SaveResult::kWriteFailed;
  }
  return SaveResult::kSaved;
}

std::string SaveErrorMessage(SaveResult result, const std::string& path) {
  switch (result) {
    case SaveResult::kCannotCreate:
      return "Datei " + path + " kann nicht erstellt werden.";
    case SaveResult::kWriteFailed:
      return "Stream-Write-Fehler.";
    case SaveResult::kSaved:
    case SaveResult::kNothingToSave:
      break;
  }
  return {};
}

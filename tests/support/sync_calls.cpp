// Records the calls that make a file last (fsync, fdatasync) and the renames, in the order made,
// as lines of the file that VELKARO_SYNC_CALLS names; each call then goes on unchanged. Linked
// into a test it sees the test's own saves; preloaded (LD_PRELOAD) it sees the program's.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The path a descriptor stands for, as the system names it ("?" when it cannot).
void DescriptorPath(int fd, char (&path)[PATH_MAX]) {
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  if (length <= 0) {
    std::strcpy(path, "?");
    return;
  }
  path[length] = '\0';
}

// A name as a renameat sees it: relative names within the folder the descriptor stands for.
void PathAt(int folder, const char* name, char (&path)[PATH_MAX]) {
  if (name[0] == '/') {
    std::snprintf(path, sizeof path, "%s", name);
    return;
  }
  char base[PATH_MAX];
  if (folder == AT_FDCWD) {
    if (::getcwd(base, sizeof base) == nullptr) std::strcpy(base, "?");
  } else {
    DescriptorPath(folder, base);
  }
  std::snprintf(path, sizeof path, "%s/%s", base, name);
}

// One line to the log, when there is one. errno stays as the program left it.
void Record(const char* line) {
  const int saved = errno;
  if (const char* log = std::getenv("VELKARO_SYNC_CALLS"); log != nullptr && *log != '\0') {
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      (void)!::write(fd, line, std::strlen(line));
      ::close(fd);
    }
  }
  errno = saved;
}

// "<call> <path> <size>": the size shows what the file held when it was made to last.
void RecordSync(const char* call, int fd) {
  char path[PATH_MAX];
  DescriptorPath(fd, path);
  struct stat info {};
  const long long size = ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
  char line[2 * PATH_MAX];
  std::snprintf(line, sizeof line, "%s %s %lld\n", call, path, size);
  Record(line);
}

void RecordRename(int fromFolder, const char* from, int toFolder, const char* to) {
  char fromPath[PATH_MAX], toPath[PATH_MAX];
  PathAt(fromFolder, from, fromPath);
  PathAt(toFolder, to, toPath);
  char line[2 * PATH_MAX + 16];
  std::snprintf(line, sizeof line, "rename %s %s\n", fromPath, toPath);
  Record(line);
}

// The C library's own function of that name.
template <typename Function>
Function Next(const char* name) {
  void* found = ::dlsym(RTLD_NEXT, name);
  Function function;
  static_assert(sizeof function == sizeof found);
  std::memcpy(&function, &found, sizeof function);
  return function;
}

}  // namespace

extern "C" {

int fsync(int fd) {
  RecordSync("fsync", fd);
  static const auto next = Next<int (*)(int)>("fsync");
  return next(fd);
}

int fdatasync(int fd) {
  RecordSync("fdatasync", fd);
  static const auto next = Next<int (*)(int)>("fdatasync");
  return next(fd);
}

int rename(const char* from, const char* to) noexcept {
  RecordRename(AT_FDCWD, from, AT_FDCWD, to);
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  RecordRename(fromFolder, from, toFolder, to);
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return next(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned flags) noexcept {
  RecordRename(fromFolder, from, toFolder, to);
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return next(fromFolder, from, toFolder, to, flags);
}

}  // extern "C"

// Finding, locking and replacing the user's own files without being led elsewhere.
#include "history/own_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <thread>

namespace {

// How many links are followed to reach a file, as the system does for open.
constexpr int kLinkHops = 40;

std::string FolderOf(std::string_view path) { return SplitPath(path).Folder; }

// Creates "<name>.tmp-<six letters>" in the folder for writing with the given mode. O_EXCL never
// opens a file (or a planted link) that is already there.
int CreateTemporary(int folder, const std::string& name, mode_t mode, std::string& temporary) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                            (static_cast<unsigned long long>(now.tv_sec) << 30) ^
                            (static_cast<unsigned long long>(::getpid()) << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = name;
    temporary += kTemporaryMark;
    for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      temporary += kTemporaryAlphabet[(seed >> 33) % 36];
    }
    const int fd = ::openat(folder, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

FileInFolder SplitPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  return {slash == 0 ? "/" : std::string(path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

ResolvedFile ResolveOwnLinks(std::string_view path, uid_t uid) {
  std::string current(path);
  bool followed = false;
  for (int hop = 0; hop <= kLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0)
      return {SplitPath(current), PlaceProblem::kNone, followed};
    if (!S_ISLNK(info.st_mode)) {
      // A link of the user's own that leads to another user's file is as bad as a planted link:
      // the save would hand that user's file to whoever planted the way there.
      const bool foreign = followed && info.st_uid != uid;
      return {SplitPath(current), foreign ? PlaceProblem::kForeignLink : PlaceProblem::kNone,
              followed};
    }
    if (info.st_uid != uid) return {SplitPath(current), PlaceProblem::kForeignLink, followed};
    if (hop == kLinkHops) break;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) break;
    const std::string_view to(target, static_cast<std::size_t>(n));
    current = to.front() == '/' ? std::string(to) : FolderOf(current) + "/" + std::string(to);
    followed = true;
  }
  return {SplitPath(current), PlaceProblem::kLinkLoop, followed};
}

bool IsPrivateFolder(const struct stat& folder, uid_t uid) {
  return S_ISDIR(folder.st_mode) && folder.st_uid == uid &&
         (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool OwnWritableFolder(const std::string& folder, uid_t uid) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  return info.st_uid == uid && (info.st_mode & S_IWUSR) != 0 && (info.st_mode & S_IXUSR) != 0;
}

Descriptor OpenFolder(const std::string& folder) {
  return Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

FolderLock::FolderLock(int folder, std::chrono::milliseconds wait) : Folder(folder) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(Folder, LOCK_EX | LOCK_NB) == 0) {
      Acquired = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      Unsupported = errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL;
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

FolderLock::~FolderLock() {
  if (Acquired) ::flock(Folder, LOCK_UN);
}

void RemoveStaleTemporaries(int folder, std::string_view name, uid_t uid) {
  // fdopendir takes the descriptor it is given: a copy keeps the caller's open.
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return;
  DIR* entries = ::fdopendir(copy);
  if (entries == nullptr) {
    ::close(copy);
    return;
  }
  ::rewinddir(entries);
  while (const dirent* entry = ::readdir(entries)) {
    if (!IsTemporaryOf(entry->d_name, name)) continue;
    struct stat info {};
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == uid) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

ReplaceResult ReplaceFileContents(int folder, const std::string& name, std::string_view bytes,
                                  mode_t newFileMode) {
  struct stat earlier {};
  const bool replacing = ::fstatat(folder, name.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing && !S_ISREG(earlier.st_mode)) return ReplaceResult::kCannotCreate;
  if (!replacing && errno != ENOENT) return ReplaceResult::kCannotCreate;
  const mode_t mode = replacing ? (earlier.st_mode & 0777) : newFileMode;

  // The temporary has the final mode from its creation on: the file is never readable by more
  // users than the one it replaces, not even for a moment.
  std::string temporary;
  Descriptor file(CreateTemporary(folder, name, mode, temporary));
  if (!file.Valid()) return ReplaceResult::kCannotCreate;
  if (replacing) {
    // The earlier owner where the system permits it (root, or a group the user is in); the
    // mode again afterwards, since the umask may have narrowed it and a change of owner may
    // clear bits. Failing here does not fail the save: the file is written either way.
    if (::fchown(file.Get(), earlier.st_uid, earlier.st_gid) != 0 &&
        ::fchown(file.Get(), static_cast<uid_t>(-1), earlier.st_gid) != 0) {
      // Neither owner nor group could be kept: the file is the user's own, as any new one.
    }
    (void)::fchmod(file.Get(), mode);
  }

  // fsync before rename: otherwise a crash soon after could leave the new name on a file whose
  // bytes never reached the disk.
  if (!WriteAll(file.Get(), bytes) || ::fsync(file.Get()) != 0 || !file.Close()) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return ReplaceResult::kWriteFailed;
  }
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return ReplaceResult::kCannotCreate;
  }
  // Makes the rename itself last; a failure is not reported, since the new file is in place.
  (void)::fsync(folder);
  return ReplaceResult::kReplaced;
}

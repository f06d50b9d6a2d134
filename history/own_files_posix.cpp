// Finding, locking and replacing the user's own files without being led elsewhere: the POSIX
// half, every step by descriptor (openat, flock, renameat).
#include "history/own_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <algorithm>
#include <thread>
#include <vector>

namespace {

// How many links are followed to reach a file, as the system does for open.
constexpr int kLinkHops = 40;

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

namespace {

// The process's root folder, reached by climbing from the working folder until ".." is the folder
// itself. Looking up "/" by name can be taken over (an emulator that runs the program maps "/"
// onto a system root of its own); ".." never is. "/" by name only where the climb is barred (a
// working folder removed, or one the user may not search).
Descriptor OpenRootFolder() {
  Descriptor here(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat seen {};
  while (here.Valid() && ::fstat(here.Get(), &seen) == 0) {
    Descriptor above(::openat(here.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat parent {};
    if (!above.Valid() || ::fstat(above.Get(), &parent) != 0) break;
    if (parent.st_dev == seen.st_dev && parent.st_ino == seen.st_ino) return here;
    here = std::move(above);
  }
  return Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

bool MayPassThrough(const struct stat& folder, uid_t uid) {
  if (!S_ISDIR(folder.st_mode) || (folder.st_uid != uid && folder.st_uid != 0)) return false;
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (folder.st_mode & S_ISVTX) != 0;
}

bool IsPrivateFolder(const struct stat& folder, uid_t uid) {
  return S_ISDIR(folder.st_mode) && folder.st_uid == uid &&
         (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool OwnWritableFolder(const std::string& folder, uid_t uid) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !IsPrivateFolder(info, uid)) return false;
  return (info.st_mode & S_IWUSR) != 0 && (info.st_mode & S_IXUSR) != 0;
}

ReachedFolder ReachFolder(std::string_view path, uid_t uid, bool make) {
  ReachedFolder reached;
  const auto fail = [&reached](int error) {
    reached.Error = error != 0 ? error : EIO;
    reached.Folder = Descriptor();
    return std::move(reached);
  };
  const auto refuse = [&reached](PlaceProblem problem, std::string at) {
    reached.Problem = problem;
    reached.RefusedAt = std::move(at);
    reached.Folder = Descriptor();
    return std::move(reached);
  };

  std::string absolute(path);
  if (!path.starts_with('/')) {
    char working[PATH_MAX];
    if (::getcwd(working, sizeof working) == nullptr) return fail(errno);
    absolute = std::string(working) + "/" + absolute;
  }
  // The names still to walk, the next one last; a link's target goes in their place.
  std::vector<std::string> ahead;
  const auto pushNames = [&ahead](std::string_view names) {
    std::vector<std::string> split;
    for (std::size_t start = 0; start <= names.size();) {
      const std::size_t slash = std::min(names.find('/', start), names.size());
      if (slash > start) split.emplace_back(names.substr(start, slash - start));
      start = slash + 1;
    }
    ahead.insert(ahead.end(), split.rbegin(), split.rend());
  };
  pushNames(absolute);

  // The folders walked so far, "/" first, each held open: ".." steps back to the one before
  // rather than looking the name up again.
  std::vector<Descriptor> folders;
  std::vector<std::string> names;
  // Appended piece by piece: GCC 12 at -O3 (the ARM64 build) warns falsely (-Wrestrict) of
  // overlapping copies in a chain of + here.
  const auto pathOf = [&names](std::string_view last = {}) {
    std::string shown;
    for (const std::string_view name : names) shown.append(1, '/').append(name);
    if (!last.empty()) shown.append(1, '/').append(last);
    return shown.empty() ? std::string("/") : shown;
  };
  folders.push_back(OpenRootFolder());
  struct stat info {};
  if (!folders.back().Valid() || ::fstat(folders.back().Get(), &info) != 0) return fail(errno);
  if (!MayPassThrough(info, uid)) return refuse(PlaceProblem::kForeignFolder, "/");

  int links = 0;
  while (!ahead.empty()) {
    const std::string name = std::move(ahead.back());
    ahead.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      if (folders.size() > 1) {
        folders.pop_back();
        names.pop_back();
      }
      continue;
    }
    const int above = folders.back().Get();
    // O_PATH: a folder on the way needs only search permission, as in the kernel's own walk;
    // with O_NOFOLLOW a link opens as itself, so that its owner can be looked at.
    Descriptor next(::openat(above, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!next.Valid() && errno == ENOENT && make) {
      if (::mkdirat(above, name.c_str(), 0700) != 0 && errno != EEXIST) return fail(errno);
      next = Descriptor(::openat(above, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!next.Valid()) return fail(errno);
    if (::fstat(next.Get(), &info) != 0) return fail(errno);
    if (S_ISLNK(info.st_mode)) {
      if (info.st_uid != uid && info.st_uid != 0)
        return refuse(PlaceProblem::kForeignLink, pathOf(name));
      char target[PATH_MAX];
      const ssize_t n = ::readlinkat(next.Get(), "", target, sizeof target);
      if (++links > kLinkHops || n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
        return refuse(PlaceProblem::kLinkLoop, pathOf(name));
      const std::string_view to(target, static_cast<std::size_t>(n));
      if (to.starts_with('/')) {
        folders.resize(1);
        names.clear();
      }
      pushNames(to);
      continue;
    }
    if (!S_ISDIR(info.st_mode)) return fail(ENOTDIR);
    if (!MayPassThrough(info, uid)) return refuse(PlaceProblem::kForeignFolder, pathOf(name));
    folders.push_back(std::move(next));
    names.push_back(name);
  }

  reached.Path = pathOf();
  if (::fstat(folders.back().Get(), &info) != 0) return fail(errno);
  if (!IsPrivateFolder(info, uid)) return refuse(PlaceProblem::kForeignFolder, reached.Path);
  // The lock, the listing and fsync need a descriptor opened for reading: "." of the folder
  // held is that same folder, whatever has been renamed since.
  reached.Folder =
      Descriptor(::openat(folders.back().Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!reached.Folder.Valid()) return fail(errno);
  return reached;
}

ReachedFile ReachFile(std::string_view path, uid_t uid) {
  ReachedFile file;
  FileInFolder current = SplitPath(path);
  for (int hop = 0;; ++hop) {
    file.Where = ReachFolder(current.Folder, uid);
    file.Name = current.Name;
    if (!file.Where.Folder.Valid()) return file;
    // The name opened as itself: its owner and, for a link, its target come from one look.
    const Descriptor at(::openat(file.Where.Folder.Get(), current.Name.c_str(),
                                 O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!at.Valid() || ::fstat(at.Get(), &info) != 0) return file;  // made at this name later
    if (!S_ISLNK(info.st_mode)) {
      // A link of the user's own that leads to another user's file is as bad as a planted link:
      // the save would hand that user's file to whoever planted the way there.
      if (file.Followed && info.st_uid != uid) {
        file.Where.Problem = PlaceProblem::kForeignLink;
        file.Where.Folder = Descriptor();
      }
      return file;
    }
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(at.Get(), "", target, sizeof target);
    const bool foreign = info.st_uid != uid;
    if (foreign || hop == kLinkHops || n <= 0 || static_cast<std::size_t>(n) >= sizeof target) {
      file.Where.Problem = foreign ? PlaceProblem::kForeignLink : PlaceProblem::kLinkLoop;
      file.Where.Folder = Descriptor();
      return file;
    }
    const std::string_view to(target, static_cast<std::size_t>(n));
    current = SplitPath(to.starts_with('/') ? std::string(to)
                                            : file.Where.Path + "/" + std::string(to));
    file.Followed = true;
  }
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

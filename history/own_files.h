// The files Velkaro 2 keeps for one user (the history, the prompt's line history): found without
// following a link another user planted, then read and replaced by name inside a folder opened
// once, under a lock, so that no other process (not even a second window) gets in between.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

// Why a file's place is not used.
enum class PlaceProblem {
  kNone,
  kForeignFolder,  // the folder belongs to another user, or group or others may write into it
  kForeignLink,    // a link on the way, or the file it leads to, belongs to another user
  kLinkLoop,       // too many links, or one that cannot be read
};

// A file's path split into its folder and its name within it.
struct FileInFolder {
  std::string Folder;  // "." for a bare name
  std::string Name;
};
FileInFolder SplitPath(std::string_view path);

struct ResolvedFile {
  FileInFolder File;     // where the file is read and written; a link there is never followed
  PlaceProblem Problem;  // kNone, kForeignLink or kLinkLoop
  bool Followed;         // a link was followed to get there
};

// Follows the links at the path's end, as a user who wrote through their own link expects, but
// only links that belong to uid, and then only to a file that belongs to uid (or to none yet).
// Unlike the kernel's walk this also follows a link whose target does not exist yet.
ResolvedFile ResolveOwnLinks(std::string_view path, uid_t uid);

// A folder that only its owner, uid, may change: the state folder must be one, or anyone who may
// write there could plant a link for the program to write through.
bool IsPrivateFolder(const struct stat& folder, uid_t uid);

// The folder belongs to uid, who may create files in it (write and search permission): only
// then may the history live beside the program.
bool OwnWritableFolder(const std::string& folder, uid_t uid);

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : Fd(fd) {}
  Descriptor(Descriptor&& other) noexcept : Fd(other.Fd) { other.Fd = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();
  int Get() const { return Fd; }
  bool Valid() const { return Fd >= 0; }
  // Closes now, so that the result of close can be checked; false when it failed.
  bool Close();

 private:
  int Fd;
};

// Writes all of bytes, going on after a signal; false with errno set when a write failed.
bool WriteAll(int fd, std::string_view bytes);

// Opens a folder for the operations below; invalid with errno set when it cannot.
Descriptor OpenFolder(const std::string& folder);

// How long a save waits for another process's save in the same folder before it gives up.
inline constexpr std::chrono::milliseconds kFolderLockWait{3000};

// An exclusive lock on a folder, held while it lives. Every read-merge-replace of a file in the
// folder holds it, so two windows closing at once take turns instead of one losing its entries.
class FolderLock {
 public:
  FolderLock(int folder, std::chrono::milliseconds wait);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();
  // False only when another process held the lock for the whole wait. A file system without
  // locks counts as locked: saving there unlocked beats never saving.
  bool Held() const { return Acquired || Unsupported; }

 private:
  int Folder;
  bool Acquired = false;
  bool Unsupported = false;
};

// A save writes "<name>.tmp-" and six letters or digits beside the file it replaces.
inline constexpr std::string_view kTemporaryMark = ".tmp-";
inline constexpr std::size_t kTemporaryLetters = 6;
inline constexpr char kTemporaryAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
// Whether a folder entry is one of those temporaries of the file `name`.
bool IsTemporaryOf(std::string_view entry, std::string_view name);

// Removes what a save killed half-way left behind: "<name>.tmp-" and six letters or digits,
// regular files of uid's. Only under the folder's lock, when no save of ours is under way.
void RemoveStaleTemporaries(int folder, std::string_view name, uid_t uid);

enum class ReplaceResult { kReplaced, kCannotCreate, kWriteFailed };

// Replaces the file `name` in the folder with bytes: written to a temporary file of the same
// folder, synced, then renamed over it, so that a failed save never loses the earlier file. The
// earlier file's mode and, where the system permits, its owner carry over; a new file gets
// newFileMode, which the umask can only narrow. Anything but a regular file at the name is
// never replaced (a link there is not followed).
ReplaceResult ReplaceFileContents(int folder, const std::string& name, std::string_view bytes,
                                  mode_t newFileMode);

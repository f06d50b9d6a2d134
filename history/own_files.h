// The files Velkaro 2 keeps for one user (the history, the prompt's line history): their folder
// reached one name at a time without passing through anything another user could change, then
// read and replaced by name inside that folder's descriptor, under a lock, so that no other
// process (not even a second window) gets in between. own_files_posix.cpp and
// own_files_win32.cpp are each system's half; own_files.cpp is what they share.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

// Why a file's place is not used.
enum class PlaceProblem {
  kNone,
  kForeignFolder,  // a folder on the way belongs to another user, or others may write into it
  kForeignLink,    // a link on the way, or the file it leads to, belongs to another user
  kLinkLoop,       // too many links, or one that cannot be read
};

// A file's path split into its folder and its name within it.
struct FileInFolder {
  std::string Folder;  // "." for a bare name
  std::string Name;
};
FileInFolder SplitPath(std::string_view path);

// A folder on the way to a file: only its owner may rename or remove what it holds, and that
// owner is uid or root. Others may write into it only where the sticky bit keeps them from
// touching what is not theirs (/tmp).
bool MayPassThrough(const struct stat& folder, uid_t uid);

// The folder that holds the file: it must be uid's own and nobody else may write into it, or
// anyone who may could plant a link or a file of theirs at the file's name.
bool IsPrivateFolder(const struct stat& folder, uid_t uid);

// The folder belongs to uid, who may create files in it (write and search permission), and
// nobody else may: only then may the history live beside the program, since anyone else who may
// write there could put a link at its name.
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

// A folder reached from "/" one name at a time, each opened without following a link
// (openat with O_NOFOLLOW) and checked on its descriptor before the next name is looked up in
// it, so that nobody can swap a folder on the way between the check and the use: every later
// step (making a folder, the lock, the temporary, the rename, the read) goes through Folder.
struct ReachedFolder {
  Descriptor Folder;                           // open for reading; invalid on any failure
  PlaceProblem Problem = PlaceProblem::kNone;  // why the way was refused
  int Error = 0;                               // else errno of the step that failed
  std::string Path;                            // the folder reached, links resolved
  std::string RefusedAt;                       // the folder or the folder's link refused
};

// Walks to `path` (a relative one from the working folder). Every folder on the way must pass
// MayPassThrough and the last one IsPrivateFolder. A link on the way is followed only when it
// belongs to uid or to root (a system's /var -> /private/var, a user's own ~/.local ->
// /data/ann/.local); a link of anyone else's is refused. With make, a missing folder is made
// (mode 0700) in the folder above it, by that folder's descriptor.
ReachedFolder ReachFolder(std::string_view path, uid_t uid, bool make = false);

// The folder that holds a file, reached as above, and the file's name in it. Links at the
// file's name are followed as a user who wrote through their own link expects, but only links
// that belong to uid (a link there is the user's choice of file, and nobody else's, not even
// root's), and then only to a file that belongs to uid (or to none yet). A refusal there
// leaves RefusedAt empty: it is the file's own name that is refused.
struct ReachedFile {
  ReachedFolder Where;
  std::string Name;
  bool Followed = false;  // a link at the name was followed
  // A root ("/", "C:/") already ends in its separator.
  std::string Path() const { return Where.Path + (Where.Path.ends_with('/') ? "" : "/") + Name; }
};
ReachedFile ReachFile(std::string_view path, uid_t uid);

// Writes all of bytes, going on after a signal; false with errno set when a write failed.
bool WriteAll(int fd, std::string_view bytes);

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

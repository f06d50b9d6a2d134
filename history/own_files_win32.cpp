// Finding, locking and replacing the user's own files on Windows: owners told by SID, a folder
// held open by a handle that keeps it from being renamed away, a lock file instead of a lock on
// the folder, and a replace retried while another process still has the old file open.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstdarg>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "history/own_files.h"
#include "text/utf16_win32.h"

namespace {

// Another process reading the history (a second window loading it) makes Windows refuse the
// replace for as long as it holds the file open; such a read takes milliseconds.
constexpr std::chrono::milliseconds kReplaceRetryWait{2000};

// A directory handle takes no byte-range lock: the folder's lock is this file's. It is deleted
// when the last process holding it closes it, so a folder keeps nothing of a save.
constexpr const wchar_t* kLockFileName = L"Velkaro2.lock";

void SetErrnoFrom(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: errno = ENOENT; break;
    case ERROR_DIRECTORY: errno = ENOTDIR; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_CANT_RESOLVE_FILENAME: errno = ELOOP; break;
    default: errno = EIO; break;
  }
}

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

OwnedHandle Own(HANDLE handle) {
  return OwnedHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// The user the process runs for, as its token says; read once.
const std::string& ProcessUserSid() {
  static const std::string sid = [] {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return std::string();
    const OwnedHandle owned(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return std::string();
    LPSTR text = nullptr;
    if (!::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
      return std::string();
    std::string result(text);
    ::LocalFree(text);
    return result;
  }();
  return sid;
}

// Whether the open file or folder belongs to the process's user. An elevated administrator's
// new files belong to the Administrators group, which the token then holds: they count too.
bool OwnedByUser(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  bool own = false;
  LPSTR text = nullptr;
  if (::ConvertSidToStringSidA(owner, &text)) {
    own = !ProcessUserSid().empty() && ProcessUserSid() == text;
    ::LocalFree(text);
  }
  if (!own) {
    BOOL member = FALSE;
    own = ::CheckTokenMembership(nullptr, owner, &member) && member &&
          ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
  }
  ::LocalFree(descriptor);
  return own;
}

// The folder's path from its handle: the folder it is now, wherever it was opened from.
std::wstring FolderPathOf(int folder) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(folder));
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length =
      ::GetFinalPathNameByHandleW(handle, buffer, sizeof buffer / sizeof buffer[0], 0);
  if (length == 0 || length >= sizeof buffer / sizeof buffer[0]) return {};
  // A drive's root ends in its separator already; the names go after one, never two.
  std::wstring path(buffer, length);
  if (path.ends_with(L'\\')) path.pop_back();
  return path;
}

std::wstring InFolder(int folder, std::string_view name) {
  return FolderPathOf(folder) + L"\\" + Utf8ToWide(name);
}

OwnedHandle OpenForInfo(const std::wstring& path, DWORD flags) {
  return Own(::CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

// Creates "<name>.tmp-<six letters>" in the folder; CREATE_NEW never opens one that is there.
OwnedHandle CreateTemporary(const std::wstring& folder, std::string_view name,
                            std::wstring& temporary) {
  unsigned long long seed = ::GetTickCount64() ^ (static_cast<unsigned long long>(::GetCurrentProcessId()) << 16);
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  seed ^= static_cast<unsigned long long>(counter.QuadPart) << 20;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string letters(kTemporaryMark);
    for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      letters += kTemporaryAlphabet[(seed >> 33) % 36];
    }
    temporary = folder + L"\\" + Utf8ToWide(name) + Utf8ToWide(letters);
    HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return Own(file);
    if (::GetLastError() != ERROR_FILE_EXISTS) return nullptr;
  }
  return nullptr;
}


bool WriteWhole(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

uid_t geteuid() { return 1; }

int openat(int folder, const char* name, int flags, ...) {
  const std::wstring path = InFolder(folder, name);
  const DWORD access = (flags & (_O_WRONLY | _O_RDWR)) != 0 ? GENERIC_READ | GENERIC_WRITE
                                                            : GENERIC_READ;
  // Backup semantics opens a folder too, so that it can be told from a file.
  DWORD attributes = FILE_FLAG_BACKUP_SEMANTICS;
  if (flags & O_NOFOLLOW) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE file = ::CreateFileW(path.c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    SetErrnoFrom(::GetLastError());
    return -1;
  }
  // The C runtime's fstat calls a folder a file: a folder is EISDIR here instead.
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info)) {
    const bool link = (flags & O_NOFOLLOW) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (link || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      ::CloseHandle(file);
      errno = link ? ELOOP : EISDIR;
      return -1;
    }
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file),
                                   (flags & (_O_WRONLY | _O_RDWR)) | _O_BINARY);
  if (fd < 0) ::CloseHandle(file);
  return fd;
}

// Both separators split: a path from Windows has backslashes, the program's own forward ones.
FileInFolder SplitPath(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return {".", std::string(path)};
  const bool root = slash == 0 || (slash == 2 && path[1] == ':');
  return {std::string(path.substr(0, root ? slash + 1 : slash)),
          std::string(path.substr(slash + 1))};
}

namespace {

// How many links are followed to reach a file, as POSIX systems do for open.
constexpr int kLinkHops = 40;

// The accounts that stand where root does on POSIX: the system, the administrators and the
// installer service own Windows' own folders (C:\, C:\Users, Program Files).
bool IsSystemAccount(PSID sid) {
  if (::IsWellKnownSid(sid, WinLocalSystemSid) ||
      ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid))
    return true;
  LPSTR text = nullptr;
  if (!::ConvertSidToStringSidA(sid, &text)) return false;
  const bool installer =
      std::string_view(text) == "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
  ::LocalFree(text);
  return installer;
}

bool IsProcessUser(PSID sid) {
  LPSTR text = nullptr;
  if (!::ConvertSidToStringSidA(sid, &text)) return false;
  const bool user = !ProcessUserSid().empty() && ProcessUserSid() == text;
  ::LocalFree(text);
  return user;
}

// Owned by the user or by one of the system's accounts: the counterpart of "uid or root".
bool OwnedByUserOrSystem(HANDLE handle) {
  if (OwnedByUser(handle)) return true;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const bool system = IsSystemAccount(owner);
  ::LocalFree(descriptor);
  return system;
}

// What users other than the process's user and the system's accounts may do in a folder, by its
// access list. Adding names without removing or renaming any is what the sticky bit leaves
// others on POSIX (C:\ lets every signed-in user make a folder of their own, as /tmp does).
enum class OthersMay { kNothing, kOnlyAdd, kChange };

OthersMay WhatOthersMay(HANDLE folder) {
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        &list, nullptr, &descriptor) != ERROR_SUCCESS)
    return OthersMay::kChange;
  // No access list at all lets everybody do everything.
  OthersMay result = list == nullptr ? OthersMay::kChange : OthersMay::kNothing;
  constexpr DWORD kChanging =
      GENERIC_ALL | DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER;
  constexpr DWORD kAdding = GENERIC_WRITE | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
  for (DWORD i = 0; list != nullptr && i < list->AceCount && result != OthersMay::kChange; ++i) {
    void* entry = nullptr;
    if (!::GetAce(list, i, &entry)) {
      result = OthersMay::kChange;
      break;
    }
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    // A denial only narrows what the grants allow; an entry only for what is made inside applies
    // to the folder itself not at all.
    if (header->AceType == ACCESS_DENIED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
      continue;
    // Conditional and object grants are not read here: counted as the worst they could be.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      result = OthersMay::kChange;
      break;
    }
    const auto* grant = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    PSID sid = const_cast<DWORD*>(&grant->SidStart);
    if (IsProcessUser(sid) || IsSystemAccount(sid) || ::IsWellKnownSid(sid, WinCreatorOwnerSid))
      continue;
    if (grant->Mask & kChanging)
      result = OthersMay::kChange;
    else if (grant->Mask & kAdding)
      result = OthersMay::kOnlyAdd;
  }
  ::LocalFree(descriptor);
  return result;
}

bool IsFolder(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A symbolic link or a junction, opened as itself. Other reparse points (a cloud file's
// placeholder) lead nowhere else and count as what they hold.
bool IsLink(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// The checks POSIX makes on a folder's mode and owner, made on the folder's access list and owner.
bool MayPassThrough(HANDLE folder) {
  return IsFolder(folder) && OwnedByUserOrSystem(folder) &&
         WhatOthersMay(folder) != OthersMay::kChange;
}
bool IsPrivateFolder(HANDLE folder) {
  return IsFolder(folder) && OwnedByUser(folder) && WhatOthersMay(folder) == OthersMay::kNothing;
}

// A path without the "\\?\" that GetFinalPathNameByHandle puts before it ("\\?\UNC\s\h" is
// "\\s\h").
std::wstring WithoutLongPrefix(std::wstring path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\" + path.substr(7);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

// A path as the program shows and splits it: "/" between the names.
std::string Shown(const std::wstring& path) {
  std::string shown = WideToUtf8(WithoutLongPrefix(path));
  for (char& c : shown)
    if (c == '\\') c = '/';
  return shown;
}

// Where a link leads: the file or folder it ends at, with every link on the way resolved.
std::optional<std::wstring> FinalPathOf(HANDLE handle) {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= MAX_PATH * 4) return std::nullopt;
  return std::wstring(buffer, length);
}

// The drive ("C:\") or the share ("\\server\share\") of an absolute path, and the names below it.
std::wstring SplitRoot(const std::wstring& absolute, std::vector<std::wstring>& names) {
  std::size_t start = 0;
  std::wstring root;
  if (absolute.starts_with(L"\\\\")) {
    const std::size_t server = absolute.find(L'\\', 2);
    const std::size_t share = server == std::wstring::npos ? server : absolute.find(L'\\', server + 1);
    root = share == std::wstring::npos ? absolute + L"\\" : absolute.substr(0, share + 1);
    start = share == std::wstring::npos ? absolute.size() : share + 1;
  } else {
    root = absolute.substr(0, 3);
    start = std::min<std::size_t>(3, absolute.size());
  }
  names.clear();
  while (start < absolute.size()) {
    const std::size_t slash = std::min(absolute.find(L'\\', start), absolute.size());
    if (slash > start) names.push_back(absolute.substr(start, slash - start));
    start = slash + 1;
  }
  return root;
}

// A folder on the way, opened as itself (a link is not gone through) and held without
// FILE_SHARE_DELETE: while it is open nobody renames or removes it, so the next name is looked
// up in the very folder that was checked, as openat does in a descriptor on POSIX.
OwnedHandle OpenOnTheWay(const std::wstring& path) {
  return Own(::CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

}  // namespace

// A struct stat from Windows' C runtime carries no owner (st_uid is 0) and no access list (the
// mode mirrors only the read-only attribute): nothing can be judged from it. The checks are made
// on an open handle inside ReachFolder instead; from a stat alone nothing passes.
bool MayPassThrough(const struct stat&, uid_t) { return false; }
bool IsPrivateFolder(const struct stat&, uid_t) { return false; }

// Windows' walk from a drive or a share, one name at a time, each folder opened as itself and
// held while the next is looked up in it. Every later step goes through the folder's handle: its
// path is asked of the handle each time (FolderPathOf), and no folder above it can be renamed
// meanwhile by anyone but the user and the system, as the walk made sure. Windows resolves "."
// and ".." by the letters of the path, before any link (GetFullPathNameW), as its own calls do.
ReachedFolder ReachFolder(std::string_view path, uid_t, bool make) {
  ReachedFolder reached;
  const auto fail = [&reached](DWORD error) {
    SetErrnoFrom(error);
    reached.Error = errno;
    reached.Folder = Descriptor();
    return std::move(reached);
  };
  const auto refuse = [&reached](PlaceProblem problem, std::string at) {
    reached.Problem = problem;
    reached.RefusedAt = std::move(at);
    reached.Folder = Descriptor();
    return std::move(reached);
  };

  wchar_t full[MAX_PATH * 4];
  const std::wstring wide = Utf8ToWide(path.empty() ? std::string_view(".") : path);
  DWORD length = ::GetFullPathNameW(wide.c_str(), MAX_PATH * 4, full, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) return fail(ERROR_INVALID_NAME);
  std::wstring absolute = WithoutLongPrefix(std::wstring(full, length));

  int links = 0;
  std::vector<std::wstring> names;
  for (;;) {
    std::wstring at = SplitRoot(absolute, names);
    std::vector<OwnedHandle> held;
    held.push_back(OpenOnTheWay(at));
    if (!held.back()) return fail(::GetLastError());
    if (!MayPassThrough(held.back().get())) return refuse(PlaceProblem::kForeignFolder, Shown(at));
    bool relinked = false;
    for (std::size_t i = 0; i < names.size() && !relinked; ++i) {
      const std::wstring next = at + names[i];
      OwnedHandle folder = OpenOnTheWay(next);
      if (!folder && make) {
        const DWORD error = ::GetLastError();
        // A folder made here inherits the access list of the one above, as every folder does.
        if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) &&
            !::CreateDirectoryW(next.c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
          return fail(::GetLastError());
        folder = OpenOnTheWay(next);
      }
      if (!folder) return fail(::GetLastError());
      if (IsLink(folder.get())) {
        if (!OwnedByUserOrSystem(folder.get()))
          return refuse(PlaceProblem::kForeignLink, Shown(next));
        const OwnedHandle target = OpenForInfo(next, 0);
        if (!target) return fail(::GetLastError());
        const std::optional<std::wstring> to = FinalPathOf(target.get());
        if (++links > kLinkHops || !to) return refuse(PlaceProblem::kLinkLoop, Shown(next));
        // The rest of the way continues from where the link leads, walked again from its root.
        absolute = WithoutLongPrefix(*to);
        for (std::size_t rest = i + 1; rest < names.size(); ++rest) absolute += L"\\" + names[rest];
        relinked = true;
        break;
      }
      if (!IsFolder(folder.get())) return fail(ERROR_DIRECTORY);
      if (!MayPassThrough(folder.get())) return refuse(PlaceProblem::kForeignFolder, Shown(next));
      held.push_back(std::move(folder));
      at = next + L"\\";
    }
    if (relinked) continue;

    if (at.size() > 3 && at.back() == L'\\' && !names.empty()) at.pop_back();
    reached.Path = Shown(at);
    if (!IsPrivateFolder(held.back().get()))
      return refuse(PlaceProblem::kForeignFolder, reached.Path);
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(held.back().get()), _O_RDONLY);
    if (fd < 0) return fail(ERROR_TOO_MANY_OPEN_FILES);
    (void)held.back().release();
    reached.Folder = Descriptor(fd);
    return reached;
  }
}

// The name inside the folder as ReachFolder reached it; a link there is followed only when it is
// the user's own (not even the system's), and then only to a file of the user's.
ReachedFile ReachFile(std::string_view path, uid_t uid) {
  ReachedFile file;
  FileInFolder current = SplitPath(path);
  for (int hop = 0;; ++hop) {
    file.Where = ReachFolder(current.Folder, uid);
    file.Name = current.Name;
    if (!file.Where.Folder.Valid()) return file;
    const std::wstring at = InFolder(file.Where.Folder.Get(), current.Name);
    const OwnedHandle name = OpenForInfo(at, FILE_FLAG_OPEN_REPARSE_POINT);
    if (!name) return file;  // made at this name later
    if (!IsLink(name.get())) {
      // A link of the user's own that leads to another user's file is as bad as a planted link.
      if (file.Followed && !OwnedByUser(name.get())) {
        file.Where.Problem = PlaceProblem::kForeignLink;
        file.Where.Folder = Descriptor();
      }
      return file;
    }
    const bool foreign = !OwnedByUser(name.get());
    if (foreign || hop == kLinkHops) {
      file.Where.Problem = foreign ? PlaceProblem::kForeignLink : PlaceProblem::kLinkLoop;
      file.Where.Folder = Descriptor();
      return file;
    }
    // Windows tells where a link leads only once its target exists: a link to a file not made
    // yet stays a link, which is neither read nor replaced.
    const OwnedHandle target = OpenForInfo(at, 0);
    const std::optional<std::wstring> to = target ? FinalPathOf(target.get()) : std::nullopt;
    if (!to) return file;
    current = SplitPath(Shown(*to));
    file.Followed = true;
  }
}

// Beside the program only where the folder is the user's, and nobody else may write into it.
bool OwnWritableFolder(const std::string& folder, uid_t) {
  const OwnedHandle handle = OpenForInfo(Utf8ToWide(folder), 0);
  if (!handle || !IsPrivateFolder(handle.get())) return false;
  // The owner may still be denied writing by the folder's access list (or by a read-only
  // medium): a file made and removed again says what an access check would not.
  const std::wstring probe = Utf8ToWide(folder) + L"\\Velkaro2.probe";
  HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_EXISTS;
  ::CloseHandle(file);
  return true;
}

FolderLock::FolderLock(int folder, std::chrono::milliseconds wait) : Folder(-1) {
  const std::wstring path = FolderPathOf(folder) + L"\\" + kLockFileName;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // A lock file another process is just closing is "delete pending": it cannot be opened
    // until it is gone, which is a wait like any other.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY |
                                    FILE_FLAG_DELETE_ON_CLOSE,
                                nullptr);
    const DWORD openError = ::GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
      OVERLAPPED whole{};
      if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &whole)) {
        Folder = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR);
        Acquired = Folder >= 0;
        if (!Acquired) ::CloseHandle(file);
        return;
      }
      ::CloseHandle(file);
    } else if (openError != ERROR_ACCESS_DENIED && openError != ERROR_SHARING_VIOLATION) {
      // A folder where no lock file can be made cannot take the history either: the save
      // finds that out and says so.
      Unsupported = true;
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Closing the lock file lets go of its lock; the file goes with the last holder.
FolderLock::~FolderLock() {
  if (Acquired) ::_close(Folder);
}

void RemoveStaleTemporaries(int folder, std::string_view name, uid_t) {
  const std::wstring folderPath = FolderPathOf(folder);
  const std::wstring pattern = folderPath + L"\\" + Utf8ToWide(name) + Utf8ToWide(kTemporaryMark) + L"*";
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    if (!IsTemporaryOf(WideToUtf8(found.cFileName), name)) continue;
    const std::wstring path = folderPath + L"\\" + found.cFileName;
    const OwnedHandle file = OpenForInfo(path, FILE_FLAG_OPEN_REPARSE_POINT);
    if (file && OwnedByUser(file.get())) ::DeleteFileW(path.c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

ReplaceResult ReplaceFileContents(int folder, const std::string& name, std::string_view bytes,
                                  mode_t) {
  const std::wstring folderPath = FolderPathOf(folder);
  if (folderPath.empty()) return ReplaceResult::kCannotCreate;
  const std::wstring target = folderPath + L"\\" + Utf8ToWide(name);
  const DWORD earlier = ::GetFileAttributesW(target.c_str());
  if (earlier != INVALID_FILE_ATTRIBUTES &&
      (earlier & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)))
    return ReplaceResult::kCannotCreate;
  if (earlier == INVALID_FILE_ATTRIBUTES && ::GetLastError() != ERROR_FILE_NOT_FOUND)
    return ReplaceResult::kCannotCreate;

  // The new file takes the folder's inherited access list, as any file made there does.
  std::wstring temporary;
  OwnedHandle file = CreateTemporary(folderPath, name, temporary);
  if (!file) return ReplaceResult::kCannotCreate;
  // Flushed before the move: otherwise a crash soon after could leave the name on a file whose
  // bytes never reached the disk.
  const bool written = WriteWhole(file.get(), bytes) && ::FlushFileBuffers(file.get());
  const bool closed = ::CloseHandle(file.release());
  if (!written || !closed) {
    ::DeleteFileW(temporary.c_str());
    return ReplaceResult::kWriteFailed;
  }
  const auto deadline = std::chrono::steady_clock::now() + kReplaceRetryWait;
  for (;;) {
    if (::MoveFileExW(temporary.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return ReplaceResult::kReplaced;
    const DWORD error = ::GetLastError();
    const bool heldOpen = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!heldOpen || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::DeleteFileW(temporary.c_str());
  return ReplaceResult::kCannotCreate;
}

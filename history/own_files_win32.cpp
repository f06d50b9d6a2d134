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
#include <string>
#include <thread>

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
  return std::wstring(buffer, length);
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

// Windows' own walk follows every symbolic link and junction on the way; what matters is where
// it ends: a file there that is not the user's is refused, as a planted link would be.
ResolvedFile ResolveOwnLinks(std::string_view path, uid_t) {
  const std::wstring wide = Utf8ToWide(path);
  const OwnedHandle link = OpenForInfo(wide, FILE_FLAG_OPEN_REPARSE_POINT);
  if (!link) return {SplitPath(path), PlaceProblem::kNone, false};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool isLink = ::GetFileInformationByHandle(link.get(), &info) &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!OwnedByUser(link.get())) return {SplitPath(path), PlaceProblem::kForeignLink, false};
  if (!isLink) return {SplitPath(path), PlaceProblem::kNone, false};
  const OwnedHandle target = OpenForInfo(wide, 0);
  if (!target) {
    const DWORD error = ::GetLastError();
    const bool dangling = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return {SplitPath(path), dangling ? PlaceProblem::kNone : PlaceProblem::kLinkLoop, false};
  }
  if (!OwnedByUser(target.get())) return {SplitPath(path), PlaceProblem::kForeignLink, false};
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = ::GetFinalPathNameByHandleW(target.get(), buffer, MAX_PATH * 4,
                                                   FILE_NAME_NORMALIZED);
  if (length == 0 || length >= MAX_PATH * 4) return {SplitPath(path), PlaceProblem::kLinkLoop, false};
  return {SplitPath(WideToUtf8(std::wstring_view(buffer, length))), PlaceProblem::kNone, true};
}

// The state folder lies in the user's profile, whose inherited access list lets no other user
// in: what the C runtime's stat tells cannot say more (for an open folder, not even that it is
// one; OpenFolder makes sure of that). The owner checks that matter, of the folder beside the
// program and of the file, go through the security descriptor.
bool IsPrivateFolder(const struct stat&, uid_t) { return true; }

bool OwnWritableFolder(const std::string& folder, uid_t) {
  const OwnedHandle handle = OpenForInfo(Utf8ToWide(folder), 0);
  if (!handle) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  // A folder's read-only attribute says nothing about writing into it (Windows ignores it there).
  if (!::GetFileInformationByHandle(handle.get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  if (!OwnedByUser(handle.get())) return false;
  // The owner may still be denied writing by the folder's access list (or by a read-only
  // medium): a file made and removed again says what an access check would not.
  const std::wstring probe = Utf8ToWide(folder) + L"\\Velkaro2.probe";
  HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_EXISTS;
  ::CloseHandle(file);
  return true;
}

// Held without FILE_SHARE_DELETE: while the folder is open nobody renames it away, so every name
// inside it means the same file from the first read to the replace.
Descriptor OpenFolder(const std::string& folder) {
  HANDLE handle = ::CreateFileW(Utf8ToWide(folder).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    SetErrnoFrom(::GetLastError());
    return Descriptor();
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(handle);
    errno = ENOTDIR;
    return Descriptor();
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
  if (fd < 0) ::CloseHandle(handle);
  return Descriptor(fd);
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

// Reading, appending to and cutting the prompt's line history, in a folder only the user may
// change and under the folder's lock, the same way the window keeps its history.
#include "cli/prompt_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "history/own_files.h"
#include "history/state_folder.h"

namespace {

constexpr std::string_view kHeader = "_HiStOrY_V2_\n";

// A file of more bytes than this is none of ours (kLines lines of at most 250 characters, each
// byte of them written as at most four): it is neither read nor replaced.
constexpr off_t kFileBound = 4 << 20;

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

char Control(char c) { return c == '?' ? '\x7f' : static_cast<char>(c & 0x1f); }

std::string Reason(int error) { return std::strerror(error); }

constexpr const char* kNoFolder =
    "no state folder (neither XDG_STATE_HOME, HOME nor the password database names one)";

// Why the history is not kept, for a way refused on the folders or their links.
std::string NotKept(const ReachedFolder& refused) {
  std::string warning = "the prompt history is not kept: ";
  switch (refused.Problem) {
    case PlaceProblem::kForeignLink:
      return warning + "the folder " + refused.RefusedAt + " is a link of another user's";
    case PlaceProblem::kLinkLoop:
      return warning + "the folder " + refused.RefusedAt + " is a loop of links";
    case PlaceProblem::kForeignFolder:
    case PlaceProblem::kNone: break;
  }
  return warning + "the folder " + refused.RefusedAt +
         " belongs to another user or others may write into it";
}

// Everything of the file's bytes, or an errno value.
int ReadAll(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > static_cast<std::size_t>(kFileBound)) return EFBIG;
  }
}

// The complete lines after the header, decoded; a last line without its line end (a write cut
// short) is not one.
std::vector<std::string> Lines(std::string_view bytes) {
  std::vector<std::string> lines;
  bytes.remove_prefix(kHeader.size());
  for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos;) {
    lines.push_back(DecodeHistoryLine(bytes.substr(0, end)));
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string EncodeHistoryLine(std::string_view line) {
  std::string encoded;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      encoded += "\\\\";
    } else if (byte > ' ' && byte < 0x7f) {
      encoded += c;
    } else {
      const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                            static_cast<char>('0' + ((byte >> 3) & 7)),
                            static_cast<char>('0' + (byte & 7))};
      encoded.append(octal, sizeof octal);
    }
  }
  return encoded;
}

// Every escape the line editor writes or reads: "\\", up to three octal digits, "\M-c" and
// "\M^c" (bytes beyond ASCII), "\^c" (controls) and the C letters; any other escaped
// character stands for itself.
std::string DecodeHistoryLine(std::string_view encoded) {
  std::string line;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c != '\\' || i + 1 == encoded.size()) {
      line += c;
      continue;
    }
    const std::string_view rest = encoded.substr(i + 1);
    if (IsOctal(rest[0])) {
      int value = 0, digits = 0;
      while (digits < 3 && digits < static_cast<int>(rest.size()) && IsOctal(rest[digits]))
        value = value * 8 + (rest[digits++] - '0');
      line += static_cast<char>(value);
      i += static_cast<std::size_t>(digits);
    } else if (rest.starts_with("M-") && rest.size() > 2) {
      line += static_cast<char>(rest[2] | 0x80);
      i += 3;
    } else if (rest.starts_with("M^") && rest.size() > 2) {
      line += static_cast<char>(Control(rest[2]) | 0x80);
      i += 3;
    } else if (rest[0] == '^' && rest.size() > 1) {
      line += Control(rest[1]);
      i += 2;
    } else {
      constexpr std::string_view kLetters = "ntrbavfsE";
      constexpr std::string_view kMeanings = "\n\t\r\b\a\v\f \x1b";
      const std::size_t letter = kLetters.find(rest[0]);
      line += letter == std::string_view::npos ? rest[0] : kMeanings[letter];
      i += 1;
    }
  }
  return line;
}

PromptHistory::PromptHistory(std::string folder, std::string name)
    : Folder(std::move(folder)), Target(Folder + "/" + name), Shown(Target) {}

std::vector<std::string> PromptHistory::Load(std::string& warning) {
  Usable = false;
  if (Folder.empty()) {
    warning = std::string("the prompt history is not kept: ") + kNoFolder;
    return {};
  }
  const uid_t uid = ::geteuid();
  const ReachedFolder folder = ReachFolder(Folder, uid);
  if (folder.Problem != PlaceProblem::kNone) {
    warning = NotKept(folder);
    return {};
  }
  if (folder.Error == ENOENT) {
    Usable = true;  // the first run: the folder and the file come with the first line
    return {};
  }
  if (!folder.Folder.Valid()) {
    warning = "cannot read the prompt history " + Shown + ": " + Reason(folder.Error);
    return {};
  }

  const ReachedFile reached = ReachFile(Target, uid);
  if (reached.Where.Problem != PlaceProblem::kNone) {
    warning = reached.Where.RefusedAt.empty()
                  ? "the prompt history is not kept: " + Shown +
                        (reached.Where.Problem == PlaceProblem::kLinkLoop
                             ? " is a loop of links"
                             : " is a link of another user's, or leads to another user's file")
                  : NotKept(reached.Where);
    return {};
  }
  if (!reached.Where.Folder.Valid()) {
    warning = "cannot read the prompt history " + Shown + ": " + Reason(reached.Where.Error);
    return {};
  }
  Target = reached.Path();

  // O_NONBLOCK: a FIFO put in its place must not keep the prompt from coming up; O_NOFOLLOW:
  // the links were followed above, and one put there since is not.
  const Descriptor file(::openat(reached.Where.Folder.Get(), reached.Name.c_str(),
                                 O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!file.Valid()) {
    if (errno == ENOENT) {
      Usable = true;
      return {};
    }
    warning = "cannot read the prompt history " + Shown + ": " + Reason(errno);
    return {};
  }
  struct stat info {};
  std::string bytes;
  const char* problem = nullptr;
  if (::fstat(file.Get(), &info) != 0) {
    problem = "cannot look at it";
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (info.st_size > kFileBound) {
    problem = "larger than 4 MiB";
  } else if (const int error = ReadAll(file.Get(), bytes); error != 0) {
    warning = "cannot read the prompt history " + Shown + ": " +
              (error == EFBIG ? std::string("larger than 4 MiB") : Reason(error));
    return {};
  } else if (!bytes.empty() && !bytes.starts_with(kHeader)) {
    problem = "not a line history";
  }
  if (problem != nullptr) {
    warning = "cannot read the prompt history " + Shown + ": " + problem;
    return {};
  }
  Usable = true;
  std::vector<std::string> lines = bytes.empty() ? std::vector<std::string>{} : Lines(bytes);
  if (lines.size() > kLines)
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kLines));
  return lines;
}

bool PromptHistory::Append(std::string_view line, std::string& warning) {
  if (!Usable) return false;
  const auto fail = [&](int error) {
    warning = "cannot save the prompt history to " + Shown + ": " + Reason(error);
    return false;
  };
  // The way to the folder is checked at every line: a folder turned writable for others, or
  // swapped for another user's, ends the appending for the rest of the run.
  const auto refuse = [&](const ReachedFolder& refused) {
    Usable = false;
    warning = NotKept(refused);
    return false;
  };
  const uid_t uid = ::geteuid();
  const ReachedFolder state = ReachFolder(Folder, uid, true);
  if (state.Problem != PlaceProblem::kNone) return refuse(state);
  if (!state.Folder.Valid()) return fail(state.Error);
  const FileInFolder where = SplitPath(Target);
  const ReachedFolder folder = ReachFolder(where.Folder, uid);
  if (folder.Problem != PlaceProblem::kNone) return refuse(folder);
  if (!folder.Folder.Valid()) return fail(folder.Error);
  const FolderLock lock(folder.Folder.Get(), kFolderLockWait);
  if (!lock.Held()) return fail(EWOULDBLOCK);

  // Private from its creation on: only the user may read what was typed.
  Descriptor file(::openat(folder.Folder.Get(), where.Name.c_str(),
                           O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                           0600));
  if (!file.Valid()) return fail(errno);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return fail(errno);
  if (!S_ISREG(info.st_mode)) return fail(EINVAL);
  std::string bytes;
  if (info.st_size == 0) {
    bytes = kHeader;
  } else {
    char last = '\n';
    if (::pread(file.Get(), &last, 1, info.st_size - 1) == 1 && last != '\n') bytes += '\n';
  }
  bytes += EncodeHistoryLine(line);
  bytes += '\n';
  // A write cut short (a full disk) is taken back whole: no line is ever left half written.
  if (!WriteAll(file.Get(), bytes) || ::fdatasync(file.Get()) != 0) {
    const int error = errno != 0 ? errno : EIO;
    (void)!::ftruncate(file.Get(), info.st_size);
    return fail(error);
  }
  if (!file.Close()) return fail(errno);
  Appended = true;
  return true;
}

bool PromptHistory::Finish(std::string& warning) {
  if (!Usable || !Appended) return true;
  const auto fail = [&](const std::string& reason) {
    warning = "cannot save the prompt history to " + Shown + ": " + reason;
    return false;
  };
  const FileInFolder where = SplitPath(Target);
  const ReachedFolder reached = ReachFolder(where.Folder, ::geteuid());
  if (reached.Problem != PlaceProblem::kNone) {
    warning = NotKept(reached);
    return false;
  }
  if (!reached.Folder.Valid()) return fail(Reason(reached.Error));
  const int folder = reached.Folder.Get();
  const FolderLock lock(folder, kFolderLockWait);
  if (!lock.Held()) return fail(Reason(EWOULDBLOCK));
  RemoveStaleTemporaries(folder, where.Name, ::geteuid());

  // Read again under the lock: another prompt may have appended its lines meanwhile.
  const Descriptor file(
      ::openat(folder, where.Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  std::string bytes;
  if (!file.Valid() || ::fstat(file.Get(), &info) != 0) return fail(Reason(errno));
  if (!S_ISREG(info.st_mode)) return fail("not a regular file");
  if (const int error = ReadAll(file.Get(), bytes); error != 0) return fail(Reason(error));
  if (!bytes.starts_with(kHeader)) return fail("not a line history");
  const std::vector<std::string> lines = Lines(bytes);
  if (lines.size() <= kLines) return true;

  std::string kept(kHeader);
  for (std::size_t i = lines.size() - kLines; i < lines.size(); ++i) {
    kept += EncodeHistoryLine(lines[i]);
    kept += '\n';
  }
  switch (ReplaceFileContents(folder, where.Name, kept, 0600)) {
    case ReplaceResult::kReplaced: return true;
    case ReplaceResult::kWriteFailed: return fail(Reason(errno != 0 ? errno : EIO));
    case ReplaceResult::kCannotCreate: break;
  }
  return fail(Reason(errno != 0 ? errno : EACCES));
}

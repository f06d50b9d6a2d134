// What both systems' halves of the user's own files share: the descriptor that closes itself, the
// whole write and the names of a save's temporary files.
#include "history/own_files.h"

#include <unistd.h>

#include <cerrno>

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (Fd >= 0) ::close(Fd);
    Fd = other.Fd;
    other.Fd = -1;
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (Fd >= 0) ::close(Fd);
}

bool Descriptor::Close() {
  const int fd = Fd;
  Fd = -1;
  return ::close(fd) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool IsTemporaryOf(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size() + kTemporaryMark.size() + kTemporaryLetters) return false;
  if (!entry.starts_with(name) ||
      entry.substr(name.size(), kTemporaryMark.size()) != kTemporaryMark)
    return false;
  for (const char c : entry.substr(name.size() + kTemporaryMark.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

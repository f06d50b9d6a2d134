// Runs a check as a user without privileges, for tests of permissions: root passes every
// permission check, and CI runs as root.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

// The user the check runs as when the test runs as root ("nobody" on Debian).
inline constexpr uid_t kUnprivilegedId = 65534;

// Where a check's folders are made: a place every user reaches, whatever TMPDIR says (a CI
// clone and its TMPDIR may lie under /root, mode 0700).
inline constexpr const char* kUnprivilegedBase = "/tmp/";

// The user and group a check runs as: kUnprivilegedId under root, the test's own user otherwise.
// Files and folders the check must own are given to this user.
inline uid_t CheckUser() { return ::geteuid() == 0 ? kUnprivilegedId : ::geteuid(); }
inline gid_t CheckGroup() { return ::geteuid() == 0 ? kUnprivilegedId : ::getegid(); }

// Runs check in a child process and returns its text (empty: it passed), or why the child
// could not run or ended abnormally.
inline std::string RunInChild(const std::function<std::string()>& check) {
  int channel[2];
  if (::pipe(channel) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t child = ::fork();
  if (child < 0) return std::string("fork: ") + std::strerror(errno);
  if (child == 0) {
    ::close(channel[0]);
    const std::string report = check();
    const char* bytes = report.data();
    std::size_t left = report.size();
    while (left > 0) {
      const ssize_t n = ::write(channel[1], bytes, left);
      if (n <= 0) break;
      bytes += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);  // no exit handlers: they belong to the parent
  }
  ::close(channel[1]);
  std::string report;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
    report.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return "waitpid failed";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the check's process ended abnormally: " + report;
  return report;
}

// Runs check in a child process, which first drops to kUnprivilegedId (user, group and no
// supplementary groups) when this process is root. Returns what went wrong: the check's own
// text, or why the check could not run at all; empty when it ran and passed. The folder the
// check works in must be within that user's reach (made under kUnprivilegedBase): otherwise a
// refused file could pass for the refusal under test.
inline std::string RunUnprivileged(const std::string& folder,
                                   const std::function<std::string()>& check) {
  return RunInChild([&]() -> std::string {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 ||
                             ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
                             ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0))
      return std::string("cannot drop root's privileges: ") + std::strerror(errno);
    if (::geteuid() == 0) return "still root after dropping privileges";
    if (::access(folder.c_str(), R_OK | X_OK) != 0)
      return folder + " is out of the unprivileged user's reach";
    return check();
  });
}

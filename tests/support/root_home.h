// Lends root a home of the test's own: in a child process, a mount namespace of its own where a
// test folder is mounted over root's home from the password database. A test of what root does
// with its own state folder then never touches the real one. Needs root (CI's user).
#pragma once

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "tests/support/unprivileged.h"

// Call in a child process, after fork and before the code under test (or exec). Empty when root's
// home is now folder, else why not.
inline std::string LendRootHome(const std::string& folder) {
  const passwd* root = ::getpwuid(0);
  if (root == nullptr || root->pw_dir == nullptr || root->pw_dir[0] != '/')
    return "root has no home in the password database";
  const std::string home = root->pw_dir;
  if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  // Private, so that the mount below stays in this namespace and never reaches the machine's.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("making the mounts private: ") + std::strerror(errno);
  if (::mount(folder.c_str(), home.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return "mounting " + folder + " on " + home + ": " + std::strerror(errno);
  return {};
}

// Runs check in a child process whose root has folder for its home; as RunInChild reports.
inline std::string RunWithRootHome(const std::string& folder,
                                   const std::function<std::string()>& check) {
  return RunInChild([&]() -> std::string {
    const std::string problem = LendRootHome(folder);
    return problem.empty() ? check() : problem;
  });
}

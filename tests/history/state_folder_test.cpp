// The user's state folder: the base-directory rule and the folder's creation.
#include "history/state_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "history/own_files.h"
#include "tests/support/case_name.h"

namespace {

struct FolderCase {
  const char* Name;
  const char* XdgStateHome;  // nullptr: unset
  const char* Home;
  const char* Expected;      // nullptr: no folder
};

// clang-format off
constexpr FolderCase kFolderCases[] = {
  {"XdgWins",             "/var/state",  "/home/ann", "/var/state/velkaro2"},
  {"XdgTrailingSlash",    "/var/state/", "/home/ann", "/var/state/velkaro2"},
  {"XdgUnset",            nullptr,       "/home/ann", "/home/ann/.local/state/velkaro2"},
  {"XdgEmpty",            "",            "/home/ann", "/home/ann/.local/state/velkaro2"},
  {"XdgRelativeIgnored",  "state",       "/home/ann", "/home/ann/.local/state/velkaro2"},
  {"HomeTrailingSlash",   nullptr,       "/home/ann/", "/home/ann/.local/state/velkaro2"},
  {"RootHome",            nullptr,       "/",         "/.local/state/velkaro2"},
  {"NeitherAbsolute",     "state",       "home",      nullptr},
  {"NeitherSet",          nullptr,       nullptr,     nullptr},
};
// clang-format on

class StateFolderRule : public testing::TestWithParam<FolderCase> {};

TEST_P(StateFolderRule, FollowsTheBaseDirectoryRule) {
  const FolderCase& c = GetParam();
  const auto folder = StateFolderPath(c.XdgStateHome, c.Home);
  if (c.Expected == nullptr) {
    EXPECT_FALSE(folder.has_value()) << *folder;
  } else {
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, c.Expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StateFolderRule, testing::ValuesIn(kFolderCases),
                         CaseName<FolderCase>);

TEST(StateFolderCreation, MakesMissingParentsPrivateAndAcceptsAnExistingFolder) {
  std::string pattern = testing::TempDir() + "velkaro-state-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string top = pattern;
  const std::string folder = top + "/.local/state/velkaro2";

  ASSERT_TRUE(ReachFolder(folder, ::geteuid(), true).Folder.Valid());
  for (const std::string& made : {top + "/.local", top + "/.local/state", folder}) {
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
  EXPECT_TRUE(ReachFolder(folder, ::geteuid(), true).Folder.Valid());  // a second run finds it

  // A file where the folder should be is not a folder.
  std::ofstream(top + "/plain") << "x";
  EXPECT_EQ(ReachFolder(top + "/plain", ::geteuid(), true).Error, ENOTDIR);
  EXPECT_EQ(ReachFolder(top + "/plain/velkaro2", ::geteuid(), true).Error, ENOTDIR);

  std::filesystem::remove_all(top);
}

}  // namespace

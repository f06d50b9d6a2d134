// The user's state folder: the base-directory rule, root kept out of another user's places,
// the password database's home, and the folder's creation.
#include "history/state_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>
#include <filesystem>
#include <fstream>

#include "history/own_files.h"
#include "tests/support/case_name.h"
#include "tests/support/unprivileged.h"

namespace {

// Pins down which path is chosen for the state folder and how that folder comes into being. The
// choice is checked at three depths: from two plain strings, from a whole described environment
// set against folders with real owners, and from the variables of the running process. Each depth
// goes through its own form of StateFolderPath, which yields a path or nothing. The last test
// leaves the choice aside and has ReachFolder make a chain of folders on disk. Several tests need
// root, since they give a folder away or check a rule that applies to root alone.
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

// A row with no expected path wants an empty result, not an empty string: with "state" and "home"
// neither value is absolute, so there is nothing to build on.
TEST_P(StateFolderRule, FollowsTheBaseDirectoryRule) {
  const FolderCase& c = GetParam();
  const auto folder = StateFolderPath(c.XdgStateHome, c.Home);
  if (c.Expected == nullptr) {
    // The dereference is evaluated only when the expectation fails, that is, when there is a
    // folder to print.
    EXPECT_FALSE(folder.has_value()) << *folder;
  } else {
    // ASSERT rather than EXPECT: it leaves the test here, so the next line never dereferences an
    // empty optional.
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, c.Expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StateFolderRule, testing::ValuesIn(kFolderCases),
                         CaseName<FolderCase>);

// Whose environment the folder comes from. Folders under a fresh top folder: "mine" is the
// runner's, "theirs" another user's (kUnprivilegedId); "<mine>" and "<theirs>" stand for them.
struct EnvironmentCase {
  const char* Name;
  // Only picks the user id handed to the rule, 0 or kUnprivilegedId; the test process itself stays
  // root for both.
  bool Root;             // runs as root, else as a user (the other user itself)
  const char* Xdg;       // nullptr: unset
  const char* Home;      // nullptr: unset
  // For root, a set value sends the result to the password home even when Home is root's own
  // (SudoWithRootsHome). For a plain user it changes nothing, as the last row shows.
  const char* SudoUid;   // nullptr: unset
  bool PasswordHome;     // the password database has a home ("/pw"), else none
  // Goes through Filled like the inputs, so a mark here stands for the same fresh folder as a mark
  // in Xdg or Home.
  const char* Expected;  // nullptr: no folder
};

// clang-format off
constexpr EnvironmentCase kEnvironmentCases[] = {
  // Name                      Root   Xdg                  Home                SudoUid  Password Expected
  {"RootsOwnHome",             true,  nullptr,             "<mine>",           nullptr, true,  "<mine>/.local/state/velkaro2"},
  {"RootsOwnXdg",              true,  "<mine>/st",         "<mine>",           nullptr, true,  "<mine>/st/velkaro2"},
  {"SudoKeepsUsersHome",       true,  nullptr,             "<theirs>",         "65534", true,  "/pw/.local/state/velkaro2"},
  {"SudoWithRootsHome",        true,  nullptr,             "<mine>",           "65534", true,  "/pw/.local/state/velkaro2"},
  {"SudoKeepsUsersXdg",        true,  "<theirs>/st",       "<mine>",           "65534", true,  "/pw/.local/state/velkaro2"},
  {"OthersHomeWithoutSudo",    true,  nullptr,             "<theirs>",         nullptr, true,  "/pw/.local/state/velkaro2"},
  {"OthersXdgWithoutSudo",     true,  "<theirs>",          "<mine>",           nullptr, true,  "/pw/.local/state/velkaro2"},
  {"MissingUnderOthersHome",   true,  nullptr,             "<theirs>/x/y",     nullptr, true,  "/pw/.local/state/velkaro2"},
  {"SudoWithoutPasswordHome",  true,  nullptr,             "<theirs>",         "65534", false, nullptr},
  {"RootsEmptyHome",           true,  nullptr,             "",                 nullptr, true,  "/pw/.local/state/velkaro2"},
  {"UserEmptyHome",            false, nullptr,             "",                 nullptr, true,  "/pw/.local/state/velkaro2"},
  {"UserUnsetHome",            false, nullptr,             nullptr,            nullptr, true,  "/pw/.local/state/velkaro2"},
  {"UserUnsetHomeNoPassword",  false, nullptr,             nullptr,            nullptr, false, nullptr},
  // sudo -u: the user's own run, in the user's own environment.
  {"UserStartedBySudo",        false, nullptr,             "<theirs>",         "0",     true,  "<theirs>/.local/state/velkaro2"},
};
// clang-format on

class StateFolderOwner : public testing::TestWithParam<EnvironmentCase> {
 protected:
  // A failed ASSERT ends the setup and keeps the test body from running, but TearDown still runs.
  // Top is therefore set only once the folder exists, and an empty Top tells TearDown there is
  // nothing to remove.
  void SetUp() override {
    ASSERT_EQ(::geteuid(), 0u) << "only root can give a folder to another user";
    std::string pattern = testing::TempDir() + "velkaro-env-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and the pattern
    // holds the real name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Top = pattern;
    ASSERT_EQ(::mkdir((Top + "/mine").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((Top + "/theirs").c_str(), 0700), 0);
    // Both folders have mode 0700, so the owner is the one thing that sets "theirs" apart from
    // "mine".
    ASSERT_EQ(::chown((Top + "/theirs").c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  }
  void TearDown() override {
    if (!Top.empty()) std::filesystem::remove_all(Top);
  }
  // Replaces a mark only at the start of the text; "/pw/.local/state/velkaro2" and "" come back
  // unchanged. With Top "/tmp/velkaro-env-a1B2c3", "<theirs>/x/y" becomes
  // "/tmp/velkaro-env-a1B2c3/theirs/x/y". The text must not be null, so callers check first.
  std::string Filled(const char* text) const {
    std::string filled(text);
    for (const auto& [mark, folder] : {std::pair<std::string, std::string>{"<mine>", "/mine"},
                                       std::pair<std::string, std::string>{"<theirs>", "/theirs"}})
      if (filled.starts_with(mark)) filled = Top + folder + filled.substr(mark.size());
    return filled;
  }

  std::string Top;
};

// Nothing below "mine" and "theirs" is created. For "<theirs>/x/y" without sudo, the foreign owner
// can therefore be seen only on a folder above the missing ones.
TEST_P(StateFolderOwner, RootNeverTakesAnotherUsersPlace) {
  const EnvironmentCase& c = GetParam();
  // Named strings keep the characters alive for the pointers passed below. An unset value is ""
  // here too, so the call looks at the case again to pass nullptr for unset and "" for empty.
  const std::string xdg = c.Xdg ? Filled(c.Xdg) : "";
  const std::string home = c.Home ? Filled(c.Home) : "";
  const std::optional<std::string> passwordHome =
      c.PasswordHome ? std::optional<std::string>("/pw") : std::nullopt;
  const auto folder =
      StateFolderPath({c.Xdg ? xdg.c_str() : nullptr, c.Home ? home.c_str() : nullptr, c.SudoUid,
                       c.Root ? 0 : kUnprivilegedId, passwordHome});
  if (c.Expected == nullptr) {
    EXPECT_FALSE(folder.has_value()) << *folder;
  } else {
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, Filled(c.Expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StateFolderOwner, testing::ValuesIn(kEnvironmentCases),
                         CaseName<EnvironmentCase>);

// The process's own environment, set for the test and put back after it.
class ProcessEnvironment : public testing::Test {
 protected:
  void TearDown() override {
    for (const auto& [name, value] : Earlier) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  void Set(const std::string& name, const char* value) {
    const char* earlier = std::getenv(name.c_str());
    // Copied before the change, because setenv and unsetenv may invalidate the pointer getenv
    // returned. An empty optional records a variable that was unset, as distinct from one set to
    // "".
    Earlier.emplace_back(name, earlier ? std::optional<std::string>(earlier) : std::nullopt);
    if (value) ::setenv(name.c_str(), value, 1);
    else ::unsetenv(name.c_str());
  }
  static std::string PasswordStateFolder() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? std::string(entry->pw_dir) + "/.local/state/velkaro2" : "<no entry>";
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> Earlier;
};

TEST_F(ProcessEnvironment, EmptyHomeFallsBackToThePasswordDatabase) {
  // Cleared first, since an absolute value in the runner's environment would win over HOME and
  // hide what is tested.
  Set("XDG_STATE_HOME", nullptr);
  Set("HOME", "");
  EXPECT_EQ(StateFolderPath().value_or("<none>"), PasswordStateFolder());
  Set("HOME", nullptr);
  EXPECT_EQ(StateFolderPath().value_or("<none>"), PasswordStateFolder());
  Set("HOME", "/somewhere/else");
  EXPECT_EQ(StateFolderPath().value_or("<none>"), "/somewhere/else/.local/state/velkaro2");
}

// Both variables hold usable absolute paths, so a plain user would get
// "/home/ann/.state/velkaro2"; root with SUDO_UID set must pass over both.
TEST_F(ProcessEnvironment, RootUnderSudoTakesItsOwnHome) {
  ASSERT_EQ(::geteuid(), 0u) << "the rule is root's";
  Set("XDG_STATE_HOME", "/home/ann/.state");
  Set("HOME", "/home/ann");
  Set("SUDO_UID", "1000");
  EXPECT_EQ(StateFolderPath().value_or("<none>"), PasswordStateFolder());
}

TEST(StateFolderCreation, MakesMissingParentsPrivateAndAcceptsAnExistingFolder) {
  std::string pattern = testing::TempDir() + "velkaro-state-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string top = pattern;
  const std::string folder = top + "/.local/state/velkaro2";

  ASSERT_TRUE(ReachFolder(folder, ::geteuid(), true).Folder.Valid());
  // All three levels are checked because the parents are made by the same call and must be as
  // private as the last folder.
  for (const std::string& made : {top + "/.local", top + "/.local/state", folder}) {
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
    // The mask drops the file type bits that st_mode also carries, leaving only the permissions to
    // compare.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
  EXPECT_TRUE(ReachFolder(folder, ::geteuid(), true).Folder.Valid());  // a second run finds it

  // A file where the folder should be is not a folder.
  std::ofstream(top + "/plain") << "x";
  // The file stands first as the last name of the path, then as a name on the way; both give
  // ENOTDIR, even though making folders is asked for.
  EXPECT_EQ(ReachFolder(top + "/plain", ::geteuid(), true).Error, ENOTDIR);
  EXPECT_EQ(ReachFolder(top + "/plain/velkaro2", ::geteuid(), true).Error, ENOTDIR);

  std::filesystem::remove_all(top);
}

}  // namespace

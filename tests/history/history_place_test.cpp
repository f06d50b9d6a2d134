// Where the history file lives: its name beside the executable, the choice between that place,
// the state folder and VELKARO2_HISTORY, a whole save as a user without privileges, and root's
// save under another user's environment (sudo -E), as the window makes it.
#include "history/history_place.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "tests/support/case_name.h"
#include "history/history.h"
#include "history/state_folder.h"
#include "history/history_saver.h"
#include "tests/support/root_home.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

// The file name beside the executable.

struct PathCase {
  const char* Name;
  const char* Executable;
  const char* History;
};

// clang-format off
const PathCase kPathCases[] = {
  {"NoExtension",          "/a/b/Velkaro2",      "/a/b/Velkaro2.SAV"},
  {"DotInFolderOnly",      "/a/b.d/Velkaro2",    "/a/b.d/Velkaro2.SAV"},
  {"Extension",            "/a/Velkaro2.exe",    "/a/Velkaro2.SAV"},
  {"OnlyLastExtension",    "/a/x.tar.gz",        "/a/x.tar.SAV"},
  {"TrailingDot",          "/a/Velkaro2.",       "/a/Velkaro2.SAV"},
  {"NoFolder",             "Velkaro2",           "Velkaro2.SAV"},
  {"NoFolderExtension",    "Velkaro2.bin",       "Velkaro2.SAV"},
  {"DotAfterLastSlash",    "/a.b/c.d/Velkaro2",  "/a.b/c.d/Velkaro2.SAV"},
};
// clang-format on

class HistoryPath : public testing::TestWithParam<PathCase> {};

TEST_P(HistoryPath, ReplacesOrAppendsExtension) {
  EXPECT_EQ(HistoryFilePath(GetParam().Executable), GetParam().History);
}

INSTANTIATE_TEST_SUITE_P(History, HistoryPath, testing::ValuesIn(kPathCases), CaseName<PathCase>);

// A fresh folder per test, given to the user a check runs as (see unprivileged.h), as a user's
// own folder would be.
class PlaceFolder : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(kUnprivilegedBase) + "velkaro-place-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    TestFolder = pattern;
    ASSERT_EQ(::chown(TestFolder.c_str(), CheckUser(), CheckGroup()), 0);
  }
  void TearDown() override {
    if (TestFolder.empty()) return;
    fs::permissions(TestFolder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(TestFolder);
  }

  std::string TestFolder;
};

// The choice of the place.

enum class Folder { kTest, kSystem, kMissing };  // the test's folder, /usr/bin, none
enum class Runner { kOwner, kOther, kRoot, kNobody };
enum class Expect { kBeside, kState, kExplicit, kNowhere };

struct PlaceCase {
  const char* Name;
  Folder Where;
  mode_t Mode;  // the test folder's mode
  Runner RunAs;
  const char* ExplicitFile;  // VELKARO2_HISTORY; nullptr: unset
  bool StateKnown;
  Expect Expected;
};

// clang-format off
const PlaceCase kPlaceCases[] = {
  // A build tree or a portable copy: the user's own folder.
  {"OwnFolder",            Folder::kTest,    0755, Runner::kOwner,  nullptr,    true,  Expect::kBeside},
  {"OwnFolderNoState",     Folder::kTest,    0755, Runner::kOwner,  nullptr,    false, Expect::kBeside},
  {"OwnReadOnlyFolder",    Folder::kTest,    0555, Runner::kOwner,  nullptr,    true,  Expect::kState},
  {"OwnFolderGroupWrites", Folder::kTest,    0775, Runner::kOwner,  nullptr,    true,  Expect::kState},
  {"OwnFolderAllWrite",    Folder::kTest,    0757, Runner::kOwner,  nullptr,    true,  Expect::kState},
  // Writable by everyone, but not the user's own: never written into.
  {"OthersOpenFolder",     Folder::kTest,    0777, Runner::kOther,  nullptr,    true,  Expect::kState},
  {"InstalledAsUser",      Folder::kSystem,     0, Runner::kNobody, nullptr,    true,  Expect::kState},
  {"InstalledAsRoot",      Folder::kSystem,     0, Runner::kRoot,   nullptr,    true,  Expect::kState},
  {"MissingFolder",        Folder::kMissing,    0, Runner::kOwner,  nullptr,    true,  Expect::kState},
  {"NoStateFolder",        Folder::kSystem,     0, Runner::kNobody, nullptr,    false, Expect::kNowhere},
  {"Explicit",             Folder::kTest,    0755, Runner::kOwner,  "/x/h.SAV", true,  Expect::kExplicit},
  {"ExplicitRelative",     Folder::kSystem,     0, Runner::kNobody, "h.SAV",    false, Expect::kExplicit},
  {"ExplicitEmpty",        Folder::kTest,    0755, Runner::kOwner,  "",         true,  Expect::kBeside},
};
// clang-format on

class ChoosePlace : public PlaceFolder, public testing::WithParamInterface<PlaceCase> {};

TEST_P(ChoosePlace, FileFolderAndMode) {
  const PlaceCase& c = GetParam();
  std::string folder = TestFolder;
  if (c.Where == Folder::kSystem) {
    folder = "/usr/bin";
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    ASSERT_EQ(info.st_uid, 0u) << "the system's folder belongs to root";
  } else if (c.Where == Folder::kMissing) {
    folder = TestFolder + "/missing";
  } else {
    ASSERT_EQ(::chmod(folder.c_str(), c.Mode), 0);
  }
  const uid_t uids[] = {CheckUser(), CheckUser() + 1, 0, kUnprivilegedId};
  const uid_t uid = uids[static_cast<int>(c.RunAs)];
  const std::string executable = folder + "/Velkaro2";
  const std::string state = "/home/ann/.local/state/velkaro2";

  const HistoryPlace place = ChooseHistoryPlace(
      {executable, c.ExplicitFile, c.StateKnown ? std::optional(state) : std::nullopt, uid});

  switch (c.Expected) {
    case Expect::kBeside:
      EXPECT_EQ(place.File, executable + ".SAV");
      EXPECT_EQ(place.FolderToMake, "");
      EXPECT_EQ(place.NewFileMode, 0644u);
      break;
    case Expect::kState:
      EXPECT_EQ(place.File, state + "/Velkaro2.SAV");
      EXPECT_EQ(place.FolderToMake, state);
      EXPECT_EQ(place.NewFileMode, 0600u);
      break;
    case Expect::kExplicit:
      EXPECT_EQ(place.File, c.ExplicitFile);
      EXPECT_EQ(place.FolderToMake, "");
      EXPECT_EQ(place.NewFileMode, 0600u);
      break;
    case Expect::kNowhere:
      EXPECT_EQ(place.File, "");
      EXPECT_EQ(place.FolderToMake, "");
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(History, ChoosePlace, testing::ValuesIn(kPlaceCases), CaseName<PlaceCase>);

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program installed where the user may not write (here: beside the temporary folder, whose
// parent /tmp belongs to root), run by a user without privileges with a home of the user's
// own: the history goes to the state folder, made private, and nothing beside the program.
TEST_F(PlaceFolder, InstalledProgramKeepsHistoryInStateFolder) {
  const std::string executable = TestFolder + "-Velkaro2";
  const std::string beside = executable + ".SAV";
  struct stat parent {};
  ASSERT_EQ(::stat(fs::path(TestFolder).parent_path().c_str(), &parent), 0);
  ASSERT_NE(parent.st_uid, CheckUser()) << "the temporary folder's parent must not be the user's";
  const std::string home = TestFolder + "/home";
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(::chown(home.c_str(), CheckUser(), CheckGroup()), 0);
  ASSERT_EQ(::chmod(TestFolder.c_str(), 0755), 0);
  const std::string state = home + "/.local/state/velkaro2";

  EXPECT_EQ(RunUnprivileged(TestFolder, [&]() -> std::string {
              const HistoryPlace place = ChooseHistoryPlace(
                  {executable, nullptr, StateFolderPath(nullptr, home.c_str()), ::geteuid()});
              if (place.File != state + "/Velkaro2.SAV") return "placed at " + place.File;
              if (SaveAdditions({"6*7"}, place).Result != SaveResult::kSaved) return "not saved";
              return {};
            }),
            "");

  EXPECT_FALSE(fs::exists(beside));
  EXPECT_EQ(ReadBytes(state + "/Velkaro2.SAV"), "6*7\r\n");
  struct stat info {};
  ASSERT_EQ(::stat((state + "/Velkaro2.SAV").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, CheckUser());
  ASSERT_EQ(::stat(state.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

// Root under another user's environment: what sudo -E keeps (HOME, XDG_STATE_HOME,
// VELKARO2_HISTORY, with SUDO_UID), or one of them naming another user's folder without sudo.
// Nothing may be made or written in that user's folders; the history goes to root's own state
// folder, found in the password database (here a folder of the test's, lent as root's home).
struct ForeignEnvironmentCase {
  const char* Name;
  bool Sudo;         // SUDO_UID set
  bool Home;         // HOME is the other user's home (else root's own)
  bool Xdg;          // XDG_STATE_HOME lies in it (else unset)
  bool HistoryFile;  // VELKARO2_HISTORY names a file in it (else unset)
};

// clang-format off
constexpr ForeignEnvironmentCase kForeignEnvironmentCases[] = {
  {"SudoKeepingEverything",  true,  true,  true,  true},
  {"SudoKeepingHome",        true,  true,  false, false},
  {"SudoWithRootsOwnHome",   true,  false, false, true},
  {"OthersHomeWithoutSudo",  false, true,  false, false},
  {"OthersXdgWithoutSudo",   false, false, true,  false},
  {"OthersFileWithoutSudo",  false, false, false, true},
};
// clang-format on

class ForeignEnvironment : public PlaceFolder,
                           public testing::WithParamInterface<ForeignEnvironmentCase> {};

std::set<std::string> Tree(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(entry.path().string());
  return names;
}

TEST_P(ForeignEnvironment, WindowSavesIntoRootsOwnStateFolder) {
  ASSERT_EQ(::geteuid(), 0u) << "the rule is root's, and only root can lend itself a home";
  const ForeignEnvironmentCase& c = GetParam();
  ASSERT_EQ(::chown(TestFolder.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(TestFolder.c_str(), 0755), 0);
  const std::string theirs = TestFolder + "/ann";
  const std::string lent = TestFolder + "/roothome";
  ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((theirs + "/.local").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(lent.c_str(), 0700), 0);
  for (const std::string& folder : {theirs, theirs + "/.local"})
    ASSERT_EQ(::chown(folder.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  const std::set<std::string> before = Tree(theirs);

  EXPECT_EQ(RunWithRootHome(lent, [&]() -> std::string {
              const auto set = [](const char* name, bool on, const std::string& value) {
                if (on) ::setenv(name, value.c_str(), 1);
                else ::unsetenv(name);
              };
              set("SUDO_UID", c.Sudo, std::to_string(kUnprivilegedId));
              set("HOME", true, c.Home ? theirs : lent);
              set("XDG_STATE_HOME", c.Xdg, theirs + "/.local/state");
              set(kHistoryFileVariable, c.HistoryFile, theirs + "/Velkaro2.SAV");
              // As the window: its place chosen at the start and resolved once, its history
              // loaded, each entry handed to the saver, and the save at the end reported.
              const HistoryPlace place =
                  ResolveHistoryPlace(ChooseHistoryPlace(TestFolder + "/bin/Velkaro2"));
              HistorySaver saver(place);
              if (LoadHistory(saver.Place()).Status != LoadStatus::kNoFile)
                return "root's history is there already";
              saver.Add("6*7");
              const CloseOutcome outcome = saver.Flush();
              if (outcome.Result != SaveResult::kSaved)
                return "not saved: " + SaveErrorMessage(outcome, place.File, place.FolderToMake);
              return {};
            }),
            "");

  EXPECT_EQ(Tree(theirs), before) << "something was made in the other user's home";
  const std::string state = lent + "/.local/state/velkaro2";
  EXPECT_EQ(ReadBytes(state + "/Velkaro2.SAV"), "6*7\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(state.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, 0u);
  ASSERT_EQ(::stat((state + "/Velkaro2.SAV").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(History, ForeignEnvironment, testing::ValuesIn(kForeignEnvironmentCases),
                         CaseName<ForeignEnvironmentCase>);

}  // namespace

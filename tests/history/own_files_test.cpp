// The way to the folder of a user's own files: which folders and links on it are passed, and a
// folder swapped with another user's link while root saves, again and again. Runs as root
// (CI's user); as anyone else it fails, since it cannot hand a folder or a link to another user.
#include "history/own_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <iterator>
#include <string>

#include "history/history.h"
#include "tests/support/case_name.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How many of root's entries ("r" and a number, one per line) a file holds.
int RootEntriesIn(const std::string& path) {
  int count = 0;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("r")) ++count;
  return count;
}

// The walk, for the user kUnprivilegedId, to "<top>/a/b": which folders and links it passes.
// "a" is a folder, or a link to the folder "<top>/real" that holds "b". Root runs it and hands
// each entry to its owner; the walk judges by owner and mode, not by what root may open.
enum class Who { kUser, kRoot, kOther };  // kOther: a third user, neither the walker nor root

struct WalkCase {
  const char* Name;
  bool ALink;          // "a" is a link to "real" (owned by AOwner), else a folder
  Who AOwner;          // the owner of "a" (the link, when it is one)
  mode_t AMode;        // the mode of the folder "a", or of "real" behind the link
  Who RealOwner;       // the owner of "real"
  mode_t BMode;        // the mode of "b", the folder walked to (the user's own); 0: root's
  PlaceProblem Problem;
  const char* RefusedAt;  // under <top>; "" for none
};

// clang-format off
constexpr WalkCase kWalkCases[] = {
  // Name                     ALink  AOwner       AMode  RealOwner    BMode  Problem                        RefusedAt
  {"UsersOwnFolders",         false, Who::kUser,  0755,  Who::kUser,  0700,  PlaceProblem::kNone,           ""},
  {"RootsFolderOnTheWay",     false, Who::kRoot,  0755,  Who::kUser,  0700,  PlaceProblem::kNone,           ""},
  {"OtherUsersFolder",        false, Who::kOther, 0755,  Who::kUser,  0700,  PlaceProblem::kForeignFolder,  "/a"},
  {"GroupMayWriteOnTheWay",   false, Who::kUser,  0775,  Who::kUser,  0700,  PlaceProblem::kForeignFolder,  "/a"},
  {"AllMayWriteOnTheWay",     false, Who::kRoot,  0777,  Who::kUser,  0700,  PlaceProblem::kForeignFolder,  "/a"},
  {"StickyOnTheWay",          false, Who::kRoot,  01777, Who::kUser,  0700,  PlaceProblem::kNone,           ""},
  {"ReadableFolderAtTheEnd",  false, Who::kUser,  0755,  Who::kUser,  0755,  PlaceProblem::kNone,           ""},
  {"StickyAtTheEnd",          false, Who::kUser,  0755,  Who::kUser,  01777, PlaceProblem::kForeignFolder,  "/a/b"},
  {"GroupMayWriteAtTheEnd",   false, Who::kUser,  0755,  Who::kUser,  0770,  PlaceProblem::kForeignFolder,  "/a/b"},
  {"RootsFolderAtTheEnd",     true,  Who::kUser,  0755,  Who::kRoot,  0,     PlaceProblem::kForeignFolder,  "/real/b"},
  {"UsersOwnLink",            true,  Who::kUser,  0755,  Who::kUser,  0700,  PlaceProblem::kNone,           ""},
  {"RootsSystemLink",         true,  Who::kRoot,  0755,  Who::kRoot,  0700,  PlaceProblem::kNone,           ""},
  {"OtherUsersLink",          true,  Who::kOther, 0755,  Who::kUser,  0700,  PlaceProblem::kForeignLink,    "/a"},
  {"OwnLinkToOthersFolder",   true,  Who::kUser,  0755,  Who::kOther, 0700,  PlaceProblem::kForeignFolder,  "/real"},
  {"OwnLinkToAnOpenFolder",   true,  Who::kUser,  0777,  Who::kUser,  0700,  PlaceProblem::kForeignFolder,  "/real"},
};
// clang-format on

// A fresh folder of root's that every user reaches, for the folders and links a case hands out.
template <class Case>
class RootsFolder : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_EQ(::geteuid(), 0u) << "only root can hand folders and links to other users";
    std::string pattern = std::string(kUnprivilegedBase) + "velkaro-ways-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Top = pattern;
    ASSERT_EQ(::chmod(Top.c_str(), 0755), 0);
  }
  void TearDown() override {
    if (!Top.empty()) fs::remove_all(Top);
  }

  std::string Top;
};

class Walk : public RootsFolder<WalkCase> {
 protected:
  static uid_t Uid(Who who) {
    constexpr uid_t kOtherId = kUnprivilegedId - 1;
    return who == Who::kUser ? kUnprivilegedId : who == Who::kRoot ? 0 : kOtherId;
  }
  static void Give(const std::string& path, Who who, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), Uid(who), Uid(who)), 0) << path;
    if (mode != 0) {
      ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
  }
};

TEST_P(Walk, PassesOnlyWhatNoOtherUserCanChange) {
  const WalkCase& c = GetParam();
  const std::string holder = Top + (c.ALink ? "/real" : "/a");
  ASSERT_EQ(::mkdir(holder.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((holder + "/b").c_str(), 0700), 0);
  Give(holder + "/b", c.BMode != 0 ? Who::kUser : Who::kRoot, c.BMode);
  if (c.ALink) {
    fs::create_symlink("real", Top + "/a");
    Give(Top + "/a", c.AOwner, 0);
    Give(holder, c.RealOwner, c.AMode);
  } else {
    Give(holder, c.AOwner, c.AMode);
  }

  const ReachedFolder reached = ReachFolder(Top + "/a/b", kUnprivilegedId);
  EXPECT_EQ(reached.Problem, c.Problem);
  if (c.Problem == PlaceProblem::kNone) {
    EXPECT_TRUE(reached.Folder.Valid()) << std::strerror(reached.Error);
    EXPECT_EQ(reached.Path, holder + "/b");
    EXPECT_EQ(reached.RefusedAt, "");
  } else {
    EXPECT_FALSE(reached.Folder.Valid());
    EXPECT_EQ(reached.RefusedAt, Top + c.RefusedAt);
  }
}

INSTANTIATE_TEST_SUITE_P(History, Walk, testing::ValuesIn(kWalkCases), CaseName<WalkCase>);

// Names on the way that are no folders, and links that lead nowhere: failures, not refusals.
TEST_F(Walk, DotsLoopsAndMissingFolders) {
  const std::string real = Top + "/real";
  ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
  fs::create_symlink("loop", Top + "/loop");
  std::ofstream(Top + "/plain") << "x";

  ReachedFolder reached = ReachFolder(Top + "/real/../real/./", 0);
  EXPECT_TRUE(reached.Folder.Valid());
  EXPECT_EQ(reached.Path, real);
  EXPECT_EQ(ReachFolder(Top + "/loop/b", 0).Problem, PlaceProblem::kLinkLoop);
  EXPECT_EQ(ReachFolder(Top + "/plain/b", 0).Error, ENOTDIR);
  reached = ReachFolder(Top + "/missing/b", 0);
  EXPECT_EQ(reached.Error, ENOENT);
  EXPECT_FALSE(fs::exists(Top + "/missing")) << "made without being asked to";

  // Made on request, each missing folder private, through the one above it.
  reached = ReachFolder(Top + "/missing/b", 0, true);
  ASSERT_TRUE(reached.Folder.Valid()) << std::strerror(reached.Error);
  for (const std::string& made : {Top + "/missing", Top + "/missing/b"}) {
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
  }
}

// What closing says about a refused way: the folder or link on it that was refused.
TEST_F(Walk, ClosingNamesWhatWasRefused) {
  const std::string theirs = Top + "/theirs";
  ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
  Give(theirs, Who::kOther, 0);
  fs::create_symlink(theirs, Top + "/link");
  Give(Top + "/link", Who::kOther, 0);

  const std::string inTheirs = theirs + "/velkaro2/Velkaro2.SAV";
  CloseOutcome outcome = SaveAdditions({"1+2"}, ResolveHistoryPlace({inTheirs}));
  EXPECT_EQ(outcome.Result, SaveResult::kRefused);
  EXPECT_EQ(SaveErrorMessage(outcome, inTheirs),
            "Ordner " + theirs +
                " gehört einem anderen Benutzer oder ist für andere beschreibbar; der Verlauf "
                "wird dort nicht gespeichert.");
  const std::string behindLink = Top + "/link/Velkaro2.SAV";
  outcome = SaveAdditions({"1+2"}, {behindLink});
  EXPECT_EQ(outcome.Result, SaveResult::kRefused);
  EXPECT_EQ(SaveErrorMessage(outcome, behindLink),
            "Ordner " + Top +
                "/link ist eine Verknüpfung, die einem anderen Benutzer gehört; der Verlauf "
                "wird dort nicht gespeichert.");
  EXPECT_TRUE(fs::is_empty(theirs));
}

// A process that exchanges two names in a folder as fast as it can, until it is killed: the
// folder root saves into and a link to the other user's folder. Runs as kUnprivilegedId when
// asked to (the folder is then that user's), as root otherwise (the folder is root's, and the
// swap stands for anything that could rename there: the descriptor must still hold).
pid_t StartSwapping(const std::string& folder, const std::string& a, const std::string& b,
                    bool asOtherUser) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  if (asOtherUser && (::setgroups(0, nullptr) != 0 ||
                      ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
                      ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0))
    ::_exit(2);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) ::_exit(3);
  for (;;)
    if (::renameat2(fd, a.c_str(), fd, b.c_str(), RENAME_EXCHANGE) != 0) ::_exit(4);
}

struct RaceCase {
  const char* Name;
  bool OtherUsersFolder;  // the folder above root's state folder belongs to the other user
  bool StateFolder;       // the place is a state folder to make (else a file named outright)
};

// clang-format off
constexpr RaceCase kRaceCases[] = {
  // sudo -E: root's folder inside the other user's home, which that user may rename in.
  {"SwappedByTheOtherUser",   true,  true},
  {"SwappedByTheOtherUserNamedFile", true, false},
  // Root's own folder, renamed behind root's back: only the descriptors keep the save in place.
  {"SwappedInRootsFolder",    false, true},
  {"SwappedInRootsFolderNamedFile", false, false},
};
// clang-format on

class SwappedFolder : public RootsFolder<RaceCase> {
 protected:
  void TearDown() override {
    if (Swapper > 0) {
      ::kill(Swapper, SIGKILL);
      ::waitpid(Swapper, nullptr, 0);
    }
    RootsFolder::TearDown();
  }

  pid_t Swapper = -1;
};

// The trials: saves while the swapping goes on. No entry of root's may ever reach the other
// user's file, and some must reach root's own, or the test proved nothing.
constexpr int kTrials = 3000;

TEST_P(SwappedFolder, NoEntryLandsInTheOtherUsersFile) {
  const RaceCase& c = GetParam();
  const std::string home = Top + "/home";
  const std::string theirs = Top + "/theirs";
  const std::string state = home + "/velkaro2";
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);  // root's, as an earlier run made it
  {
    std::ofstream(theirs + "/Velkaro2.SAV") << "theirs\r\n";
  }
  ASSERT_EQ(::chown((theirs + "/Velkaro2.SAV").c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  ASSERT_EQ(::chown(theirs.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  fs::create_symlink(theirs, home + "/swap");
  ASSERT_EQ(::lchown((home + "/swap").c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  if (c.OtherUsersFolder) {
    ASSERT_EQ(::chown(home.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  }

  Swapper = StartSwapping(home, "velkaro2", "swap", c.OtherUsersFolder);
  ASSERT_GT(Swapper, 0);
  const HistoryPlace place{state + "/Velkaro2.SAV", c.StateFolder ? state : "", 0600};
  int saved = 0, leaked = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    std::string entry = "r";  // appended: GCC 12 at -O3 warns falsely of overlapping copies
    entry += std::to_string(trial);
    if (SaveAdditions({entry}, place).Result == SaveResult::kSaved) ++saved;
    if (ReadBytes(theirs + "/Velkaro2.SAV").starts_with(entry + "\r\n")) ++leaked;
  }
  int status = 0;
  ASSERT_EQ(::waitpid(Swapper, &status, WNOHANG), 0) << "the swapping stopped: " << status;
  ::kill(Swapper, SIGKILL);
  ::waitpid(Swapper, nullptr, 0);
  Swapper = -1;

  const std::string real = fs::is_symlink(state) ? home + "/swap" : state;
  std::cout << "[ figures  ] " << kTrials << " saves, " << saved << " saved, " << leaked
            << " of them into the other user's file\n";
  EXPECT_EQ(leaked, 0);
  EXPECT_EQ(ReadBytes(theirs + "/Velkaro2.SAV"), "theirs\r\n");
  if (c.OtherUsersFolder) {
    // Nothing inside another user's folder is root's to write: every save refused.
    EXPECT_EQ(saved, 0);
  } else {
    EXPECT_GT(saved, 0) << "no save went through: the race was never run";
    EXPECT_EQ(RootEntriesIn(real + "/Velkaro2.SAV"), std::min(saved, 36));
  }
}

INSTANTIATE_TEST_SUITE_P(History, SwappedFolder, testing::ValuesIn(kRaceCases),
                         CaseName<RaceCase>);

}  // namespace

// Places another user prepared around root's history: a folder swapped with a link while root
// saves, again and again. Runs as root (CI's user); as anyone else it fails, since it cannot
// hand a folder or a link to another user.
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

class SwappedFolder : public testing::TestWithParam<RaceCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(::geteuid(), 0u) << "only root can hand a folder and a link to another user";
    std::string pattern = std::string(kUnprivilegedBase) + "velkaro-race-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Top = pattern;
    ASSERT_EQ(::chmod(Top.c_str(), 0755), 0);
  }
  void TearDown() override {
    if (Swapper > 0) {
      ::kill(Swapper, SIGKILL);
      ::waitpid(Swapper, nullptr, 0);
    }
    if (!Top.empty()) fs::remove_all(Top);
  }

  std::string Top;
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
    const std::string entry = "r" + std::to_string(trial);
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

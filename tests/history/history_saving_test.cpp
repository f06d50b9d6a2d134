// Saving the history while the window runs and when the session ends: entries in the file
// within about a second, windows that save at the same instant, what a killed save left behind,
// and places another user could have prepared.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "history/history.h"
#include "history/history_saver.h"
#include "history/own_files.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How long a test waits for something that must happen: reached only when it never does.
constexpr auto kPatience = 20s;

// Stands in for the saver's clock: each burst gathers until the test lets it end, and each
// background save is seen as it starts and ends, and held when the test asks.
class SaveControl {
 public:
  struct Seen {
    int Gatherings = 0;               // bursts that began to gather
    std::vector<HistoryList> Batches;  // what each background save took, in order
    std::vector<SaveResult> Results;   // what each that ended gave
  };

  explicit SaveControl(bool holdSaves) : HoldSaves(holdSaves) {}

  HistorySaverHooks Hooks() {
    return {.Gather = [this] { Pass(&Seen::Gatherings, GatheringsLet); },
            .Saving =
                [this](const HistoryList& batch) {
                  std::unique_lock lock(Mutex);
                  Now.Batches.push_back(batch);
                  Changed.notify_all();
                  if (HoldSaves)
                    Changed.wait_for(lock, kPatience, [&] { return SavesLet > 0 || All; });
                  if (SavesLet > 0) --SavesLet;
                },
            .Saved =
                [this](SaveResult result) {
                  const std::lock_guard lock(Mutex);
                  Now.Results.push_back(result);
                  Changed.notify_all();
                }};
  }

  // Lets one more burst end, or one more held save go on.
  void EndGathering() { Let(GatheringsLet); }
  void LetSave() { Let(SavesLet); }
  // Nothing waits any more: every gathering ends and every save goes on at once.
  void LetAll() {
    const std::lock_guard lock(Mutex);
    All = true;
    Changed.notify_all();
  }

  // Waits until what was seen fulfils done; false when it never did.
  template <typename Done>
  bool Await(Done done, std::chrono::milliseconds bound = kPatience) {
    std::unique_lock lock(Mutex);
    return Changed.wait_for(lock, bound, [&] { return done(Now); });
  }
  Seen Snapshot() {
    const std::lock_guard lock(Mutex);
    return Now;
  }

 private:
  void Pass(int Seen::*count, int& let) {
    std::unique_lock lock(Mutex);
    ++(Now.*count);
    Changed.notify_all();
    Changed.wait_for(lock, kPatience, [&] { return let > 0 || All; });
    if (let > 0) --let;
  }
  void Let(int& let) {
    const std::lock_guard lock(Mutex);
    ++let;
    Changed.notify_all();
  }

  const bool HoldSaves;
  std::mutex Mutex;  // guards the fields below
  std::condition_variable Changed;
  Seen Now;
  int GatheringsLet = 0;
  int SavesLet = 0;
  bool All = false;
};

// A window's saver whose clock is the test's. Whatever the test left waiting goes on before the
// saver ends, so that its thread is never left in a hook.
struct ControlledSaver {
  explicit ControlledSaver(HistoryPlace place, bool holdSaves = false)
      : Control(holdSaves), Saver(std::move(place), kHistorySaveDelay, Control.Hooks()) {}
  ~ControlledSaver() { Control.LetAll(); }
  SaveControl Control;
  HistorySaver Saver;
};

// A fresh folder per test under /tmp, so that an unprivileged user can be let in.
class Saving : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(kUnprivilegedBase) + "velkaro-saving-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    TestFolder = pattern;
    FilePath = TestFolder + "/Velkaro2.SAV";
  }
  void TearDown() override {
    if (!TestFolder.empty()) fs::remove_all(TestFolder);
  }

  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Waits until the file holds bytes; false only when it never does (the bound is patience,
  // not a timing goal).
  static bool Holds(const std::string& path, const std::string& bytes) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (ReadBytes(path) == bytes) return true;
      std::this_thread::sleep_for(10ms);
    }
    return ReadBytes(path) == bytes;
  }

  // A window whose state folder is not there yet, once its background save of "1+2" has failed;
  // each of its bursts ends at once.
  std::string LaterFolder() const { return TestFolder + "/later"; }
  std::unique_ptr<ControlledSaver> AfterAFailedSave() const {
    auto window = std::make_unique<ControlledSaver>(HistoryPlace{LaterFolder() + "/Velkaro2.SAV"});
    window->Control.LetAll();
    window->Saver.Add("1+2");
    EXPECT_TRUE(window->Control.Await([](const auto& seen) { return !seen.Results.empty(); }));
    EXPECT_EQ(window->Control.Snapshot().Results, std::vector{SaveResult::kCannotCreate});
    return window;
  }

  std::string TestFolder;
  std::string FilePath;
};

// While the window runs

// Through the real clock: each entry reaches the file on its own, without closing.
TEST_F(Saving, EachEntryReachesTheFileWhileTheWindowRuns) {
  HistorySaver saver(HistoryPlace{FilePath});
  saver.Add("1+2");
  EXPECT_TRUE(Holds(FilePath, "1+2\r\n")) << ReadBytes(FilePath);
  saver.Add("3*4");
  EXPECT_TRUE(Holds(FilePath, "3*4\r\n1+2\r\n")) << ReadBytes(FilePath);
  // Closing waits for a save under way, then finds nothing left: nothing is applied twice.
  EXPECT_EQ(saver.Flush().Result, SaveResult::kNothingToSave);
  EXPECT_EQ(saver.Pending(), 0u);
  EXPECT_EQ(ReadBytes(FilePath), "3*4\r\n1+2\r\n");
}

// The first entry of a burst waits for the rest: thirty entries, one save.
TEST_F(Saving, BurstIsGatheredIntoOneSave) {
  ControlledSaver window(HistoryPlace{FilePath});
  window.Saver.Add("1+0");
  ASSERT_TRUE(window.Control.Await(
      [](const SaveControl::Seen& seen) { return seen.Gatherings + seen.Batches.size() > 0; }));
  EXPECT_EQ(window.Control.Snapshot().Batches.size(), 0u) << "saved before the burst gathered";
  HistoryList burst{"1+0"};
  std::string expected = "1+0\r\n";
  for (int i = 1; i < 30; ++i) {
    burst.push_back("1+" + std::to_string(i));
    window.Saver.Add(burst.back());
    expected.insert(0, burst.back() + "\r\n");
  }
  window.Control.EndGathering();
  ASSERT_TRUE(window.Control.Await([](const auto& seen) { return !seen.Results.empty(); }));
  const SaveControl::Seen seen = window.Control.Snapshot();
  EXPECT_EQ(seen.Batches, std::vector<HistoryList>{burst});
  EXPECT_EQ(seen.Results, std::vector<SaveResult>{SaveResult::kSaved});
  EXPECT_EQ(ReadBytes(FilePath), expected);
  EXPECT_EQ(window.Saver.Pending(), 0u);
}

// An Enter while the file is being written waits for the next save; the save under way takes
// away only what it wrote.
TEST_F(Saving, EntryAddedDuringASaveGoesWithTheNext) {
  ControlledSaver window(HistoryPlace{FilePath}, /*holdSaves=*/true);
  window.Saver.Add("1+2");
  window.Control.EndGathering();
  ASSERT_TRUE(window.Control.Await([](const auto& seen) { return !seen.Batches.empty(); }));
  window.Saver.Add("3*4");  // while the save of "1+2" is held
  window.Control.LetSave();
  ASSERT_TRUE(window.Control.Await([](const auto& seen) { return !seen.Results.empty(); }));
  EXPECT_EQ(ReadBytes(FilePath), "1+2\r\n");
  EXPECT_EQ(window.Saver.Pending(), 1u);
  EXPECT_EQ(window.Saver.Flush().Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(FilePath), "3*4\r\n1+2\r\n");
  EXPECT_EQ(window.Control.Snapshot().Batches, std::vector<HistoryList>{{"1+2"}});
}

TEST_F(Saving, NothingAddedWritesNothing) {
  { HistorySaver saver(HistoryPlace{FilePath}); }
  HistorySaver saver(HistoryPlace{FilePath});
  EXPECT_EQ(saver.Flush().Result, SaveResult::kNothingToSave);
  EXPECT_TRUE(Names(TestFolder).empty());
}

// A save that fails during the run says nothing and loses nothing: closing tries again, and
// only closing reports.
TEST_F(Saving, FailedSaveDuringTheRunIsRetriedAtClose) {
  const auto window = AfterAFailedSave();
  EXPECT_EQ(window->Saver.Pending(), 1u);
  EXPECT_EQ(window->Saver.Flush().Result, SaveResult::kCannotCreate);
  ASSERT_TRUE(fs::create_directory(LaterFolder()));
  EXPECT_EQ(window->Saver.Flush().Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(LaterFolder() + "/Velkaro2.SAV"), "1+2\r\n");
  EXPECT_EQ(window->Saver.Pending(), 0u);
}

// A file that cannot be written now is not tried again and again: the saver waits for the next
// entry. Gathering ends at once here, so a saver that retried would retry without pause.
TEST_F(Saving, FailedSaveIsNotRetriedWithoutANewEntry) {
  const auto window = AfterAFailedSave();
  // Seeing nothing happen takes a while; the saver's thread needs a fraction of it to retry.
  EXPECT_FALSE(window->Control.Await([](const auto& seen) { return seen.Gatherings > 1; }, 200ms))
      << "retried without a new entry";
  window->Saver.Add("3*4");
  ASSERT_TRUE(window->Control.Await([](const auto& seen) { return seen.Results.size() == 2; }));
  EXPECT_EQ(window->Control.Snapshot().Batches,
            (std::vector<HistoryList>{{"1+2"}, {"1+2", "3*4"}}));
}

// Once a save has worked again, the next entry is saved as any other: the failure before it
// holds nothing back.
TEST_F(Saving, AfterAFailedSaveAndAGoodOneTheNextEntryIsSaved) {
  const auto window = AfterAFailedSave();
  ASSERT_TRUE(fs::create_directory(LaterFolder()));
  window->Saver.Add("3*4");
  ASSERT_TRUE(window->Control.Await([](const auto& seen) { return seen.Results.size() == 2; }));
  window->Saver.Add("5-6");
  ASSERT_TRUE(window->Control.Await([](const auto& seen) { return seen.Results.size() == 3; }))
      << "the entry after the good save was never saved";
  EXPECT_EQ(window->Control.Snapshot().Results,
            (std::vector{SaveResult::kCannotCreate, SaveResult::kSaved, SaveResult::kSaved}));
  EXPECT_EQ(ReadBytes(LaterFolder() + "/Velkaro2.SAV"), "5-6\r\n3*4\r\n1+2\r\n");
}

// Two windows on one file: one window's background save, then each closes, and each merges
// onto what the other wrote.
TEST_F(Saving, TwoWindowsRunningKeepEachOthersEntries) {
  ControlledSaver first(HistoryPlace{FilePath});
  ControlledSaver second(HistoryPlace{FilePath});
  first.Saver.Add("a");
  first.Control.EndGathering();
  ASSERT_TRUE(first.Control.Await([](const auto& seen) { return !seen.Results.empty(); }));
  second.Saver.Add("b");  // both gather until they close
  first.Saver.Add("c");
  EXPECT_EQ(second.Saver.Flush().Result, SaveResult::kSaved);
  EXPECT_EQ(first.Saver.Flush().Result, SaveResult::kSaved);
  EXPECT_EQ(first.Saver.Pending() + second.Saver.Pending(), 0u);
  EXPECT_EQ(ReadBytes(FilePath), "c\r\nb\r\na\r\n");
  EXPECT_EQ(first.Control.Snapshot().Results, std::vector{SaveResult::kSaved});
}

// A save makes the new file's bytes last before the rename puts it in place, then the rename
// itself: otherwise a crash soon after could leave the history's name on a file whose bytes
// never reached the disk. Seen at the system's door (tests/support/sync_calls.cpp), through the
// window's own save.
TEST_F(Saving, NewFileLastsBeforeItReplacesTheEarlier) {
  WriteBytes(FilePath, "x\r\n");
  const std::string log = TestFolder + ".sync-calls";  // beside the folder, not in it
  ControlledSaver window(HistoryPlace{FilePath});
  window.Saver.Add("1+2");
  ASSERT_EQ(::setenv("VELKARO_SYNC_CALLS", log.c_str(), 1), 0);
  const SaveResult result = window.Saver.Flush().Result;
  ::unsetenv("VELKARO_SYNC_CALLS");
  ASSERT_EQ(result, SaveResult::kSaved);
  std::vector<std::vector<std::string>> calls;  // the words of each line about the folder
  std::istringstream lines(ReadBytes(log));
  fs::remove(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(TestFolder) == std::string::npos) continue;
    std::istringstream words(line);
    calls.emplace_back(std::istream_iterator<std::string>(words),
                       std::istream_iterator<std::string>());
  }
  ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
  const std::string temporary = calls[0].at(1);
  EXPECT_TRUE(temporary.starts_with(FilePath + ".tmp-")) << temporary;
  EXPECT_EQ(calls[0], (std::vector<std::string>{"fsync", temporary, "8"}))
      << "the whole new file, \"1+2\" and \"x\"";
  EXPECT_EQ(calls[1], (std::vector<std::string>{"rename", temporary, FilePath}));
  ASSERT_EQ(calls[2].size(), 3u);
  EXPECT_EQ(calls[2][0] + " " + calls[2][1], "fsync " + TestFolder);
}

// Windows that close at the same instant (a window manager closes them all at a logout) take
// turns: here several processes save at once, released together, many times over.
TEST_F(Saving, ProcessesSavingAtOnceLoseNothing) {
  constexpr int kTrials = 25;
  constexpr int kWindows = 4;
  for (int trial = 0; trial < kTrials; ++trial) {
    fs::remove(FilePath);
    WriteBytes(FilePath, "start\r\n");
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWindows; ++w) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(gate[1]);
        char byte;
        (void)!::read(gate[0], &byte, 1);  // returns when the parent closes its end
        const CloseOutcome outcome =
            SaveAdditions({"w" + std::to_string(w)}, HistoryPlace{FilePath});
        ::_exit(outcome.Result == SaveResult::kSaved ? 0 : 1);
      }
      children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // all go
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "trial " << trial;
    }
    const HistoryList items = LoadHistory(FilePath).Items;
    ASSERT_EQ(items.size(), kWindows + 1u) << "trial " << trial << ": " << ReadBytes(FilePath);
    EXPECT_EQ(items.back(), "start");
  }
}

// A lock that another process keeps is waited for only so long: the save fails, never hangs,
// and the file stays as it was.
TEST_F(Saving, LockHeldElsewhereIsAFailedSaveNotAHang) {
  WriteBytes(FilePath, "x\r\n");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int folder = ::open(TestFolder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0 && ::flock(folder, LOCK_EX) == 0) (void)!::write(ready[1], "k", 1);
    ::sleep(30);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const auto start = std::chrono::steady_clock::now();
  const CloseOutcome outcome = SaveAdditions({"1+2"}, HistoryPlace{FilePath}, 300ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(outcome.Result, SaveResult::kBusy);
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 2000ms);
  EXPECT_EQ(ReadBytes(FilePath), "x\r\n");
  EXPECT_EQ(SaveErrorMessage(outcome, FilePath),
            "Datei " + FilePath + " ist gesperrt: ein anderes Velkaro 2 speichert sie gerade.");
  // Once the other save is over, the same additions go in.
  EXPECT_EQ(SaveAdditions({"1+2"}, HistoryPlace{FilePath}).Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(FilePath), "1+2\r\nx\r\n");
}

// A save killed half-way leaves its temporary file; the next save removes every one of ours,
// and nothing that merely looks similar.
TEST_F(Saving, NextSaveRemovesWhatAKilledSaveLeft) {
  const std::vector<std::string> ours = {"Velkaro2.SAV.tmp-abc123", "Velkaro2.SAV.tmp-0z9y8x"};
  const std::vector<std::string> others = {"Velkaro2.SAV.tmp-ABC123", "Velkaro2.SAV.tmp-abc12",
                                           "Velkaro2.SAV.tmp-abc1234", "Other.SAV.tmp-abc123",
                                           "Velkaro2.SAV.bak"};
  for (const std::string& name : ours) WriteBytes(TestFolder + "/" + name, "copy\r\n");
  for (const std::string& name : others) WriteBytes(TestFolder + "/" + name, "keep\r\n");
  ASSERT_EQ(::mkdir((TestFolder + "/Velkaro2.SAV.tmp-folder").c_str(), 0700), 0);

  ASSERT_EQ(SaveAdditions({"1+2"}, HistoryPlace{FilePath}).Result, SaveResult::kSaved);
  std::vector<std::string> expected = others;
  expected.push_back("Velkaro2.SAV");
  expected.push_back("Velkaro2.SAV.tmp-folder");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(TestFolder), expected);
}

// Another user's temporary of the same name is that user's business: it stays.
TEST_F(Saving, AnotherUsersTemporaryStays) {
  ASSERT_EQ(::geteuid(), 0u)
      << "runs as root, as CI does: only root can give a file to another user";
  const std::string theirs = TestFolder + "/Velkaro2.SAV.tmp-abc123";
  WriteBytes(theirs, "theirs\r\n");
  ASSERT_EQ(::chown(theirs.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  ASSERT_EQ(SaveAdditions({"1+2"}, HistoryPlace{FilePath}).Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(theirs), "theirs\r\n");
}

// Places someone else prepared

struct FolderCase {
  const char* Name;
  mode_t Mode;
  bool OtherOwner;  // the folder belongs to another user (root runs the check)
  bool Used;
};

std::ostream& operator<<(std::ostream& os, const FolderCase& c) { return os << c.Name; }

// clang-format off
const FolderCase kFolderCases[] = {
  {"Private",         0700, false, true},
  {"ReadableByAll",   0755, false, true},
  {"GroupWritable",   0770, false, false},
  {"OthersWritable",  0703, false, false},
  {"WorldWritable",   0777, false, false},
  {"AnotherUsers",    0700, true,  false},
};
// clang-format on

class StateFolderTrust : public Saving, public testing::WithParamInterface<FolderCase> {};

// The state folder is used only when it is the user's own and nobody else may write into it:
// otherwise, one message, and the run goes on without the file.
TEST_P(StateFolderTrust, UsedOnlyWhenPrivate) {
  if (GetParam().OtherOwner) {
    ASSERT_EQ(::geteuid(), 0u)
        << "runs as root, as CI does: only root can give a folder to another user";
  }
  const std::string state = TestFolder + "/velkaro2";
  ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(state.c_str(), GetParam().Mode), 0);
  if (GetParam().OtherOwner) {
    ASSERT_EQ(::chown(state.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  }
  const HistoryPlace chosen{state + "/Velkaro2.SAV", state, 0600};
  WriteBytes(chosen.File, "planted\r\n");

  const HistoryPlace place = ResolveHistoryPlace(chosen);
  const LoadedHistory loaded = LoadHistory(place);
  const CloseOutcome outcome = SaveAdditions({"1+2"}, place);
  // Also a folder that turned foreign after the start: every save checks again.
  const CloseOutcome later = SaveAdditions({"1+2"}, chosen);
  if (GetParam().Used) {
    EXPECT_EQ(place.Problem, PlaceProblem::kNone);
    EXPECT_EQ(loaded.Items, HistoryList{"planted"});
    EXPECT_EQ(outcome.Result, SaveResult::kSaved);
    EXPECT_EQ(ReadBytes(chosen.File), "1+2\r\nplanted\r\n");
    return;
  }
  EXPECT_EQ(place.Problem, PlaceProblem::kForeignFolder);
  EXPECT_TRUE(loaded.Items.empty());
  EXPECT_EQ(outcome.Result, SaveResult::kRefused);
  EXPECT_EQ(later.Result, SaveResult::kRefused);
  EXPECT_EQ(later.Problem, PlaceProblem::kForeignFolder);
  EXPECT_EQ(ReadBytes(chosen.File), "planted\r\n");
  EXPECT_EQ(SaveErrorMessage(outcome, chosen.File, state),
            "Ordner " + state +
                " gehört einem anderen Benutzer oder ist für andere beschreibbar; der Verlauf "
                "wird dort nicht gespeichert.");
}

INSTANTIATE_TEST_SUITE_P(History, StateFolderTrust, testing::ValuesIn(kFolderCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// Root writes through no link that another user planted, nor through its own link to another
// user's file: the victim stays as it was. The user's own link to the user's own file still
// carries the history (see the link cases of the history's file tests).
struct LinkCase {
  const char* Name;
  bool LinkIsTheirs;    // the link belongs to the other user
  bool TargetIsTheirs;  // the file it leads to belongs to the other user
};

std::ostream& operator<<(std::ostream& os, const LinkCase& c) { return os << c.Name; }

const LinkCase kForeignLinkCases[] = {
    {"PlantedLinkToRootsFile", true, false},
    {"PlantedLinkToTheirFile", true, true},
    {"OwnLinkToTheirFile", false, true},
};

class ForeignLink : public Saving, public testing::WithParamInterface<LinkCase> {};

TEST_P(ForeignLink, NeverWrittenThrough) {
  ASSERT_EQ(::geteuid(), 0u)
      << "runs as root, as CI does: only root can plant another user's link";
  const std::string victim = TestFolder + "/victim";
  WriteBytes(victim, "root:x:0:0\n");
  if (GetParam().TargetIsTheirs) {
    ASSERT_EQ(::chown(victim.c_str(), kUnprivilegedId, 0), 0);
  }
  fs::create_symlink(victim, FilePath);
  if (GetParam().LinkIsTheirs) {
    ASSERT_EQ(::lchown(FilePath.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  }

  const HistoryPlace place = ResolveHistoryPlace(HistoryPlace{FilePath});
  EXPECT_EQ(place.Problem, PlaceProblem::kForeignLink);
  EXPECT_EQ(LoadHistory(place).Status, LoadStatus::kRefused);
  EXPECT_EQ(LoadHistory(FilePath).Status, LoadStatus::kRefused);
  const CloseOutcome outcome = SaveAdditions({"1+2"}, HistoryPlace{FilePath});
  EXPECT_EQ(outcome.Result, SaveResult::kRefused);
  EXPECT_EQ(SaveHistory({"1+2"}, FilePath), SaveResult::kRefused);
  EXPECT_EQ(ReadBytes(victim), "root:x:0:0\n");
  EXPECT_TRUE(fs::is_symlink(FilePath));
  EXPECT_EQ(SaveErrorMessage(outcome, FilePath),
            "Datei " + FilePath +
                " ist eine Verknüpfung, die einem anderen Benutzer gehört oder zu dessen Datei "
                "führt; der Verlauf wird dort nicht gespeichert.");
}

INSTANTIATE_TEST_SUITE_P(History, ForeignLink, testing::ValuesIn(kForeignLinkCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// The same seen from the other side: a user without privileges never writes through root's link
// in a folder the user was let into.
TEST_F(Saving, UnprivilegedUserIgnoresAnotherUsersLink) {
  ASSERT_EQ(::geteuid(), 0u)
      << "runs as root, as CI does: needs root to plant a link of another user";
  ASSERT_EQ(::chown(TestFolder.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  const std::string victim = TestFolder + "/victim";
  WriteBytes(victim, "unchanged\n");
  ASSERT_EQ(::chown(victim.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  fs::create_symlink(victim, FilePath);  // root's
  EXPECT_EQ(RunUnprivileged(TestFolder, [&]() -> std::string {
              const CloseOutcome outcome = SaveAdditions({"1+2"}, HistoryPlace{FilePath});
              return outcome.Result == SaveResult::kRefused ? "" : "written through";
            }),
            "");
  EXPECT_EQ(ReadBytes(victim), "unchanged\n");
}

// The place is resolved once: a link that changes later does not move this run's history.
TEST_F(Saving, LoadAndSaveUseTheFileResolvedAtTheStart) {
  ASSERT_TRUE(fs::create_directory(TestFolder + "/a"));
  ASSERT_TRUE(fs::create_directory(TestFolder + "/b"));
  WriteBytes(TestFolder + "/a/h.SAV", "from a\r\n");
  WriteBytes(TestFolder + "/b/h.SAV", "from b\r\n");
  fs::create_symlink("a/h.SAV", FilePath);
  HistorySaver saver(ResolveHistoryPlace(HistoryPlace{FilePath}));
  EXPECT_EQ(LoadHistory(saver.Place()).Items, HistoryList{"from a"});
  fs::remove(FilePath);
  fs::create_symlink("b/h.SAV", FilePath);
  saver.Add("1+2");
  EXPECT_EQ(saver.Flush().Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(TestFolder + "/a/h.SAV"), "1+2\r\nfrom a\r\n");
  EXPECT_EQ(ReadBytes(TestFolder + "/b/h.SAV"), "from b\r\n");
}

}  // namespace

// The history's file on Windows: the place beside the .exe or under %APPDATA%, the replace that
// waits while another process holds the file open, the lock file that keeps two saves apart and
// leaves nothing behind, what a killed save left, and the walk to a folder by its access lists.
#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "history/history.h"
#include "history/history_place.h"
#include "history/own_files.h"
#include "history/state_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WindowsFiles : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path base = fs::temp_directory_path() / "velkaro-win32-test";
    fs::remove_all(base);
    fs::create_directories(base);
    Folder = base.generic_string();
    FilePath = Folder + "/Velkaro2.SAV";
  }
  void TearDown() override { fs::remove_all(Folder); }

  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  HistoryPlace Place() const { return ResolveHistoryPlace({FilePath, {}, 0644}); }

  std::string Folder;
  std::string FilePath;
};

TEST_F(WindowsFiles, SavedAdditionsMergeOntoTheFileAndLoadBack) {
  WriteBytes(FilePath, "1+1\r\n");
  EXPECT_EQ(SaveAdditions({"2+2", "3+3"}, Place()).Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(FilePath), "3+3\r\n2+2\r\n1+1\r\n");
  const LoadedHistory loaded = LoadHistory(Place());
  EXPECT_EQ(loaded.Status, LoadStatus::kLoaded);
  EXPECT_EQ(loaded.Items, (HistoryList{"3+3", "2+2", "1+1"}));
  // Only the history is left: no temporary, no lock file.
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// A LF and a Ctrl-Z in an item are bytes like any other: the file is never in text mode.
TEST_F(WindowsFiles, BytesAreKeptAsTheyAre) {
  WriteBytes(FilePath, std::string("a\x1A" "b\nc\r\n", 7));
  EXPECT_EQ(LoadHistory(Place()).Items, (HistoryList{"a\x1A" "b", "c"}));
}

TEST_F(WindowsFiles, FolderInTheWayCannotBeCreatedAndStays) {
  fs::create_directory(FilePath);
  EXPECT_EQ(LoadHistory(Place()).Status, LoadStatus::kFolder);
  EXPECT_EQ(SaveAdditions({"1"}, Place()).Result, SaveResult::kCannotCreate);
  EXPECT_TRUE(fs::is_directory(FilePath));
}

// Windows refuses to replace a file another process holds open (Linux's rename never does): the
// save waits for it to be let go instead of failing.
TEST_F(WindowsFiles, ReplaceWaitsWhileAnotherHandleHoldsTheFile) {
  WriteBytes(FilePath, "old\r\n");
  const std::wstring wide = fs::path(FilePath).wstring();
  HANDLE reader = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The holder lets go a while after the save has written its temporary, well within the time
  // the save keeps trying: a save that gave up at the first refusal has failed by then, while
  // one that waits succeeds however late within that time the holder lets go.
  std::thread holder([&] {
    for (int i = 0; i < 2000 && Names().size() < 3; ++i) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(200ms);
    ::CloseHandle(reader);
  });
  const CloseOutcome outcome = SaveAdditions({"new"}, Place());
  holder.join();
  EXPECT_EQ(outcome.Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(FilePath), "new\r\nold\r\n");
}

TEST_F(WindowsFiles, LockHeldElsewhereIsABusySaveAndLeavesNothing) {
  WriteBytes(FilePath, "1\r\n");
  {
    const ReachedFolder folder = ReachFolder(Folder, geteuid());
    ASSERT_TRUE(folder.Folder.Valid());
    const FolderLock held(folder.Folder.Get(), 0ms);
    ASSERT_TRUE(held.Held());
    EXPECT_EQ(SaveAdditions({"2"}, Place(), 50ms).Result, SaveResult::kBusy);
  }
  EXPECT_EQ(ReadBytes(FilePath), "1\r\n");
  EXPECT_EQ(SaveAdditions({"2"}, Place(), 50ms).Result, SaveResult::kSaved);
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

TEST_F(WindowsFiles, NextSaveRemovesWhatAKilledSaveLeft) {
  WriteBytes(Folder + "/Velkaro2.SAV.tmp-abc123", "half");
  WriteBytes(Folder + "/Velkaro2.SAV.tmp-keep", "not ours: the wrong length");
  EXPECT_EQ(SaveAdditions({"1"}, Place()).Result, SaveResult::kSaved);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Velkaro2.SAV", "Velkaro2.SAV.tmp-keep"}));
}

// A portable copy keeps its history beside the .exe; the path may come with either separator.
TEST_F(WindowsFiles, PortableCopyKeepsHistoryBesideTheProgram) {
  const std::string exe = Folder + "/Velkaro2.exe";
  const HistoryPlace place = ChooseHistoryPlace({exe, nullptr, "C:/elsewhere/Velkaro2", geteuid()});
  EXPECT_EQ(place.File, Folder + "/Velkaro2.SAV");
  EXPECT_TRUE(place.FolderToMake.empty());
  EXPECT_EQ(SplitPath("C:\\Program Files\\Velkaro2\\Velkaro2.SAV").Folder,
            "C:\\Program Files\\Velkaro2");
  EXPECT_EQ(SplitPath("C:/Velkaro2.SAV").Folder, "C:/");
}

// Where the program's folder cannot take the history (an installed copy under Program Files;
// here a folder that is not there, since root under Wine may write anywhere) the history goes to
// the application data folder, which the first save makes.
TEST_F(WindowsFiles, FolderThatCannotBeWrittenSendsHistoryToAppData) {
  const std::string program = Folder + "/Program Files/Velkaro2";
  const HistoryPlace place = ChooseHistoryPlace(
      {program + "/Velkaro2.exe", nullptr, Folder + "/AppData/Velkaro2", geteuid()});
  EXPECT_EQ(place.File, Folder + "/AppData/Velkaro2/Velkaro2.SAV");
  EXPECT_EQ(place.FolderToMake, Folder + "/AppData/Velkaro2");
  EXPECT_EQ(SaveAdditions({"1"}, ResolveHistoryPlace(place)).Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(place.File), "1\r\n");
}

// clang-format off
struct AppDataCase { const char* Name; const char* AppData; const char* Expected; };
const AppDataCase kAppDataCases[] = {
  {"Backslashes",    "C:\\Users\\u\\AppData\\Roaming",   "C:/Users/u/AppData/Roaming/Velkaro2"},
  {"TrailingSlash",  "C:\\Users\\u\\AppData\\Roaming\\", "C:/Users/u/AppData/Roaming/Velkaro2"},
  {"DriveRoot",      "D:\\",                           "D:/Velkaro2"},
  {"Share",          "\\\\server\\home",                "//server/home/Velkaro2"},
  {"Relative",       "AppData",                        nullptr},
  {"Empty",          "",                               nullptr},
};
// clang-format on

TEST(StateFolder, AppDataFolderOrNothing) {
  for (const AppDataCase& c : kAppDataCases) {
    const std::optional<std::string> folder = StateFolderPath(c.AppData, nullptr);
    if (c.Expected == nullptr)
      EXPECT_FALSE(folder) << c.Name;
    else
      EXPECT_EQ(folder.value_or("(none)"), c.Expected) << c.Name;
  }
  EXPECT_FALSE(StateFolderPath(nullptr, nullptr));
  const std::optional<std::string> real = StateFolderPath();
  ASSERT_TRUE(real);
  EXPECT_TRUE(real->ends_with("/Velkaro2")) << *real;
}

}  // namespace

// The walk to a folder on Windows: the access list stands where POSIX's mode bits do.
class WindowsWalk : public WindowsFiles {
 protected:
  // Lets every user change the folder, as chmod 0777 would on POSIX.
  static void OpenToEveryone(const std::string& folder) {
    EXPLICIT_ACCESSW everyone{};
    everyone.grfAccessPermissions = FILE_ALL_ACCESS;
    everyone.grfAccessMode = SET_ACCESS;
    everyone.grfInheritance = NO_INHERITANCE;
    everyone.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    everyone.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    wchar_t name[] = L"Everyone";
    everyone.Trustee.ptstrName = name;
    PACL list = nullptr;
    ASSERT_EQ(::SetEntriesInAclW(1, &everyone, nullptr, &list), ERROR_SUCCESS);
    std::wstring path = fs::path(folder).wstring();
    const DWORD set = ::SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                              DACL_SECURITY_INFORMATION, nullptr, nullptr, list,
                                              nullptr);
    ::LocalFree(list);
    ASSERT_EQ(set, ERROR_SUCCESS);
  }
};

TEST_F(WindowsWalk, ReachedFolderIsShownWithForwardSlashesAndMadeWhereMissing) {
  const std::string state = Folder + "/AppData/Velkaro2";
  const ReachedFolder absent = ReachFolder(state, geteuid());
  EXPECT_FALSE(absent.Folder.Valid());
  EXPECT_EQ(absent.Error, ENOENT);
  EXPECT_FALSE(fs::exists(state));

  const ReachedFolder made = ReachFolder(state, geteuid(), true);
  ASSERT_TRUE(made.Folder.Valid()) << made.Error;
  EXPECT_EQ(made.Problem, PlaceProblem::kNone);
  EXPECT_TRUE(fs::is_directory(state));
  EXPECT_EQ(made.Path.find('\\'), std::string::npos) << made.Path;
  EXPECT_TRUE(made.Path.ends_with("/AppData/Velkaro2")) << made.Path;
  // The handle keeps the folder where it is: it cannot be renamed away while a save holds it.
  std::error_code renamed;
  fs::rename(state, Folder + "/AppData/Elsewhere", renamed);
  EXPECT_TRUE(renamed);
  EXPECT_TRUE(fs::is_directory(state));
}

// A folder that others may change, on the way or holding the file, is refused and named; the
// history is neither read nor written there, and nothing is made inside it.
TEST_F(WindowsWalk, FolderOthersMayChangeIsRefusedAndNamed) {
  const std::string open = Folder + "/shared";
  fs::create_directories(open + "/inner");
  OpenToEveryone(open);

  const ReachedFolder holding = ReachFolder(open, geteuid());
  EXPECT_EQ(holding.Problem, PlaceProblem::kForeignFolder);
  EXPECT_FALSE(holding.Folder.Valid());
  EXPECT_TRUE(holding.RefusedAt.ends_with("/shared")) << holding.RefusedAt;

  const ReachedFolder below = ReachFolder(open + "/inner/made", geteuid(), true);
  EXPECT_EQ(below.Problem, PlaceProblem::kForeignFolder);
  EXPECT_TRUE(below.RefusedAt.ends_with("/shared")) << below.RefusedAt;
  EXPECT_FALSE(fs::exists(open + "/inner/made"));

  const HistoryPlace place = ResolveHistoryPlace({open + "/Velkaro2.SAV", {}, 0644});
  EXPECT_EQ(place.Problem, PlaceProblem::kForeignFolder);
  const CloseOutcome outcome = SaveAdditions({"1"}, place);
  EXPECT_EQ(outcome.Result, SaveResult::kRefused);
  EXPECT_FALSE(fs::exists(open + "/Velkaro2.SAV"));
  // Nor does the program's own folder take the history when others may change it.
  EXPECT_NE(ChooseHistoryPlace({open + "/Velkaro2.exe", nullptr, Folder + "/AppData/Velkaro2",
                                geteuid()})
                .File,
            open + "/Velkaro2.SAV");
}

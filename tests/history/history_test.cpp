// The history: reading raw file bytes within the bounds, adding entries at the 36-item limit,
// saving without ever losing the earlier file, and closing while another window saved too.
#include "history/history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/unprivileged.h"

namespace {

using namespace std::string_view_literals;
namespace fs = std::filesystem;

// A fresh folder per test, removed with everything in it afterwards.
class HistoryFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = BaseFolder + "velkaro-history-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    TestFolder = pattern;
    FilePath = TestFolder + "/Velkaro2.SAV";
  }
  void TearDown() override {
    if (TestFolder.empty()) return;
    fs::permissions(TestFolder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(TestFolder);
  }

  static void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the folder, to show that no temporary file stays behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(TestFolder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string BaseFolder = testing::TempDir();  // where the folder is made
  std::string TestFolder;
  std::string FilePath;
};

HistoryList Numbered(int count) {
  HistoryList items;
  for (int i = 1; i <= count; ++i) items.push_back("e" + std::to_string(i));
  return items;
}

// Reading a file's bytes.

struct LoadCase {
  const char* Name;
  std::string_view Bytes;
  HistoryList Items;
};

std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.Name; }

const std::string kLongLine(300, 'x');

// clang-format off
const LoadCase kLoadCases[] = {
  {"CrLf",               "1+2\r\n3*4\r\n"sv,           {"1+2", "3*4"}},
  {"LoneLf",             "1+2\n3*4\n"sv,               {"1+2", "3*4"}},
  {"LoneCr",             "1+2\r3*4\r"sv,               {"1+2", "3*4"}},
  {"MixedEnds",          "a\r\nb\nc\rd\r\n"sv,         {"a", "b", "c", "d"}},
  {"LfThenCrIsTwoEnds",  "a\n\rb\r\n"sv,               {"a", "", "b"}},
  {"CrThenCrLf",         "a\r\r\nb\r\n"sv,             {"a", "", "b"}},
  {"LastLineWithoutEnd", "a\r\nb"sv,                   {"a", "b"}},
  {"EmptyLinesBefore",   "\r\n\r\na\r\n"sv,            {"", "", "a"}},
  {"EmptyLineAtEnd",     "a\r\n\r\n"sv,                {"a", ""}},
  {"OnlyLineEnd",        "\r\n"sv,                     {""}},
  {"CrAtVeryEnd",        "a\r"sv,                      {"a"}},
  {"NulInMiddle",        "a\r\nb\0c\r\nd\r\n"sv,       {"a", "b"}},
  {"NulFirst",           "\0a\r\n"sv,                  {}},
  {"EmptyFile",          ""sv,                         {}},
  {"BytesAsTheyAre",     "f\xFCr\r\n\xB0\xB2\r\n"sv,   {"f\xFCr", "\xB0\xB2"}},
  {"BlanksAndComment",   " 1+2 ;sum \r\n"sv,           {" 1+2 ;sum "}},
};
// clang-format on

class LoadBytes : public HistoryFiles, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadBytes, ItemsInFileOrder) {
  WriteBytes(FilePath, GetParam().Bytes);
  const LoadedHistory loaded = LoadHistory(FilePath);
  EXPECT_EQ(loaded.Status, LoadStatus::kLoaded);
  EXPECT_EQ(loaded.Items, GetParam().Items);
}

INSTANTIATE_TEST_SUITE_P(History, LoadBytes, testing::ValuesIn(kLoadCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(HistoryFiles, LongLineIsKeptWhole) {
  WriteBytes(FilePath, kLongLine + "\r\n1\r\n");
  EXPECT_EQ(LoadHistory(FilePath).Items, (HistoryList{kLongLine, "1"}));
}

TEST_F(HistoryFiles, FortyLinesLoadWholeAndStayForty) {
  std::string bytes;
  for (const std::string& item : Numbered(40)) bytes += item + "\r\n";
  WriteBytes(FilePath, bytes);
  HistoryList items = LoadHistory(FilePath).Items;
  ASSERT_EQ(items, Numbered(40));

  AddToHistory(items, "new");
  HistoryList expected = Numbered(40);
  expected.insert(expected.begin(), "new");
  expected.erase(expected.begin() + 36);  // e36, pushed to position 37
  EXPECT_EQ(items, expected);
}

// The bounds: a file at both bounds loads whole; one byte or one item more makes the file
// unreadable as a whole, never a list cut short.

// 1024 lines of 1022 characters and CR LF: exactly 1 MiB.
std::string FullFile() {
  std::string bytes;
  for (std::size_t i = 0; i < kHistoryItemLimit; ++i) {
    std::string item = std::to_string(i);
    item.resize(1022, '+');
    bytes += item + "\r\n";
  }
  return bytes;
}

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string bytes;
  for (std::size_t i = 0; i < times; ++i) bytes += piece;
  return bytes;
}

struct BoundCase {
  const char* Name;
  std::string Bytes;
  LoadStatus Status;
  std::size_t Items;  // when loaded
};

std::ostream& operator<<(std::ostream& os, const BoundCase& c) { return os << c.Name; }

// clang-format off
const BoundCase kBoundCases[] = {
  {"AtBothBounds",          FullFile(),                            LoadStatus::kLoaded,       1024},
  {"OneByteOver",           FullFile() + "x",                      LoadStatus::kTooLarge,     0},
  {"OneLineOverInFewBytes", Repeated("1\r\n", 1025),               LoadStatus::kTooManyItems, 0},
  {"ItemBoundLastUnended",  Repeated("1\n", 1023) + "2",           LoadStatus::kLoaded,       1024},
  {"ItemBoundPlusUnended",  Repeated("1\n", 1024) + "2",           LoadStatus::kTooManyItems, 0},
  {"ItemBoundBeforeNul",    Repeated("1\n", 1024) + '\0' + "2\n",  LoadStatus::kLoaded,       1024},
  {"MiBOfLineEnds",         std::string(1 << 20, '\n'),            LoadStatus::kTooManyItems, 0},
  {"FourMiBOfLineEnds",     std::string(4 << 20, '\n'),            LoadStatus::kTooLarge,     0},
  {"NulThenOverBound",      "1+2\r\n" + std::string(1 << 20, '\0'), LoadStatus::kTooLarge,    0},
};
// clang-format on

class LoadBounds : public HistoryFiles, public testing::WithParamInterface<BoundCase> {};

TEST_P(LoadBounds, WholeOrNothing) {
  WriteBytes(FilePath, GetParam().Bytes);
  const LoadedHistory loaded = LoadHistory(FilePath);
  EXPECT_EQ(loaded.Status, GetParam().Status);
  EXPECT_EQ(loaded.Items.size(), GetParam().Items);
}

INSTANTIATE_TEST_SUITE_P(History, LoadBounds, testing::ValuesIn(kBoundCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// A 1 TiB file (sparse: only its first bytes are data) is refused by its size, without reading.
TEST_F(HistoryFiles, HugeFileIsTooLarge) {
  WriteBytes(FilePath, "1+2\r\n");
  if (::truncate(FilePath.c_str(), off_t{1} << 40) != 0)
    GTEST_SKIP() << "no sparse file of 1 TiB here";
  const LoadedHistory loaded = LoadHistory(FilePath);
  EXPECT_EQ(loaded.Status, LoadStatus::kTooLarge);
  EXPECT_EQ(loaded.Items, HistoryList{});
}

// What is at the path when it is not a history file.
struct ThingCase {
  const char* Name;
  std::string (*make)(const std::string& folder);  // makes the thing, gives the path to load
  LoadStatus Status;
};

std::ostream& operator<<(std::ostream& os, const ThingCase& c) { return os << c.Name; }

// clang-format off
const ThingCase kThingCases[] = {
  {"Missing",       [](const std::string& f) { return f + "/missing.SAV"; },     LoadStatus::kNoFile},
  {"MissingFolder", [](const std::string& f) { return f + "/missing/x.SAV"; },   LoadStatus::kNoFile},
  {"DanglingLink",  [](const std::string& f) {
                      std::filesystem::create_symlink("gone.SAV", f + "/l.SAV");
                      return f + "/l.SAV"; },                                    LoadStatus::kNoFile},
  {"Folder",        [](const std::string& f) {
                      std::filesystem::create_directory(f + "/d.SAV");
                      return f + "/d.SAV"; },                                    LoadStatus::kFolder},
  // A FIFO with no writer: the load must not wait for one.
  {"Fifo",          [](const std::string& f) {
                      ::mkfifo((f + "/p.SAV").c_str(), 0600);
                      return f + "/p.SAV"; },                                    LoadStatus::kNotAFile},
  {"LinkLoop",      [](const std::string& f) {
                      std::filesystem::create_symlink("loop.SAV", f + "/loop.SAV");
                      return f + "/loop.SAV"; },                                 LoadStatus::kReadError},
};
// clang-format on

class LoadThing : public HistoryFiles, public testing::WithParamInterface<ThingCase> {};

TEST_P(LoadThing, StatusAndEmptyList) {
  const LoadedHistory loaded = LoadHistory(GetParam().make(TestFolder));
  EXPECT_EQ(loaded.Status, GetParam().Status);
  EXPECT_EQ(loaded.Items, HistoryList{});
}

INSTANTIATE_TEST_SUITE_P(History, LoadThing, testing::ValuesIn(kThingCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// Permissions, checked as a user without privileges (see unprivileged.h). The fixture's folder
// is handed to that user, as a user's own folder would be.
class PermissionFiles : public HistoryFiles {
 protected:
  void SetUp() override {
    BaseFolder = kUnprivilegedBase;
    HistoryFiles::SetUp();
    ASSERT_EQ(::chmod(TestFolder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(TestFolder.c_str(), CheckUser(), CheckGroup()), 0);
  }
  // A file the check's user cannot read: another user's private file under root, the user's
  // own file of mode 000 otherwise (only root reads through that).
  void WriteUnreadable(std::string_view bytes) {
    WriteBytes(FilePath, bytes);
    ASSERT_EQ(::chmod(FilePath.c_str(), ::geteuid() == 0 ? 0600 : 0), 0);
  }
};

TEST_F(PermissionFiles, UnreadableFileGivesEmptyList) {
  WriteUnreadable("1+2\r\n");
  EXPECT_EQ(RunUnprivileged(TestFolder, [&]() -> std::string {
              const LoadedHistory loaded = LoadHistory(FilePath);
              if (loaded.Status != LoadStatus::kNoAccess) return "not refused for access";
              if (!loaded.Items.empty()) return "items from an unreadable file";
              return {};
            }),
            "");
}

// Adding an entry.

struct AddCase {
  const char* Name;
  HistoryList Before;
  std::string Text;
  HistoryList After;
};

std::ostream& operator<<(std::ostream& os, const AddCase& c) { return os << c.Name; }

// clang-format off
const AddCase kAddCases[] = {
  {"IntoEmpty",             {},                     "1+2",        {"1+2"}},
  {"DuplicateByCase",       {"sin(30)"},            "SIN(30)",    {"sin(30)"}},
  {"BlankMakesDistinct",    {"sin(30)"},            "sin (30)",   {"sin (30)", "sin(30)"}},
  {"AccentsAsTheyAre",      {"f\xFCr"},             "F\xDCR",     {"F\xDCR", "f\xFCr"}},
  {"UmlautSameByte",        {"f\xFCr"},             "F\xFCR",     {"f\xFCr"}},
  {"DuplicateKeepsPlace",   {"3*4", "1+2"},         "1+2",        {"3*4", "1+2"}},
  {"DuplicateOfLast",       {"a", "b", "c"},        "C",          {"a", "b", "c"}},
  // Exactly a..z fold: the ends of the range do, the neighbours "`{" of "@[" do not.
  {"FoldsTheEndsLower",     {"a+z"},                "A+Z",        {"a+z"}},
  {"FoldsTheEndsUpper",     {"A+Z"},                "a+z",        {"A+Z"}},
  {"NeighboursOfALower",    {"`{"},                 "@[",         {"@[", "`{"}},
  {"NeighboursOfAUpper",    {"@["},                 "`{",         {"`{", "@["}},
  {"PrefixIsDistinct",      {"1+23"},               "1+2",        {"1+2", "1+23"}},
  {"LongerIsDistinct",      {"1+2"},                "1+23",       {"1+23", "1+2"}},
  {"CommentCounts",         {"1+2"},                "1+2 ;sum",   {"1+2 ;sum", "1+2"}},
  // An item is compared by its first 255 characters.
  {"LongItemFirst255",      {std::string(300, 'x')}, std::string(255, 'X'),
                            {std::string(300, 'x')}},
  {"LongItemFirst254",      {std::string(300, 'x')}, std::string(254, 'X'),
                            {std::string(254, 'X'), std::string(300, 'x')}},
};
// clang-format on

class Add : public testing::TestWithParam<AddCase> {};

TEST_P(Add, ListAfterwards) {
  HistoryList items = GetParam().Before;
  const HistoryAddition addition = AddToHistory(items, GetParam().Text);
  EXPECT_EQ(items, GetParam().After);
  EXPECT_EQ(addition.Inserted, GetParam().After != GetParam().Before);
  EXPECT_EQ(addition.Dropped, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(History, Add, testing::ValuesIn(kAddCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// At 35 items nothing goes; from 36 on, the one item pushed to position 37 goes.
struct LimitCase {
  const char* Name;
  int Before;
  int Removed;  // the item "e<removed>" that goes, 0 for none
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c) { return os << c.Name; }

// clang-format off
const LimitCase kLimitCases[] = {
  {"From35", 35,  0},
  {"From36", 36, 36},
  {"From37", 37, 36},
  {"From40", 40, 36},
};
// clang-format on

class AddAtLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(AddAtLimit, RemovesOnlyPosition37) {
  HistoryList items = Numbered(GetParam().Before);
  const HistoryAddition addition = AddToHistory(items, "new");
  HistoryList expected = Numbered(GetParam().Before);
  expected.insert(expected.begin(), "new");
  std::optional<std::string> dropped;
  if (GetParam().Removed != 0) {
    ASSERT_EQ(expected[36], "e" + std::to_string(GetParam().Removed));
    dropped = expected[36];
    expected.erase(expected.begin() + 36);
  }
  EXPECT_EQ(items, expected);
  EXPECT_TRUE(addition.Inserted);
  EXPECT_EQ(addition.Dropped, dropped);
  if (dropped) {
    EXPECT_EQ(addition.DroppedIndex, 36u);
  }
}

// A duplicate in a full list changes nothing, so nothing is reported as pushed out.
TEST(History, DuplicateInAFullListDropsNothing) {
  HistoryList items = Numbered(36);
  const HistoryAddition addition = AddToHistory(items, "E36");
  EXPECT_FALSE(addition.Inserted);
  EXPECT_EQ(addition.Dropped, std::nullopt);
  EXPECT_EQ(items, Numbered(36));
}

INSTANTIATE_TEST_SUITE_P(History, AddAtLimit, testing::ValuesIn(kLimitCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(History, ThirtySevenEntriesKeepTheLatest36) {
  HistoryList items;
  for (const std::string& text : Numbered(37)) AddToHistory(items, text);
  ASSERT_EQ(items.size(), 36u);
  EXPECT_EQ(items.front(), "e37");
  EXPECT_EQ(items.back(), "e2");
}

// Saving.

TEST_F(HistoryFiles, SaveWritesCrLfAndLoadsBack) {
  const HistoryList items = {"1+2", "", "f\xFCr", " 1+2 ;sum ", kLongLine};
  EXPECT_EQ(SaveHistory(items, FilePath), SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(FilePath), "1+2\r\n\r\nf\xFCr\r\n 1+2 ;sum \r\n" + kLongLine + "\r\n");
  EXPECT_EQ(LoadHistory(FilePath).Items, items);
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

TEST_F(HistoryFiles, SaveReplacesEarlierFile) {
  WriteBytes(FilePath, "old1\nold2\nold3\n");
  EXPECT_EQ(SaveHistory({"new"}, FilePath), SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(FilePath), "new\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

TEST_F(HistoryFiles, EmptyListLeavesFileUntouched) {
  WriteBytes(FilePath, "old\n");
  EXPECT_EQ(SaveHistory({}, FilePath), SaveResult::kNothingToSave);
  EXPECT_EQ(ReadBytes(FilePath), "old\n");

  const std::string missing = TestFolder + "/Other.SAV";
  EXPECT_EQ(SaveHistory({}, missing), SaveResult::kNothingToSave);
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(HistoryFiles, MissingFolderCannotCreate) {
  const std::string path = TestFolder + "/missing/Velkaro2.SAV";
  EXPECT_EQ(SaveHistory({"1+2"}, path), SaveResult::kCannotCreate);
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

TEST_F(PermissionFiles, ReadOnlyFolderCannotCreateAndKeepsEarlierFile) {
  WriteBytes(FilePath, "old\r\n");
  ASSERT_EQ(::chmod(TestFolder.c_str(), 0555), 0);
  EXPECT_EQ(RunUnprivileged(TestFolder, [&]() -> std::string {
              if (SaveHistory({"new"}, FilePath) != SaveResult::kCannotCreate)
                return "the save did not fail to create";
              if (SaveAdditions({"new"}, {FilePath}).Result != SaveResult::kCannotCreate)
                return "closing did not fail to create";
              return {};
            }),
            "");
  EXPECT_EQ(ReadBytes(FilePath), "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// A folder in the way cannot be replaced by a file: nothing is written at all.
TEST_F(HistoryFiles, FolderAtTargetCannotCreateAndStays) {
  ASSERT_TRUE(fs::create_directory(FilePath));
  WriteBytes(FilePath + "/inside", "kept");
  EXPECT_EQ(SaveHistory({"1+2"}, FilePath), SaveResult::kCannotCreate);
  EXPECT_TRUE(fs::is_directory(FilePath));
  EXPECT_EQ(ReadBytes(FilePath + "/inside"), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// A file-size limit makes the write itself fail part-way, as a full disk would.
TEST_F(HistoryFiles, WriteFailureKeepsEarlierFile) {
  WriteBytes(FilePath, "old\r\n");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 8;
  const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const SaveResult result = SaveHistory({"1+2", "3*4", "5-6", "7/8"}, FilePath);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(result, SaveResult::kWriteFailed);
  EXPECT_EQ(ReadBytes(FilePath), "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// The saved file keeps the earlier file's mode whatever the umask; a new one gets the mode the
// place asks for, less the umask.
struct ModeCase {
  const char* Name;
  int EarlierMode;  // -1: no earlier file
  mode_t NewFileMode;
  mode_t Mask;
  int SavedMode;
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c) { return os << c.Name; }

// clang-format off
const ModeCase kModeCases[] = {
  {"KeepsPrivate",        0600, 0644, 022, 0600},
  {"KeepsGroupRead",      0640, 0644, 077, 0640},
  {"KeepsReadOnly",       0400, 0644, 022, 0400},
  {"KeepsWiderThanNew",   0644, 0600, 022, 0644},
  {"NewUnderUmask022",      -1, 0644, 022, 0644},
  {"NewUnderUmask077",      -1, 0644, 077, 0600},
  {"NewPrivate",            -1, 0600, 022, 0600},
  {"NewPrivateNoUmask",     -1, 0600,   0, 0600},
};
// clang-format on

class SaveMode : public HistoryFiles, public testing::WithParamInterface<ModeCase> {};

TEST_P(SaveMode, ModeOfSavedFile) {
  const ModeCase& c = GetParam();
  if (c.EarlierMode >= 0) {
    WriteBytes(FilePath, "old\r\n");
    ASSERT_EQ(::chmod(FilePath.c_str(), static_cast<mode_t>(c.EarlierMode)), 0);
  }
  const mode_t previousUmask = ::umask(c.Mask);
  const SaveResult result = SaveHistory({"1+2"}, FilePath, c.NewFileMode);
  ::umask(previousUmask);
  ASSERT_EQ(result, SaveResult::kSaved);
  struct stat info {};
  ASSERT_EQ(::stat(FilePath.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(c.SavedMode));
}

INSTANTIATE_TEST_SUITE_P(History, SaveMode, testing::ValuesIn(kModeCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// The earlier file's owner and group stay. Root may give the file to anyone; a user may give
// it to any group the user is in, so as a user the file's group is one of the others, if any.
TEST_F(HistoryFiles, SaveKeepsOwnerAndGroup) {
  WriteBytes(FilePath, "old\r\n");
  uid_t owner = ::geteuid();
  gid_t group = ::getegid();
  if (owner == 0) {
    owner = kUnprivilegedId;
    group = kUnprivilegedId;
  } else {
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    if (!groups.empty() && ::getgroups(static_cast<int>(groups.size()), groups.data()) > 0) {
      for (gid_t g : groups)
        if (g != group) group = g;
    }
  }
  ASSERT_EQ(::chown(FilePath.c_str(), owner, group), 0);
  ASSERT_EQ(::chmod(FilePath.c_str(), 0640), 0);

  ASSERT_EQ(SaveHistory({"new"}, FilePath), SaveResult::kSaved);
  struct stat info {};
  ASSERT_EQ(::stat(FilePath.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, owner);
  EXPECT_EQ(info.st_gid, group);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(FilePath), "new\r\n");
}

// A symbolic link stays a link: the history goes to its target, in the target's folder.
struct LinkCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Links;  // link name -> what it points at
  bool TargetExists;
};

std::ostream& operator<<(std::ostream& os, const LinkCase& c) { return os << c.Name; }

// The target is "real/h.SAV" in the fixture's folder; the history's path is "Velkaro2.SAV".
const LinkCase kLinkCases[] = {
    {"Relative", {{"Velkaro2.SAV", "real/h.SAV"}}, true},
    {"Absolute", {{"Velkaro2.SAV", "<folder>/real/h.SAV"}}, true},
    {"LinkToLink", {{"Velkaro2.SAV", "middle"}, {"middle", "real/h.SAV"}}, true},
    {"RelativeToLinksFolder", {{"Velkaro2.SAV", "real/up"}, {"real/up", "h.SAV"}}, true},
    {"DanglingMakesTarget", {{"Velkaro2.SAV", "real/h.SAV"}}, false},
};

class SaveThroughLink : public HistoryFiles, public testing::WithParamInterface<LinkCase> {};

TEST_P(SaveThroughLink, TargetGetsHistoryAndLinksStay) {
  ASSERT_TRUE(fs::create_directory(TestFolder + "/real"));
  const std::string target = TestFolder + "/real/h.SAV";
  if (GetParam().TargetExists) {
    WriteBytes(target, "old\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  }
  for (const auto& [name, pointsAt] : GetParam().Links) {
    std::string to = pointsAt;
    if (to.rfind("<folder>", 0) == 0) to = TestFolder + to.substr(8);
    fs::create_symlink(to, TestFolder + "/" + name);
  }

  ASSERT_EQ(SaveHistory({"new"}, FilePath, 0600), SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(target), "new\r\n");
  for (const auto& link : GetParam().Links)
    EXPECT_TRUE(fs::is_symlink(TestFolder + "/" + link.first)) << link.first;
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, GetParam().TargetExists ? 0640u : 0600u);
  std::vector<std::string> inReal;
  for (const auto& entry : fs::directory_iterator(TestFolder + "/real"))
    inReal.push_back(entry.path().filename().string());
  std::sort(inReal.begin(), inReal.end());
  const bool upLink = GetParam().Links.size() == 2 && GetParam().Links[1].first == "real/up";
  const std::vector<std::string> expected =
      upLink ? std::vector<std::string>{"h.SAV", "up"} : std::vector<std::string>{"h.SAV"};
  EXPECT_EQ(inReal, expected);
}

INSTANTIATE_TEST_SUITE_P(History, SaveThroughLink, testing::ValuesIn(kLinkCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(HistoryFiles, LinkLoopCannotCreate) {
  fs::create_symlink("Velkaro2.SAV", FilePath);
  EXPECT_EQ(SaveHistory({"1+2"}, FilePath), SaveResult::kCannotCreate);
  EXPECT_TRUE(fs::is_symlink(FilePath));
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// Closing: this run's additions go onto what the file holds then.

// A window's run: the file as it was at its start, then its entries.
struct WindowRun {
  HistoryList Items;
  HistoryList Added;
  WindowRun(const std::string& path, const std::vector<std::string>& entries)
      : Items(LoadHistory(path).Items) {
    for (const std::string& text : entries)
      if (AddToHistory(Items, text).Inserted) Added.push_back(text);
  }
};

TEST_F(HistoryFiles, TwoWindowsSavedInTurnKeepBothAdditions) {
  WriteBytes(FilePath, "x\r\ny\r\n");
  const WindowRun a(FilePath, {"a1", "a2", "x"});  // x was there already: nothing added
  const WindowRun b(FilePath, {"b1", "A1"});       // A1 is new to b, and a1 to the file
  EXPECT_EQ(a.Added, (HistoryList{"a1", "a2"}));

  ASSERT_EQ(SaveAdditions(a.Added, {FilePath}).Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(FilePath), "a2\r\na1\r\nx\r\ny\r\n");
  ASSERT_EQ(SaveAdditions(b.Added, {FilePath}).Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(FilePath), "b1\r\na2\r\na1\r\nx\r\ny\r\n");
}

TEST_F(HistoryFiles, TwoWindowsSavedInTheOtherTurn) {
  WriteBytes(FilePath, "x\r\ny\r\n");
  const WindowRun a(FilePath, {"a1", "a2"});
  const WindowRun b(FilePath, {"b1", "A1"});
  ASSERT_EQ(SaveAdditions(b.Added, {FilePath}).Result, SaveResult::kSaved);
  ASSERT_EQ(SaveAdditions(a.Added, {FilePath}).Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(FilePath), "a2\r\nA1\r\nb1\r\nx\r\ny\r\n");
}

// At 36 items each window's additions push out the file's oldest items, not the other
// window's entries.
TEST_F(HistoryFiles, TwoWindowsAtTheLimit) {
  ASSERT_EQ(SaveHistory(Numbered(36), FilePath), SaveResult::kSaved);
  const WindowRun a(FilePath, {"a"});
  const WindowRun b(FilePath, {"b"});
  ASSERT_EQ(SaveAdditions(a.Added, {FilePath}).Result, SaveResult::kSaved);
  ASSERT_EQ(SaveAdditions(b.Added, {FilePath}).Result, SaveResult::kSaved);
  HistoryList expected = Numbered(34);
  expected.insert(expected.begin(), {"b", "a"});
  EXPECT_EQ(LoadHistory(FilePath).Items, expected);
}

// A file at the byte bound with lone line ends grows when written back with CR LF: its oldest
// items go, so that the file stays one the next run can read.
TEST_F(HistoryFiles, ClosingNeverWritesBeyondTheBounds) {
  std::string bytes;
  HistoryList items;
  for (std::size_t i = 0; i < kHistoryItemLimit; ++i) {
    std::string item = std::to_string(i);
    item.resize(1023, '+');
    items.push_back(item);
    bytes += item + "\n";
  }
  ASSERT_EQ(bytes.size(), kHistoryByteLimit);
  WriteBytes(FilePath, bytes);

  ASSERT_EQ(SaveAdditions({"1+2"}, {FilePath}).Result, SaveResult::kSaved);
  const LoadedHistory loaded = LoadHistory(FilePath);
  ASSERT_EQ(loaded.Status, LoadStatus::kLoaded);
  AddToHistory(items, "1+2");  // 1+2 on top, the item pushed to position 37 gone
  items.pop_back();            // and the oldest, for room for the CR LF line ends
  EXPECT_EQ(loaded.Items, items);
}

// A NUL byte ends the list as it ends a text: what follows it is not read, and the next save
// writes the list without it.
TEST_F(HistoryFiles, ANulEndsTheListAndTheNextSaveDropsTheRest) {
  WriteBytes(FilePath, std::string("a\r\nb\0c\r\nd\r\n", 11));
  const LoadedHistory loaded = LoadHistory(FilePath);
  EXPECT_EQ(loaded.Status, LoadStatus::kLoaded);
  EXPECT_EQ(loaded.Items, (HistoryList{"a", "b"}));
  ASSERT_EQ(SaveAdditions({"1+2"}, {FilePath}).Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(FilePath), "1+2\r\na\r\nb\r\n");
}

// A window that added nothing writes nothing, whatever the file is like.
TEST_F(HistoryFiles, NothingAddedWritesNothing) {
  WriteBytes(FilePath, "x\r\n");
  struct stat before {};
  ASSERT_EQ(::stat(FilePath.c_str(), &before), 0);
  EXPECT_EQ(SaveAdditions({}, {FilePath}).Result, SaveResult::kNothingToSave);
  struct stat after {};
  ASSERT_EQ(::stat(FilePath.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced by a new file

  const std::string state = TestFolder + "/state/velkaro2";
  EXPECT_EQ(SaveAdditions({}, {state + "/Velkaro2.SAV", state, 0600}).Result,
            SaveResult::kNothingToSave);
  EXPECT_FALSE(fs::exists(TestFolder + "/state"));
}

// A file that exists but could not be read whole is never replaced; a folder in the way is a
// file that cannot be created.
struct KeptCase {
  const char* Name;
  std::string (*make)(const std::string& path);  // the bytes to write; empty: made itself
  SaveResult Result;
  LoadStatus Reading;
};

std::ostream& operator<<(std::ostream& os, const KeptCase& c) { return os << c.Name; }

// clang-format off
const KeptCase kKeptCases[] = {
  {"TooLarge",     [](const std::string&) { return FullFile() + "x"; },
                   SaveResult::kNotRead,      LoadStatus::kTooLarge},
  {"TooManyItems", [](const std::string&) { return Repeated("1\n", 1025); },
                   SaveResult::kNotRead,      LoadStatus::kTooManyItems},
  {"Fifo",         [](const std::string& p) { ::mkfifo(p.c_str(), 0600); return std::string(); },
                   SaveResult::kNotRead,      LoadStatus::kNotAFile},
  {"Folder",       [](const std::string& p) { fs::create_directory(p); return std::string(); },
                   SaveResult::kCannotCreate, LoadStatus::kFolder},
};
// clang-format on

class CloseKeepsFile : public HistoryFiles, public testing::WithParamInterface<KeptCase> {};

TEST_P(CloseKeepsFile, NothingWritten) {
  const std::string bytes = GetParam().make(FilePath);
  if (!bytes.empty()) WriteBytes(FilePath, bytes);
  const CloseOutcome outcome = SaveAdditions({"1+2"}, {FilePath});
  EXPECT_EQ(outcome.Result, GetParam().Result);
  EXPECT_EQ(outcome.Reading, GetParam().Reading);
  if (!bytes.empty()) {
    EXPECT_EQ(ReadBytes(FilePath), bytes);
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

INSTANTIATE_TEST_SUITE_P(History, CloseKeepsFile, testing::ValuesIn(kKeptCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(PermissionFiles, UnreadableFileIsNeverReplaced) {
  WriteUnreadable("1+2\r\n");
  EXPECT_EQ(RunUnprivileged(TestFolder, [&]() -> std::string {
              const CloseOutcome outcome = SaveAdditions({"3*4"}, {FilePath});
              if (outcome.Result != SaveResult::kNotRead) return "closing did not refuse";
              if (outcome.Reading != LoadStatus::kNoAccess) return "not refused for access";
              return {};
            }),
            "");
  ::chmod(FilePath.c_str(), 0600);
  EXPECT_EQ(ReadBytes(FilePath), "1+2\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// The state folder is made, private, only when there is something to write.
TEST_F(HistoryFiles, StateFolderMadeOnFirstSave) {
  const std::string state = TestFolder + "/home/.local/state/velkaro2";
  const HistoryPlace place{state + "/Velkaro2.SAV", state, 0600};
  ASSERT_EQ(SaveAdditions({"1+2"}, place).Result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(place.File), "1+2\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(state.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(place.File.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(HistoryFiles, StateFolderThatCannotBeMadeCannotCreate) {
  WriteBytes(TestFolder + "/home", "a file, not a folder");
  const std::string state = TestFolder + "/home/velkaro2";
  const CloseOutcome outcome = SaveAdditions({"1+2"}, {state + "/Velkaro2.SAV", state, 0600});
  EXPECT_EQ(outcome.Result, SaveResult::kCannotCreate);
  EXPECT_EQ(SaveErrorMessage(outcome, state + "/Velkaro2.SAV"),
            "Datei " + state + "/Velkaro2.SAV kann nicht erstellt werden.");
}

TEST_F(HistoryFiles, NoPlaceCannotCreate) {
  const CloseOutcome outcome = SaveAdditions({"1+2"}, {});
  EXPECT_EQ(outcome.Result, SaveResult::kCannotCreate);
  EXPECT_EQ(SaveErrorMessage(outcome, ""), "Datei Velkaro2.SAV kann nicht erstellt werden.");
}

struct MessageCase {
  const char* Name;
  SaveResult Result;
  LoadStatus Reading;
  const char* Message;
};

std::ostream& operator<<(std::ostream& os, const MessageCase& c) { return os << c.Name; }

// clang-format off
const MessageCase kMessageCases[] = {
  {"Saved",         SaveResult::kSaved,         LoadStatus::kLoaded,       ""},
  {"NothingToSave", SaveResult::kNothingToSave, LoadStatus::kLoaded,       ""},
  {"CannotCreate",  SaveResult::kCannotCreate,  LoadStatus::kNoFile,
   "Datei /a/b/Velkaro2.SAV kann nicht erstellt werden."},
  {"FolderInWay",   SaveResult::kCannotCreate,  LoadStatus::kFolder,
   "Datei /a/b/Velkaro2.SAV kann nicht erstellt werden."},
  {"WriteFailed",   SaveResult::kWriteFailed,   LoadStatus::kLoaded,       "Stream-Write-Fehler."},
  {"NoAccess",      SaveResult::kNotRead,       LoadStatus::kNoAccess,
   "Datei /a/b/Velkaro2.SAV kann nicht gelesen werden (keine Leseberechtigung) und bleibt unverändert."},
  {"NotAFile",      SaveResult::kNotRead,       LoadStatus::kNotAFile,
   "Datei /a/b/Velkaro2.SAV kann nicht gelesen werden (keine gewöhnliche Datei) und bleibt unverändert."},
  {"TooLarge",      SaveResult::kNotRead,       LoadStatus::kTooLarge,
   "Datei /a/b/Velkaro2.SAV kann nicht gelesen werden (größer als 1 MiB) und bleibt unverändert."},
  {"TooManyItems",  SaveResult::kNotRead,       LoadStatus::kTooManyItems,
   "Datei /a/b/Velkaro2.SAV kann nicht gelesen werden (mehr als 1024 Zeilen) und bleibt unverändert."},
  {"ReadError",     SaveResult::kNotRead,       LoadStatus::kReadError,
   "Datei /a/b/Velkaro2.SAV kann nicht gelesen werden (Lesefehler) und bleibt unverändert."},
};
// clang-format on

class SaveMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(SaveMessage, Text) {
  EXPECT_EQ(SaveErrorMessage({GetParam().Result, GetParam().Reading}, "/a/b/Velkaro2.SAV"),
            GetParam().Message);
}

INSTANTIATE_TEST_SUITE_P(History, SaveMessage, testing::ValuesIn(kMessageCases),
                         [](const auto& p) { return std::string(p.param.Name); });

}  // namespace

// The size bound is inclusive: closing with a list that serialises to exactly 1 MiB, or holds
// exactly 1024 items, writes it whole. The expected files are written out here, not built with
// AddToHistory: the entry goes on top and, in a list of more than 36, the item at position 37
// goes.
namespace {

class HistoryAtTheBound : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "velkaro-bound-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
    File = Folder + "/Velkaro2.SAV";
  }
  void TearDown() override {
    if (!Folder.empty()) std::filesystem::remove_all(Folder);
  }
  void Write(const std::string& bytes) const {
    std::ofstream out(File, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  std::string Read() const {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string Folder, File;
};

TEST_F(HistoryAtTheBound, OneLongItemAndTheEntryMakeExactly1MiB) {
  const std::string item(1048576 - 7, 'x');  // "1+2" CR LF, the item, CR LF: 2^20 bytes
  Write(item + "\r\n");
  ASSERT_EQ(SaveAdditions({"1+2"}, {File}).Result, SaveResult::kSaved);
  const std::string expected = "1+2\r\n" + item + "\r\n";
  ASSERT_EQ(expected.size(), 1048576u);
  EXPECT_TRUE(Read() == expected) << "the file has " << Read().size() << " bytes";
  const LoadedHistory loaded = LoadHistory(File);
  EXPECT_EQ(loaded.Status, LoadStatus::kLoaded);
  EXPECT_EQ(loaded.Items, (HistoryList{"1+2", item}));
}

TEST_F(HistoryAtTheBound, ExactlyBothBoundsAfterTheEntry) {
  // 1024 items of 1024 bytes with their CR LF, but the 36th is "3+4" and the first is longer by
  // what that leaves: exactly 2^20 bytes and 1024 lines. Closing puts "1+2" on top and "3+4",
  // pushed to position 37, goes: again exactly 2^20 bytes and 1024 lines.
  std::vector<std::string> items;
  for (int i = 0; i < 1024; ++i) {
    std::string item = "(";  // not "(" + ...: GCC 12 warns falsely there (-Wrestrict)
    item += std::to_string(i) + ")";
    item.resize(i == 0 ? 1022 + 1019 : 1022, '+');
    items.push_back(i == 35 ? "3+4" : item);
  }
  std::string before;
  for (const std::string& item : items) before += item + "\r\n";
  ASSERT_EQ(before.size(), 1048576u);
  Write(before);

  ASSERT_EQ(SaveAdditions({"1+2"}, {File}).Result, SaveResult::kSaved);
  std::string expected = "1+2\r\n";
  for (int i = 0; i < 1024; ++i)
    if (i != 35) expected += items[static_cast<std::size_t>(i)] + "\r\n";
  ASSERT_EQ(expected.size(), 1048576u);
  EXPECT_TRUE(Read() == expected) << "the file has " << Read().size() << " bytes";
  const LoadedHistory loaded = LoadHistory(File);
  EXPECT_EQ(loaded.Status, LoadStatus::kLoaded);
  EXPECT_EQ(loaded.Items.size(), 1024u);
}

}  // namespace

// The history: reading raw file bytes within the bounds, adding entries at the 36-item limit,
// saving without ever losing the earlier file, and closing while another window saved too.
#include "display/history.h"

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
#include <string>
#include <string_view>
#include <vector>

#include "unprivileged.h"

namespace {

using namespace std::string_view_literals;
namespace fs = std::filesystem;

// A fresh folder per test, removed with everything in it afterwards.
class HistoryFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = base_ + "velkaro-history-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/Velkaro2.SAV";
  }
  void TearDown() override {
    if (folder_.empty()) return;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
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
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string base_ = testing::TempDir();  // where the folder is made
  std::string folder_;
  std::string path_;
};

HistoryList Numbered(int count) {
  HistoryList items;
  for (int i = 1; i <= count; ++i) items.push_back("e" + std::to_string(i));
  return items;
}

// Reading a file's bytes.

struct LoadCase {
  const char* name;
  std::string_view bytes;
  HistoryList items;
};

std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.name; }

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
  WriteBytes(path_, GetParam().bytes);
  const LoadedHistory loaded = LoadHistory(path_);
  EXPECT_EQ(loaded.status, LoadStatus::kLoaded);
  EXPECT_EQ(loaded.items, GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(History, LoadBytes, testing::ValuesIn(kLoadCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HistoryFiles, LongLineIsKeptWhole) {
  WriteBytes(path_, kLongLine + "\r\n1\r\n");
  EXPECT_EQ(LoadHistory(path_).items, (HistoryList{kLongLine, "1"}));
}

TEST_F(HistoryFiles, FortyLinesLoadWholeAndStayForty) {
  std::string bytes;
  for (const std::string& item : Numbered(40)) bytes += item + "\r\n";
  WriteBytes(path_, bytes);
  HistoryList items = LoadHistory(path_).items;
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
  const char* name;
  std::string bytes;
  LoadStatus status;
  std::size_t items;  // when loaded
};

std::ostream& operator<<(std::ostream& os, const BoundCase& c) { return os << c.name; }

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
  WriteBytes(path_, GetParam().bytes);
  const LoadedHistory loaded = LoadHistory(path_);
  EXPECT_EQ(loaded.status, GetParam().status);
  EXPECT_EQ(loaded.items.size(), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(History, LoadBounds, testing::ValuesIn(kBoundCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A 1 TiB file (sparse: only its first bytes are data) is refused by its size, without reading.
TEST_F(HistoryFiles, HugeFileIsTooLarge) {
  WriteBytes(path_, "1+2\r\n");
  if (::truncate(path_.c_str(), off_t{1} << 40) != 0)
    GTEST_SKIP() << "no sparse file of 1 TiB here";
  const LoadedHistory loaded = LoadHistory(path_);
  EXPECT_EQ(loaded.status, LoadStatus::kTooLarge);
  EXPECT_EQ(loaded.items, HistoryList{});
}

// What is at the path when it is not a history file.
struct ThingCase {
  const char* name;
  std::string (*make)(const std::string& folder);  // makes the thing, gives the path to load
  LoadStatus status;
};

std::ostream& operator<<(std::ostream& os, const ThingCase& c) { return os << c.name; }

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
  const LoadedHistory loaded = LoadHistory(GetParam().make(folder_));
  EXPECT_EQ(loaded.status, GetParam().status);
  EXPECT_EQ(loaded.items, HistoryList{});
}

INSTANTIATE_TEST_SUITE_P(History, LoadThing, testing::ValuesIn(kThingCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Permissions, checked as a user without privileges (see unprivileged.h). The fixture's folder
// is handed to that user, as a user's own folder would be.
class PermissionFiles : public HistoryFiles {
 protected:
  void SetUp() override {
    base_ = kUnprivilegedBase;
    HistoryFiles::SetUp();
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder_.c_str(), CheckUser(), CheckGroup()), 0);
  }
  // A file the check's user cannot read: another user's private file under root, the user's
  // own file of mode 000 otherwise (only root reads through that).
  void WriteUnreadable(std::string_view bytes) {
    WriteBytes(path_, bytes);
    ASSERT_EQ(::chmod(path_.c_str(), ::geteuid() == 0 ? 0600 : 0), 0);
  }
};

TEST_F(PermissionFiles, UnreadableFileGivesEmptyList) {
  WriteUnreadable("1+2\r\n");
  EXPECT_EQ(RunUnprivileged(folder_, [&]() -> std::string {
              const LoadedHistory loaded = LoadHistory(path_);
              if (loaded.status != LoadStatus::kNoAccess) return "not refused for access";
              if (!loaded.items.empty()) return "items from an unreadable file";
              return {};
            }),
            "");
}

// Adding an entry.

struct AddCase {
  const char* name;
  HistoryList before;
  std::string text;
  HistoryList after;
};

std::ostream& operator<<(std::ostream& os, const AddCase& c) { return os << c.name; }

// clang-format off
const AddCase kAddCases[] = {
  {"IntoEmpty",             {},                     "1+2",        {"1+2"}},
  {"DuplicateByCase",       {"sin(30)"},            "SIN(30)",    {"sin(30)"}},
  {"BlankMakesDistinct",    {"sin(30)"},            "sin (30)",   {"sin (30)", "sin(30)"}},
  {"AccentsAsTheyAre",      {"f\xFCr"},             "F\xDCR",     {"F\xDCR", "f\xFCr"}},
  {"UmlautSameByte",        {"f\xFCr"},             "F\xFCR",     {"f\xFCr"}},
  {"DuplicateKeepsPlace",   {"3*4", "1+2"},         "1+2",        {"3*4", "1+2"}},
  {"DuplicateOfLast",       {"a", "b", "c"},        "C",          {"a", "b", "c"}},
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
  HistoryList items = GetParam().before;
  AddToHistory(items, GetParam().text);
  EXPECT_EQ(items, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(History, Add, testing::ValuesIn(kAddCases),
                         [](const auto& p) { return std::string(p.param.name); });

// At 35 items nothing goes; from 36 on, the one item pushed to position 37 goes.
struct LimitCase {
  const char* name;
  int before;
  int removed;  // the item "e<removed>" that goes, 0 for none
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c) { return os << c.name; }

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
  HistoryList items = Numbered(GetParam().before);
  AddToHistory(items, "new");
  HistoryList expected = Numbered(GetParam().before);
  expected.insert(expected.begin(), "new");
  if (GetParam().removed != 0) {
    ASSERT_EQ(expected[36], "e" + std::to_string(GetParam().removed));
    expected.erase(expected.begin() + 36);
  }
  EXPECT_EQ(items, expected);
}

INSTANTIATE_TEST_SUITE_P(History, AddAtLimit, testing::ValuesIn(kLimitCases),
                         [](const auto& p) { return std::string(p.param.name); });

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
  EXPECT_EQ(SaveHistory(items, path_), SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(path_), "1+2\r\n\r\nf\xFCr\r\n 1+2 ;sum \r\n" + kLongLine + "\r\n");
  EXPECT_EQ(LoadHistory(path_).items, items);
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

TEST_F(HistoryFiles, SaveReplacesEarlierFile) {
  WriteBytes(path_, "old1\nold2\nold3\n");
  EXPECT_EQ(SaveHistory({"new"}, path_), SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(path_), "new\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

TEST_F(HistoryFiles, EmptyListLeavesFileUntouched) {
  WriteBytes(path_, "old\n");
  EXPECT_EQ(SaveHistory({}, path_), SaveResult::kNothingToSave);
  EXPECT_EQ(ReadBytes(path_), "old\n");

  const std::string missing = folder_ + "/Other.SAV";
  EXPECT_EQ(SaveHistory({}, missing), SaveResult::kNothingToSave);
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(HistoryFiles, MissingFolderCannotCreate) {
  const std::string path = folder_ + "/missing/Velkaro2.SAV";
  EXPECT_EQ(SaveHistory({"1+2"}, path), SaveResult::kCannotCreate);
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

TEST_F(PermissionFiles, ReadOnlyFolderCannotCreateAndKeepsEarlierFile) {
  WriteBytes(path_, "old\r\n");
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  EXPECT_EQ(RunUnprivileged(folder_, [&]() -> std::string {
              if (SaveHistory({"new"}, path_) != SaveResult::kCannotCreate)
                return "the save did not fail to create";
              if (SaveAdditions({"new"}, {path_}).result != SaveResult::kCannotCreate)
                return "closing did not fail to create";
              return {};
            }),
            "");
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// A folder in the way cannot be replaced by a file: nothing is written at all.
TEST_F(HistoryFiles, FolderAtTargetCannotCreateAndStays) {
  ASSERT_TRUE(fs::create_directory(path_));
  WriteBytes(path_ + "/inside", "kept");
  EXPECT_EQ(SaveHistory({"1+2"}, path_), SaveResult::kCannotCreate);
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(ReadBytes(path_ + "/inside"), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// A file-size limit makes the write itself fail part-way, as a full disk would.
TEST_F(HistoryFiles, WriteFailureKeepsEarlierFile) {
  WriteBytes(path_, "old\r\n");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 8;
  const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const SaveResult result = SaveHistory({"1+2", "3*4", "5-6", "7/8"}, path_);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(result, SaveResult::kWriteFailed);
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// The saved file keeps the earlier file's mode whatever the umask; a new one gets the mode the
// place asks for, less the umask.
struct ModeCase {
  const char* name;
  int earlierMode;  // -1: no earlier file
  mode_t newFileMode;
  mode_t mask;
  int savedMode;
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c) { return os << c.name; }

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
  if (c.earlierMode >= 0) {
    WriteBytes(path_, "old\r\n");
    ASSERT_EQ(::chmod(path_.c_str(), static_cast<mode_t>(c.earlierMode)), 0);
  }
  const mode_t previousUmask = ::umask(c.mask);
  const SaveResult result = SaveHistory({"1+2"}, path_, c.newFileMode);
  ::umask(previousUmask);
  ASSERT_EQ(result, SaveResult::kSaved);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(c.savedMode));
}

INSTANTIATE_TEST_SUITE_P(History, SaveMode, testing::ValuesIn(kModeCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The earlier file's owner and group stay. Root may give the file to anyone; a user may give
// it to any group the user is in, so as a user the file's group is one of the others, if any.
TEST_F(HistoryFiles, SaveKeepsOwnerAndGroup) {
  WriteBytes(path_, "old\r\n");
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
  ASSERT_EQ(::chown(path_.c_str(), owner, group), 0);
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);

  ASSERT_EQ(SaveHistory({"new"}, path_), SaveResult::kSaved);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, owner);
  EXPECT_EQ(info.st_gid, group);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(path_), "new\r\n");
}

// A symbolic link stays a link: the history goes to its target, in the target's folder.
struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // link name -> what it points at
  bool targetExists;
};

std::ostream& operator<<(std::ostream& os, const LinkCase& c) { return os << c.name; }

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
  ASSERT_TRUE(fs::create_directory(folder_ + "/real"));
  const std::string target = folder_ + "/real/h.SAV";
  if (GetParam().targetExists) {
    WriteBytes(target, "old\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  }
  for (const auto& [name, pointsAt] : GetParam().links) {
    std::string to = pointsAt;
    if (to.rfind("<folder>", 0) == 0) to = folder_ + to.substr(8);
    fs::create_symlink(to, folder_ + "/" + name);
  }

  ASSERT_EQ(SaveHistory({"new"}, path_, 0600), SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(target), "new\r\n");
  for (const auto& link : GetParam().links)
    EXPECT_TRUE(fs::is_symlink(folder_ + "/" + link.first)) << link.first;
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, GetParam().targetExists ? 0640u : 0600u);
  std::vector<std::string> inReal;
  for (const auto& entry : fs::directory_iterator(folder_ + "/real"))
    inReal.push_back(entry.path().filename().string());
  std::sort(inReal.begin(), inReal.end());
  const bool upLink = GetParam().links.size() == 2 && GetParam().links[1].first == "real/up";
  const std::vector<std::string> expected =
      upLink ? std::vector<std::string>{"h.SAV", "up"} : std::vector<std::string>{"h.SAV"};
  EXPECT_EQ(inReal, expected);
}

INSTANTIATE_TEST_SUITE_P(History, SaveThroughLink, testing::ValuesIn(kLinkCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HistoryFiles, LinkLoopCannotCreate) {
  fs::create_symlink("Velkaro2.SAV", path_);
  EXPECT_EQ(SaveHistory({"1+2"}, path_), SaveResult::kCannotCreate);
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// Closing: this run's additions go onto what the file holds then.

// A window's run: the file as it was at its start, then its entries.
struct WindowRun {
  HistoryList items;
  HistoryList added;
  WindowRun(const std::string& path, const std::vector<std::string>& entries)
      : items(LoadHistory(path).items) {
    for (const std::string& text : entries)
      if (AddToHistory(items, text)) added.push_back(text);
  }
};

TEST_F(HistoryFiles, TwoWindowsSavedInTurnKeepBothAdditions) {
  WriteBytes(path_, "x\r\ny\r\n");
  const WindowRun a(path_, {"a1", "a2", "x"});  // x was there already: nothing added
  const WindowRun b(path_, {"b1", "A1"});       // A1 is new to b, and a1 to the file
  EXPECT_EQ(a.added, (HistoryList{"a1", "a2"}));

  ASSERT_EQ(SaveAdditions(a.added, {path_}).result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(path_), "a2\r\na1\r\nx\r\ny\r\n");
  ASSERT_EQ(SaveAdditions(b.added, {path_}).result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(path_), "b1\r\na2\r\na1\r\nx\r\ny\r\n");
}

TEST_F(HistoryFiles, TwoWindowsSavedInTheOtherTurn) {
  WriteBytes(path_, "x\r\ny\r\n");
  const WindowRun a(path_, {"a1", "a2"});
  const WindowRun b(path_, {"b1", "A1"});
  ASSERT_EQ(SaveAdditions(b.added, {path_}).result, SaveResult::kSaved);
  ASSERT_EQ(SaveAdditions(a.added, {path_}).result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(path_), "a2\r\nA1\r\nb1\r\nx\r\ny\r\n");
}

// At 36 items each window's additions push out the file's oldest items, not the other
// window's entries.
TEST_F(HistoryFiles, TwoWindowsAtTheLimit) {
  ASSERT_EQ(SaveHistory(Numbered(36), path_), SaveResult::kSaved);
  const WindowRun a(path_, {"a"});
  const WindowRun b(path_, {"b"});
  ASSERT_EQ(SaveAdditions(a.added, {path_}).result, SaveResult::kSaved);
  ASSERT_EQ(SaveAdditions(b.added, {path_}).result, SaveResult::kSaved);
  HistoryList expected = Numbered(34);
  expected.insert(expected.begin(), {"b", "a"});
  EXPECT_EQ(LoadHistory(path_).items, expected);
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
  WriteBytes(path_, bytes);

  ASSERT_EQ(SaveAdditions({"1+2"}, {path_}).result, SaveResult::kSaved);
  const LoadedHistory loaded = LoadHistory(path_);
  ASSERT_EQ(loaded.status, LoadStatus::kLoaded);
  AddToHistory(items, "1+2");  // 1+2 on top, the item pushed to position 37 gone
  items.pop_back();            // and the oldest, for room for the CR LF line ends
  EXPECT_EQ(loaded.items, items);
}

// A window that added nothing writes nothing, whatever the file is like.
TEST_F(HistoryFiles, NothingAddedWritesNothing) {
  WriteBytes(path_, "x\r\n");
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  EXPECT_EQ(SaveAdditions({}, {path_}).result, SaveResult::kNothingToSave);
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced by a new file

  const std::string state = folder_ + "/state/velkaro2";
  EXPECT_EQ(SaveAdditions({}, {state + "/Velkaro2.SAV", state, 0600}).result,
            SaveResult::kNothingToSave);
  EXPECT_FALSE(fs::exists(folder_ + "/state"));
}

// A file that exists but could not be read whole is never replaced; a folder in the way is a
// file that cannot be created.
struct KeptCase {
  const char* name;
  std::string (*make)(const std::string& path);  // the bytes to write; empty: made itself
  SaveResult result;
  LoadStatus reading;
};

std::ostream& operator<<(std::ostream& os, const KeptCase& c) { return os << c.name; }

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
  const std::string bytes = GetParam().make(path_);
  if (!bytes.empty()) WriteBytes(path_, bytes);
  const CloseOutcome outcome = SaveAdditions({"1+2"}, {path_});
  EXPECT_EQ(outcome.result, GetParam().result);
  EXPECT_EQ(outcome.reading, GetParam().reading);
  if (!bytes.empty()) {
    EXPECT_EQ(ReadBytes(path_), bytes);
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

INSTANTIATE_TEST_SUITE_P(History, CloseKeepsFile, testing::ValuesIn(kKeptCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PermissionFiles, UnreadableFileIsNeverReplaced) {
  WriteUnreadable("1+2\r\n");
  EXPECT_EQ(RunUnprivileged(folder_, [&]() -> std::string {
              const CloseOutcome outcome = SaveAdditions({"3*4"}, {path_});
              if (outcome.result != SaveResult::kNotRead) return "closing did not refuse";
              if (outcome.reading != LoadStatus::kNoAccess) return "not refused for access";
              return {};
            }),
            "");
  ::chmod(path_.c_str(), 0600);
  EXPECT_EQ(ReadBytes(path_), "1+2\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// The state folder is made, private, only when there is something to write.
TEST_F(HistoryFiles, StateFolderMadeOnFirstSave) {
  const std::string state = folder_ + "/home/.local/state/velkaro2";
  const HistoryPlace place{state + "/Velkaro2.SAV", state, 0600};
  ASSERT_EQ(SaveAdditions({"1+2"}, place).result, SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(place.file), "1+2\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(state.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(place.file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(HistoryFiles, StateFolderThatCannotBeMadeCannotCreate) {
  WriteBytes(folder_ + "/home", "a file, not a folder");
  const std::string state = folder_ + "/home/velkaro2";
  const CloseOutcome outcome = SaveAdditions({"1+2"}, {state + "/Velkaro2.SAV", state, 0600});
  EXPECT_EQ(outcome.result, SaveResult::kCannotCreate);
  EXPECT_EQ(SaveErrorMessage(outcome, state + "/Velkaro2.SAV"),
            "Datei " + state + "/Velkaro2.SAV kann nicht erstellt werden.");
}

TEST_F(HistoryFiles, NoPlaceCannotCreate) {
  const CloseOutcome outcome = SaveAdditions({"1+2"}, {});
  EXPECT_EQ(outcome.result, SaveResult::kCannotCreate);
  EXPECT_EQ(SaveErrorMessage(outcome, ""), "Datei Velkaro2.SAV kann nicht erstellt werden.");
}

struct MessageCase {
  const char* name;
  SaveResult result;
  LoadStatus reading;
  const char* message;
};

std::ostream& operator<<(std::ostream& os, const MessageCase& c) { return os << c.name; }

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
  EXPECT_EQ(SaveErrorMessage({GetParam().result, GetParam().reading}, "/a/b/Velkaro2.SAV"),
            GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(History, SaveMessage, testing::ValuesIn(kMessageCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

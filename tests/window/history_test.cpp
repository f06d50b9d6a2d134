// The history: the file name, reading raw file bytes, adding entries at the 36-item limit, and
// saving without ever losing the earlier file.
#include "window/history.h"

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

namespace {

using namespace std::string_view_literals;
namespace fs = std::filesystem;

// A fresh folder per test, removed with everything in it afterwards.
class HistoryFiles : public testing::Test {
 protected:
  // mkdtemp writes the final name over the X's in place, so it needs the string's own writable
  // buffer. folder_ is set only after it succeeded, which is how TearDown knows whether there is a
  // folder to remove.
  void SetUp() override {
    std::string pattern = testing::TempDir() + "velkaro-history-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/Velkaro2.SAV";
  }
  // Runs after a failed SetUp too; folder_ is then still empty and there is nothing to remove.
  void TearDown() override {
    if (folder_.empty()) return;
    // A test may have taken the write permission from the folder, and without it the entries
    // inside could not be deleted.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  // Binary and with an explicit length, so line ends and NULs reach the file as the row spells
  // them. It returns void because ASSERT_TRUE needs that; a failure leaves only this helper, and
  // the calling test runs on.
  static void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
  }
  // A file that cannot be opened reads as an empty string, so the tests compare with text that is
  // not empty to show that a file survived.
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the folder, to show that no temporary file stays behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    // The directory iterator promises no order; sorted, the list can be compared with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder_;
  // The history file's path inside folder_. SetUp only makes up the name; each test creates what
  // it wants to find there.
  std::string path_;
};

// Makes "e1" to "e<count>" with e1 at the front, the place of the newest entry. The number is thus
// the position counted from 1: e36 stands at index 35.
HistoryList Numbered(int count) {
  HistoryList items;
  for (int i = 1; i <= count; ++i) items.push_back("e" + std::to_string(i));
  return items;
}

// The file name beside the executable.

struct PathCase {
  const char* name;
  const char* executable;
  const char* history;
};

std::ostream& operator<<(std::ostream& os, const PathCase& c) { return os << c.name; }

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

// Only a dot after the last slash starts an extension. "/a/b.d/Velkaro2" has none, so ".SAV" is
// appended; "/a/x.tar.gz" loses just ".gz" and becomes "/a/x.tar.SAV".
TEST_P(HistoryPath, ReplacesOrAppendsExtension) {
  EXPECT_EQ(HistoryFilePath(GetParam().executable), GetParam().history);
}

INSTANTIATE_TEST_SUITE_P(History, HistoryPath, testing::ValuesIn(kPathCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Reading a file's bytes.

struct LoadCase {
  // The bytes are views written with sv, because the rows with a NUL would otherwise end there and
  // no longer test what follows it.
  const char* name;
  std::string_view bytes;
  HistoryList items;
};

std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.name; }

// Longer than the 255 characters by which items are compared, to show that loading and saving do
// not cut at that length.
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

// CR LF is one line end, while a lone CR or LF is one each: "a\n\rb" therefore has an empty item
// between a and b. An end at the very end of the file starts no further item. A NUL ends the whole
// reading: "b\0c" still gives "b", but the line after it is gone.
TEST_P(LoadBytes, ItemsInFileOrder) {
  WriteBytes(path_, GetParam().bytes);
  EXPECT_EQ(LoadHistory(path_), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(History, LoadBytes, testing::ValuesIn(kLoadCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HistoryFiles, LongLineIsKeptWhole) {
  WriteBytes(path_, kLongLine + "\r\n1\r\n");
  // The parentheses keep the preprocessor from taking the comma inside the braces for one between
  // macro arguments.
  EXPECT_EQ(LoadHistory(path_), (HistoryList{kLongLine, "1"}));
}

// The limit of 36 belongs to adding, not to loading. An add takes away one item at most, so a list
// that is already longer keeps its length: 40 and the new one make 41, less e36 is 40 again, with
// e37 to e40 still there.
TEST_F(HistoryFiles, FortyLinesLoadWholeAndStayForty) {
  std::string bytes;
  for (const std::string& item : Numbered(40)) bytes += item + "\r\n";
  WriteBytes(path_, bytes);
  HistoryList items = LoadHistory(path_);
  ASSERT_EQ(items, Numbered(40));

  AddToHistory(items, "new");
  HistoryList expected = Numbered(40);
  expected.insert(expected.begin(), "new");
  expected.erase(expected.begin() + 36);  // e36, pushed to position 37
  EXPECT_EQ(items, expected);
}

// A missing file, a folder in its place and a missing parent folder all look the same to the
// caller: an empty list, with no error reported.
TEST_F(HistoryFiles, NoUsableFileGivesEmptyList) {
  EXPECT_EQ(LoadHistory(folder_ + "/missing.SAV"), HistoryList{});
  EXPECT_EQ(LoadHistory(folder_), HistoryList{});  // a folder
  EXPECT_EQ(LoadHistory(folder_ + "/missing/x.SAV"), HistoryList{});
}

// Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
// here. If LoadHistory waited, this test would hang instead of failing.
TEST_F(HistoryFiles, FifoGivesEmptyListWithoutWaiting) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(LoadHistory(path_), HistoryList{});
}

// Mode 000 stops the owner as well, but not root, so the check means something only for an
// ordinary user.
TEST_F(HistoryFiles, UnreadableFileGivesEmptyList) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
  WriteBytes(path_, "1+2\r\n");
  ASSERT_EQ(::chmod(path_.c_str(), 0), 0);
  EXPECT_EQ(LoadHistory(path_), HistoryList{});
}

// A 1 TiB file (sparse: only its first bytes are data) must neither be read whole nor be
// held in memory whole.
TEST_F(HistoryFiles, HugeFileLoadsItsBeginning) {
  WriteBytes(path_, "1+2\r\n");
  // Extends the file with a hole that reads as zeros. The shift is done in off_t because 1 << 40
  // does not fit an int of 32 bits. A file system that refuses the size skips the test.
  if (::truncate(path_.c_str(), off_t{1} << 40) != 0)
    GTEST_SKIP() << "no sparse file of 1 TiB here";
  // The first zero of the hole follows right after the line end and ends the reading as any NUL
  // does, so the hole adds no item.
  EXPECT_EQ(LoadHistory(path_), HistoryList{"1+2"});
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

// A duplicate leaves the list as it is, with the older spelling in its old place; anything else
// goes to the front. Case is ignored for ASCII letters only, so FC and DC stay different. Against
// an item of 300 x, a text of 255 X equals its first 255 characters and is a duplicate, while 254
// X is shorter than that and is added.
TEST_P(Add, ListAfterwards) {
  HistoryList items = GetParam().before;
  AddToHistory(items, GetParam().text);
  EXPECT_EQ(items, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(History, Add, testing::ValuesIn(kAddCases),
                         [](const auto& p) { return std::string(p.param.name); });

// At 35 items nothing goes; from 36 on, the one item pushed to position 37 goes.
struct LimitCase {
  // The counts lie on both sides of the limit. Items come from Numbered, so the removed number
  // names the item and its position before the add.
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

// After the insert, index 36 is position 37. From 36 items that is e36, the last one; from 40 it
// is e36 as well, with e37 to e40 behind it left alone.
TEST_P(AddAtLimit, RemovesOnlyPosition37) {
  HistoryList items = Numbered(GetParam().before);
  AddToHistory(items, "new");
  HistoryList expected = Numbered(GetParam().before);
  expected.insert(expected.begin(), "new");
  // From 35 items the list has 36 after the insert, so index 36 would lie past its end.
  if (GetParam().removed != 0) {
    // Checks the expectation itself: the item about to be erased must be the one that the row
    // names.
    ASSERT_EQ(expected[36], "e" + std::to_string(GetParam().removed));
    expected.erase(expected.begin() + 36);
  }
  EXPECT_EQ(items, expected);
}

INSTANTIATE_TEST_SUITE_P(History, AddAtLimit, testing::ValuesIn(kLimitCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Grows the list from empty by adding alone. The 37th add pushes e1 to position 37 and out, which
// leaves e37 at the front and e2 at the back.
TEST(History, ThirtySevenEntriesKeepTheLatest36) {
  HistoryList items;
  for (const std::string& text : Numbered(37)) AddToHistory(items, text);
  ASSERT_EQ(items.size(), 36u);
  EXPECT_EQ(items.front(), "e37");
  EXPECT_EQ(items.back(), "e2");
}

// Saving.

TEST_F(HistoryFiles, SaveWritesCrLfAndLoadsBack) {
  // Items that a careless writer or reader would change: an empty one in the middle, a byte above
  // 7F, blanks at both ends and a line of 300 characters.
  const HistoryList items = {"1+2", "", "f\xFCr", " 1+2 ;sum ", kLongLine};
  EXPECT_EQ(SaveHistory(items, path_), SaveResult::kSaved);
  // Every item is followed by CR LF, the last one too. An empty item is thus a line end of its own
  // and comes back on loading.
  EXPECT_EQ(ReadBytes(path_), "1+2\r\n\r\nf\xFCr\r\n 1+2 ;sum \r\n" + kLongLine + "\r\n");
  EXPECT_EQ(LoadHistory(path_), items);
  // Only the target's name is left, so the temporary file of the save is gone.
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// The new content is shorter than the old, so writing over the old file without cutting it would
// leave a tail of old lines.
TEST_F(HistoryFiles, SaveReplacesEarlierFile) {
  WriteBytes(path_, "old1\nold2\nold3\n");
  EXPECT_EQ(SaveHistory({"new"}, path_), SaveResult::kSaved);
  EXPECT_EQ(ReadBytes(path_), "new\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// An empty list is not written as an empty file: an existing history keeps its bytes, and a
// missing one is not created.
TEST_F(HistoryFiles, EmptyListLeavesFileUntouched) {
  WriteBytes(path_, "old\n");
  EXPECT_EQ(SaveHistory({}, path_), SaveResult::kNothingToSave);
  EXPECT_EQ(ReadBytes(path_), "old\n");

  const std::string missing = folder_ + "/Other.SAV";
  EXPECT_EQ(SaveHistory({}, missing), SaveResult::kNothingToSave);
  EXPECT_FALSE(fs::exists(missing));
}

// The save does not make missing folders. It reports kCannotCreate, and not kWriteFailed, because
// no file could be opened for writing at all.
TEST_F(HistoryFiles, MissingFolderCannotCreate) {
  const std::string path = folder_ + "/missing/Velkaro2.SAV";
  EXPECT_EQ(SaveHistory({"1+2"}, path), SaveResult::kCannotCreate);
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

// The earlier file is still writable by itself; only new names are refused in the folder.
// kCannotCreate therefore shows that the save needs a second file beside the target and does not
// fall back on writing over the old one.
TEST_F(HistoryFiles, ReadOnlyFolderCannotCreateAndKeepsEarlierFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  WriteBytes(path_, "old\r\n");
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  EXPECT_EQ(SaveHistory({"new"}, path_), SaveResult::kCannotCreate);
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// The temporary file is written, but renaming it onto a folder fails.
TEST_F(HistoryFiles, FolderAtTargetFailsAndStays) {
  ASSERT_TRUE(fs::create_directory(path_));
  WriteBytes(path_ + "/inside", "kept");
  // The failed rename is reported like a failed write. The last check below shows that the
  // temporary file, complete by then, was removed all the same.
  EXPECT_EQ(SaveHistory({"1+2"}, path_), SaveResult::kWriteFailed);
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(ReadBytes(path_ + "/inside"), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// A file-size limit makes the write itself fail part-way, as a full disk would.
TEST_F(HistoryFiles, WriteFailureKeepsEarlierFile) {
  WriteBytes(path_, "old\r\n");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Only the soft limit is lowered; a process without privileges may raise that again up to the
  // hard one, but could not restore a lowered hard limit.
  rlimit small = saved;
  small.rlim_cur = 8;
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that
  // SaveHistory can report.
  const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is only kept here and checked after the limit and the handler are back: both hold
  // for the whole process, and an assertion that returned early would leave them set for later
  // tests.
  const SaveResult result = SaveHistory({"1+2", "3*4", "5-6", "7/8"}, path_);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(result, SaveResult::kWriteFailed);
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velkaro2.SAV"});
}

// The saved file keeps the earlier file's mode; a new one gets 0644 less the umask.
struct ModeCase {
  const char* name;
  // An int and not a mode_t, which is unsigned on Linux and could not be told apart by a test for
  // negative values.
  int earlierMode;  // -1: no earlier file
  mode_t mask;
  int savedMode;
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c) { return os << c.name; }

// clang-format off
const ModeCase kModeCases[] = {
  {"KeepsPrivate",     0600, 022, 0600},
  {"KeepsGroupRead",   0640, 077, 0640},
  {"NewUnderUmask022",   -1, 022, 0644},
  {"NewUnderUmask077",   -1, 077, 0600},
};
// clang-format on

class SaveMode : public HistoryFiles, public testing::WithParamInterface<ModeCase> {};

// The row with 0640 under umask 077 is the telling one: a file merely created under that mask
// would end as 0600, so the earlier mode has to be set on purpose. A new file follows the mask:
// 0644 less 077 is 0600.
TEST_P(SaveMode, ModeOfSavedFile) {
  const ModeCase& c = GetParam();
  if (c.earlierMode >= 0) {
    WriteBytes(path_, "old\r\n");
    // WriteBytes creates the file under the umask of the test run, so the mode the row asks for is
    // set explicitly.
    ASSERT_EQ(::chmod(path_.c_str(), static_cast<mode_t>(c.earlierMode)), 0);
  }
  // The umask belongs to the process. It is put back before the first assertion, which could leave
  // the test early.
  const mode_t previousUmask = ::umask(c.mask);
  const SaveResult result = SaveHistory({"1+2"}, path_);
  ::umask(previousUmask);
  ASSERT_EQ(result, SaveResult::kSaved);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  // st_mode also holds the file type; 07777 keeps just the permission bits with set-user-ID,
  // set-group-ID and sticky.
  EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(c.savedMode));
}

INSTANTIATE_TEST_SUITE_P(History, SaveMode, testing::ValuesIn(kModeCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct MessageCase {
  const char* name;
  SaveResult result;
  const char* message;
};

std::ostream& operator<<(std::ostream& os, const MessageCase& c) { return os << c.name; }

// clang-format off
const MessageCase kMessageCases[] = {
  {"Saved",          SaveResult::kSaved,         ""},
  {"NothingToSave",  SaveResult::kNothingToSave, ""},
  {"CannotCreate",   SaveResult::kCannotCreate,  "Datei /a/b/Velkaro2.SAV kann nicht erstellt werden."},
  {"WriteFailed",    SaveResult::kWriteFailed,   "Stream-Write-Fehler."},
};
// clang-format on

class SaveMessage : public testing::TestWithParam<MessageCase> {};

// An empty message means there is nothing to tell the user, which holds for kNothingToSave as well
// as for kSaved. Only the text of kCannotCreate contains the path.
TEST_P(SaveMessage, Text) {
  EXPECT_EQ(SaveErrorMessage(GetParam().result, "/a/b/Velkaro2.SAV"), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(History, SaveMessage, testing::ValuesIn(kMessageCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

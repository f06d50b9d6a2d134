// The prompt's line history file: the line editor's escapes both ways, what a file found at the
// start gives, lines appended by two prompts at once, and the cut to the last lines.
#include "cli/prompt_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct DecodeCase {
  const char* Name;
  std::string Encoded;
  std::string Line;
};

std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.Name; }

// clang-format off
const DecodeCase kDecodeCases[] = {
  {"Plain",          "SIN(30)*2",         "SIN(30)*2"},
  {"OctalBlank",     "1\\040+\\0402",     "1 + 2"},
  {"ShortOctal",     "a\\0b",             std::string("a\0b", 3)},
  {"Backslash",      "a\\\\b",            "a\\b"},
  {"MetaLetter",     "\\M-p",             "\xF0"},
  {"MetaControl",    "\\M^A",             "\x81"},
  {"Control",        "\\^A\\^?",          "\x01\x7F"},
  {"CLetters",       "\\t\\n\\s",         "\t\n "},
  {"OtherEscaped",   "\\;x",              ";x"},
  {"TrailingSlash",  "1\\",               "1\\"},
};
// clang-format on

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, LineEditorsEscapes) { EXPECT_EQ(DecodeHistoryLine(GetParam().Encoded), GetParam().Line); }

INSTANTIATE_TEST_SUITE_P(PromptHistory, Decode, testing::ValuesIn(kDecodeCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(PromptHistoryLine, EveryByteGoesThereAndBack) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string encoded = EncodeHistoryLine(all);
  EXPECT_EQ(encoded.find_first_of(std::string(" \t\r\n\0", 5)), std::string::npos);
  EXPECT_EQ(DecodeHistoryLine(encoded), all);
  EXPECT_EQ(EncodeHistoryLine("1 + 2;a\\b"), "1\\040+\\0402;a\\\\b");
}

class PromptHistoryFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "velkaro-prompt-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Base = pattern;
    Folder = Base + "/velkaro2";
    File = Folder + "/" + PromptHistory::kFileName;
  }
  void TearDown() override { fs::remove_all(Base); }

  void Write(const std::string& bytes) {
    fs::create_directories(Folder);
    std::ofstream(File, std::ios::binary) << bytes;
  }
  std::string Read() const {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string Base, Folder, File;
};

struct LoadCase {
  const char* Name;
  std::string Bytes;                // written as the file; "<none>" for no file
  std::vector<std::string> Lines;   // what loading gives
  const char* Warning;              // the end of the warning, "" for none
  bool Kept;                        // lines are written this run
};

std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.Name; }

// clang-format off
const LoadCase kLoadCases[] = {
  {"NoFile",        "<none>",                                {},             "",                        true},
  {"Empty",         "",                                      {},             "",                        true},
  {"HeaderOnly",    "_HiStOrY_V2_\n",                        {},             "",                        true},
  {"Lines",         "_HiStOrY_V2_\n1+1\n2\\0403\n",          {"1+1", "2 3"}, "",                        true},
  {"LastLineCut",   "_HiStOrY_V2_\n1+1\n2+",                 {"1+1"},        "",                        true},
  {"NotAHistory",   "1+1\n2+2\n",                            {},             ": not a line history",    false},
};
// clang-format on

class Load : public PromptHistoryFile, public testing::WithParamInterface<LoadCase> {};

TEST_P(Load, LinesAndWarning) {
  if (GetParam().Bytes != "<none>") Write(GetParam().Bytes);
  PromptHistory history(Folder);
  std::string warning;
  EXPECT_EQ(history.Load(warning), GetParam().Lines);
  EXPECT_TRUE(warning.ends_with(GetParam().Warning)) << warning;
  EXPECT_EQ(warning.empty(), std::string(GetParam().Warning).empty()) << warning;
  EXPECT_EQ(history.Kept(), GetParam().Kept);
  if (!GetParam().Kept) {
    EXPECT_FALSE(history.Append("3*3", warning));
    EXPECT_EQ(Read(), GetParam().Bytes);  // never replaced
  }
}

INSTANTIATE_TEST_SUITE_P(PromptHistory, Load, testing::ValuesIn(kLoadCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(PromptHistoryFile, OnlyTheLast500LinesAreLoaded) {
  std::string bytes = "_HiStOrY_V2_\n";
  for (int i = 0; i < 520; ++i) bytes += std::to_string(i) + "\n";
  Write(bytes);
  PromptHistory history(Folder);
  std::string warning;
  const std::vector<std::string> lines = history.Load(warning);
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(lines.front(), "20");
  EXPECT_EQ(lines.back(), "519");
}

// The first line makes the folder (private) and the file (private) with its header; a line cut
// short before (no line end) is ended first, so that the new line stays whole.
TEST_F(PromptHistoryFile, AppendMakesFolderAndFile) {
  PromptHistory history(Folder);
  std::string warning;
  history.Load(warning);
  ASSERT_TRUE(history.Append("1 + 1", warning)) << warning;
  EXPECT_EQ(Read(), "_HiStOrY_V2_\n1\\040+\\0401\n");
  struct stat info {};
  ASSERT_EQ(::stat(Folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(File.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  Write("_HiStOrY_V2_\n1+1\n2+");
  ASSERT_TRUE(history.Append("3", warning)) << warning;
  EXPECT_EQ(Read(), "_HiStOrY_V2_\n1+1\n2+\n3\n");
}

// Two prompts open at once both keep their lines, and the cut at the end keeps the newest 500
// of all of them, in the order they were entered, with the file's mode.
TEST_F(PromptHistoryFile, TwoPromptsAppendAndTheCutKeepsTheNewest) {
  std::string bytes = "_HiStOrY_V2_\n";
  for (int i = 0; i < 499; ++i) bytes += "old" + std::to_string(i) + "\n";
  Write(bytes);
  ASSERT_EQ(::chmod(File.c_str(), 0640), 0);
  PromptHistory first(Folder), second(Folder);
  std::string warning;
  first.Load(warning);
  second.Load(warning);
  ASSERT_TRUE(first.Append("a1", warning));
  ASSERT_TRUE(second.Append("b1", warning));
  ASSERT_TRUE(first.Append("a2", warning));
  ASSERT_TRUE(first.Finish(warning)) << warning;
  ASSERT_TRUE(second.Finish(warning)) << warning;

  std::string expected = "_HiStOrY_V2_\n";
  for (int i = 2; i < 499; ++i) expected += "old" + std::to_string(i) + "\n";
  expected += "a1\nb1\na2\n";
  EXPECT_EQ(Read(), expected);
  struct stat info {};
  ASSERT_EQ(::stat(File.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{PromptHistory::kFileName});
}

TEST_F(PromptHistoryFile, OthersMayWriteIntoTheFolder) {
  fs::create_directories(Folder);
  ASSERT_EQ(::chmod(Folder.c_str(), 0777), 0);
  PromptHistory history(Folder);
  std::string warning;
  history.Load(warning);
  EXPECT_EQ(warning, "the prompt history is not kept: the folder " + Folder +
                         " belongs to another user or others may write into it");
  EXPECT_FALSE(history.Kept());
  EXPECT_FALSE(history.Append("1+1", warning));
  EXPECT_FALSE(fs::exists(File));
}

// A folder that others may write into from some moment of the run on: the line entered then is
// not appended, the warning comes once, and no later line is appended either, even if the
// folder is private again (the run has stopped keeping its history).
TEST_F(PromptHistoryFile, FolderOpenedDuringTheRunStopsTheAppends) {
  PromptHistory history(Folder);
  std::string warning;
  history.Load(warning);
  ASSERT_TRUE(history.Append("1+1", warning)) << warning;
  ASSERT_EQ(::chmod(Folder.c_str(), 0777), 0);
  EXPECT_FALSE(history.Append("2+2", warning));
  EXPECT_EQ(warning, "the prompt history is not kept: the folder " + Folder +
                         " belongs to another user or others may write into it");
  EXPECT_FALSE(history.Kept());
  ASSERT_EQ(::chmod(Folder.c_str(), 0700), 0);
  warning.clear();
  EXPECT_FALSE(history.Append("3+3", warning));
  EXPECT_EQ(warning, "") << "said once";
  EXPECT_EQ(Read(), "_HiStOrY_V2_\n1+1\n");
}

// No state folder at all (no HOME and no home in the password database): said at the start.
TEST_F(PromptHistoryFile, NoFolderIsSaidAtTheStart) {
  PromptHistory history("");
  std::string warning;
  EXPECT_TRUE(history.Load(warning).empty());
  EXPECT_EQ(warning, "the prompt history is not kept: no state folder (neither XDG_STATE_HOME, "
                     "HOME nor the password database names one)");
  EXPECT_FALSE(history.Kept());
  warning.clear();
  EXPECT_FALSE(history.Append("1+1", warning));
  EXPECT_EQ(warning, "");
}

// Root's folder behind another user's link, or inside another user's folder: nothing is read,
// made or written there. Only root can hand a link or a folder to another user.
struct ForeignWayCase {
  const char* Name;
  bool LinkToIt;  // the state folder is the other user's link to a folder, else in their folder
  const char* Warning;
};

std::ostream& operator<<(std::ostream& os, const ForeignWayCase& c) { return os << c.Name; }

const ForeignWayCase kForeignWayCases[] = {
    {"LinkedFolder", true, " is a link of another user's"},
    {"InsideTheirFolder", false, " belongs to another user or others may write into it"},
};

class ForeignWay : public PromptHistoryFile, public testing::WithParamInterface<ForeignWayCase> {};

TEST_P(ForeignWay, NothingIsKept) {
  ASSERT_EQ(::geteuid(), 0u) << "only root can give a link or a folder to another user";
  const std::string theirs = Base + "/theirs";
  fs::create_directories(theirs);
  std::ofstream(theirs + "/" + PromptHistory::kFileName) << "_HiStOrY_V2_\ntheirs\n";
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  std::string folder = Folder, refused = Folder;
  if (GetParam().LinkToIt) {
    fs::create_symlink(theirs, Folder);
    ASSERT_EQ(::lchown(Folder.c_str(), 65534, 65534), 0);
  } else {
    folder = refused = theirs;
  }
  PromptHistory history(folder);
  std::string warning;
  EXPECT_TRUE(history.Load(warning).empty());
  EXPECT_EQ(warning, "the prompt history is not kept: the folder " + refused + GetParam().Warning);
  EXPECT_FALSE(history.Append("1+1", warning));
  EXPECT_TRUE(history.Finish(warning));
  std::ifstream in(theirs + "/" + PromptHistory::kFileName);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "_HiStOrY_V2_\ntheirs\n");
}

INSTANTIATE_TEST_SUITE_P(PromptHistory, ForeignWay, testing::ValuesIn(kForeignWayCases),
                         [](const auto& p) { return std::string(p.param.Name); });

}  // namespace

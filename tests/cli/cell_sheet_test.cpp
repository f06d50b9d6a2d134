// The CSV table lent to the engine: cell names, each field at its cell, the encoding, the
// clipping to the table, the rounding mark, and the file's bounds and memory.
#include "cli/cell_sheet.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "tests/cli/cell_sheet_support.h"
#include "tests/support/case_name.h"
#include "engine/number/number_reader.h"
#include "testkit/host_long_double.h"

// Every allocation of this program passes here: counted, and those from a size on refused
// while a test asks, as where a limit leaves room for small blocks only.
namespace {
// Constant-initialized like the threshold below, so both are ready for allocations made by static
// initializers before main. It counts the whole program, so a test compares two readings and must
// allocate nothing of its own between them.
std::atomic<long> gAllocations{0};
// The bound itself is refused: with 4096, a block of 4095 bytes is still given and one of 4096 is
// not.
std::atomic<std::size_t> gRefuseFrom{0};  // 0: refuse none

// Out of line, so that the compiler pairs the replaced operators with nothing but each other.
[[gnu::noinline]] void* TakeBlock(std::size_t size) {
  // Throws what a real shortage throws, so the code under test takes the same path. A refused
  // request is not counted.
  if (gRefuseFrom != 0 && size >= gRefuseFrom) throw std::bad_alloc();
  ++gAllocations;
  // malloc(0) may return null, but operator new has to return a usable pointer even for size 0, so
  // one byte is asked for.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// Must stay the counterpart of the malloc in TakeBlock. A null pointer is fine, as free ignores
// it.
[[gnu::noinline]] void GiveBlock(void* block) noexcept { std::free(block); }
}  // namespace

// The single, array and sized forms are replaced together, so a block that came from malloc is not
// handed to another allocator's delete.
void* operator new(std::size_t size) { return TakeBlock(size); }
void* operator new[](std::size_t size) { return TakeBlock(size); }
void operator delete(void* block) noexcept { GiveBlock(block); }
void operator delete[](void* block) noexcept { GiveBlock(block); }
// The compiler may pick the sized forms where it knows the size; free does not need it, so it is
// dropped.
void operator delete(void* block, std::size_t) noexcept { GiveBlock(block); }
void operator delete[](void* block, std::size_t) noexcept { GiveBlock(block); }

namespace {

using enum NumberProblem;

// A cell name and the place it must give. The letter may be small ("b3" is column 'B') and the row
// may have a leading zero ("A01" is row 1), but rows 0 and 100 lie outside the table and give no
// name.
struct NameCase {
  const char* Name;
  const char* Text;
  char Column;  // 0: not a cell name
  int Row;
};

// clang-format off
constexpr NameCase kNameCases[] = {
  {"First",       "A1",   'A', 1},
  {"Last",        "Z99",  'Z', 99},
  {"LowerCase",   "b3",   'B', 3},
  {"RowZero",     "A0",   0,   0},
  {"Row100",      "A100", 0,   0},
  {"NoRow",       "A",    0,   0},
  {"NoLetter",    "13",   0,   0},
  {"AtSign",      "@3",   0,   0},
  {"Blank",       "A 1",  0,   0},
  {"LeadingZero", "A01",  'A', 1},
};
// clang-format on

class CellNames : public testing::TestWithParam<NameCase> {};

// The refusal is tested first, since Row means nothing in those rows of the table; the ASSERT
// guards the dereferences after it.
TEST_P(CellNames, AreALetterAndARowOfTheTable) {
  const NameCase& c = GetParam();
  const auto name = ParseCellName(c.Text);
  if (c.Column == 0) {
    EXPECT_FALSE(name.has_value());
  } else {
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->Column, c.Column);
    EXPECT_EQ(name->Row, c.Row);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CellNames, testing::ValuesIn(kNameCases), CaseName<NameCase>);

// A file's bytes and the four cells at its top left. Plain pairs such as "1,2\n3,4\n" ask for the
// comma, because a file of that shape is refused as ambiguous when left to decide; the third field
// "x" in CommaDecided settles it.
struct SheetCase {
  const char* Name;
  const char* Bytes;
  char Asked;      // the separator asked for; 0: the file's own
  char Separator;  // the one read with; 0: one field a line
  // Written as Cell prints them: a number to six significant digits, "text" for a field that is no
  // number, "missing" for an empty field or one the file does not have.
  const char* A1;
  const char* B1;
  const char* A2;
  const char* B2;
};

// clang-format off
constexpr SheetCase kSheetCases[] = {
  {"Comma",            "1,2\n3,4\n",                 ',', ',',  "1",    "2",       "3",       "4"},
  {"CrLf",             "1,2\r\n3,4\r\n",             ',', ',',  "1",    "2",       "3",       "4"},
  {"LoneCr",           "1,2\r3,4",                   ',', ',',  "1",    "2",       "3",       "4"},
  {"CommaDecided",     "1,2,x\r\n3,4,y\r\n",         0,   ',',  "1",    "2",       "3",       "4"},
  {"Semicolon",        "1,5;2,25\n3;4,75\n",         0,   ';',  "1.5",  "2.25",    "3",       "4.75"},
  {"SemicolonOneLine", "1,5;2,5",                    0,   ';',  "1.5",  "2.5",     "missing", "missing"},
  {"Tab",              "1.5\t2\nx\t4\n",             0,   '\t', "1.5",  "2",       "text",    "4"},
  {"QuotedSeparator",  "\"1,234.5\",2\n\"a,b\",4\n", 0,   ',',  "1234.5", "2",     "text",    "4"},
  {"QuotedQuote",      "\"say \"\"hi\"\"\",2\n",     0,   ',',  "text", "2",       "missing", "missing"},
  {"QuotedLineEnd",    "\"two\nlines\",2\n3,4\n",    0,   ',',  "text", "2",       "3",       "4"},
  {"QuotedCrLf",       "\"two\r\nlines\",2\r\n3,4\r\n", 0, ',', "text", "2",      "3",       "4"},
  {"ByteOrderMark",    "\xEF\xBB\xBF" "7,8\n",       ',', ',',  "7",    "8",       "missing", "missing"},
  {"EmptyFields",      ",2\n3,\n",                   0,   ',',  "missing", "2",    "3",       "missing"},
  {"BlankField",       "  ,2\n",                     0,   ',',  "missing", "2",    "missing", "missing"},
  {"EmptyLine",        "1,2\n\n5,6\n",               ',', ',',  "1",    "2",       "missing", "missing"},
  {"NoSeparator",      "9\n10\n",                    0,   0,    "9",    "missing", "10",      "missing"},
  {"AskedSemicolon",   "1,5\n2,5\n",                 ';', ';',  "1.5",  "missing", "2.5",     "missing"},
  {"AskedTab",         "1;2\t3\n",                   '\t', '\t', "text", "3",       "missing", "missing"},
};
// clang-format on

class CellSheets : public testing::TestWithParam<SheetCase> {};

// The decimal separator is a point throughout, yet "1,5" between semicolons is 1.5: one digit
// after the comma is no group of three, so the comma is taken as a decimal mark.
TEST_P(CellSheets, LendEachFieldAtItsPlace) {
  const SheetCase& c = GetParam();
  const CellSheet sheet = Parse(c.Bytes, ".", ",", c.Asked);
  EXPECT_EQ(sheet.Separator, c.Separator);
  EXPECT_EQ(Cell(sheet, 'A', 1), c.A1);
  EXPECT_EQ(Cell(sheet, 'B', 1), c.B1);
  EXPECT_EQ(Cell(sheet, 'A', 2), c.A2);
  EXPECT_EQ(Cell(sheet, 'B', 2), c.B2);
  EXPECT_FALSE(sheet.Clipped);
}

// Fed a byte at a time, a file gives the very table it gives whole.
TEST_P(CellSheets, AreTheSameReadInPieces) {
  const SheetCase& c = GetParam();
  const CellSheet whole = Parse(c.Bytes, ".", ",", c.Asked);
  CellSheetReader reader(".", ",", c.Asked);
  // Single bytes put a boundary inside each CRLF, doubled quote and byte-order mark, so the reader
  // has to carry its state from one Feed to the next. The view covers a loop variable that is gone
  // after the call, so the reader may not keep it.
  for (const char byte : std::string_view(c.Bytes)) reader.Feed(std::string_view(&byte, 1));
  const auto result = reader.Finish();
  const CellSheet* pieces = std::get_if<CellSheet>(&result);
  ASSERT_NE(pieces, nullptr) << ErrorOf(result);
  EXPECT_EQ(pieces->Separator, whole.Separator);
  // One column and one row more than the expected cells of a case, so a field that lands beyond
  // them shows up too.
  for (const char column : {'A', 'B', 'C'})
    for (int row = 1; row <= 3; ++row)
      EXPECT_EQ(Cell(*pieces, column, row), Cell(whole, column, row)) << column << row;
}

INSTANTIATE_TEST_SUITE_P(Cases, CellSheets, testing::ValuesIn(kSheetCases), CaseName<SheetCase>);

// Text that is no number keeps a piece of itself and the reason, for the message that names it.
TEST(CellSheet, KeepsWhyAFieldIsNoNumber) {
  // Built by appending: GCC 12 warns falsely of overlapping copies in "x" + std::string at -O3.
  const std::string longText = std::string("x").append(100, '\xC3');
  // One field for each reason, then one of 82 bytes (50 digits, a two-byte character, 30 letters),
  // well over the 40 characters that are kept.
  const CellSheet sheet =
      Parse("label;1e5000;1.234,5\n" + std::string(50, '1') + "\u00E9" + std::string(30, 'x') + ";2\n",
            ".", ",");
  const CellText* label = sheet.TextOf('A', 1);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Problem, kText);
  EXPECT_EQ(label->Text, "label");
  EXPECT_FALSE(label->Cut);
  ASSERT_NE(sheet.TextOf('B', 1), nullptr);
  EXPECT_EQ(sheet.TextOf('B', 1)->Problem, kRange);
  ASSERT_NE(sheet.TextOf('C', 1), nullptr);
  EXPECT_EQ(sheet.TextOf('C', 1)->Problem, kMarks);
  const CellText* cut = sheet.TextOf('A', 2);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->Text, std::string(40, '1'));  // cut before a character, never inside one
  EXPECT_TRUE(cut->Cut);
  EXPECT_EQ(sheet.TextOf('B', 2), nullptr);  // a number
  EXPECT_EQ(sheet.TextOf('C', 2), nullptr);  // missing
  // Row 100 is outside the grid, so TextOf has to check the bounds before it looks the cell up.
  EXPECT_EQ(sheet.TextOf('A', 100), nullptr);
}

// The first field is 3001 bytes but one character once trimmed, so the limit cannot be applied to
// the raw bytes. The second has 2000 digits and nothing to trim, and is too long.
TEST(CellSheet, APaddedFieldBeyondTheLimitIsStillANumber) {
  const CellSheet sheet =
      Parse(std::string("7").append(3000, ' ').append(";").append(2000, '8').append("\n"));
  EXPECT_EQ(Cell(sheet, 'A', 1), "7");
  ASSERT_NE(sheet.TextOf('B', 1), nullptr);
  EXPECT_EQ(sheet.TextOf('B', 1)->Problem, kTooLong);
  EXPECT_TRUE(sheet.TextOf('B', 1)->Cut);
}

// A "Unicode text" export is UTF-16: refused with the reason, never read as empty cells.
TEST(CellSheet, NamesAnEncodingThatIsNotUtf8) {
  // The lengths are given because the bytes hold NULs, at which a plain C string would end.
  // Literals are split before a digit, as in "\0" "2", because "\02" would be a single octal
  // escape. The UTF-32 mark begins with the UTF-16 one, so two bytes alone do not settle which it
  // is.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\xFF\xFE" "1\0,\0" "2\0\n\0", 10),
       "it is UTF-16 text (its byte-order mark says so), not UTF-8; save it as UTF-8"},
      {std::string("\xFE\xFF\0" "1\0,\0" "2\0\n", 10),
       "it is UTF-16 text (its byte-order mark says so), not UTF-8; save it as UTF-8"},
      {std::string("\xFF\xFE\0\0" "1\0\0\0", 8),
       "it is UTF-32 text (its byte-order mark says so), not UTF-8; save it as UTF-8"},
      {std::string("\xFF\xFE", 2),
       "it is UTF-16 text (its byte-order mark says so), not UTF-8; save it as UTF-8"},
      {std::string("1,2\n3\0,\0" "4", 9),
       "a NUL byte on line 2: not UTF-8 text (UTF-16 without a byte-order mark?); save it as UTF-8"},
      // Malformed before the NUL byte (the fuzzer's find: the reason came from the pieces).
      {std::string("\n\"\"3\0\0\"", 7),
       "a NUL byte on line 2: not UTF-8 text (UTF-16 without a byte-order mark?); save it as UTF-8"},
  };
  for (const auto& [bytes, message] : cases) {
    EXPECT_EQ(ErrorOf(ParseCellSheet(bytes, ".", ",")), message);
    CellSheetReader reader(".", ",");
    // In pieces, a file of just FF FE leaves the reader waiting for a possible UTF-32 mark until
    // Finish, and the message must still be the same.
    for (const char byte : bytes) reader.Feed(std::string_view(&byte, 1));
    EXPECT_EQ(ErrorOf(reader.Finish()), message) << "in pieces";
  }
}

// Reading keeps the lent cells and nothing more: after the start it allocates nothing, however
// much the file holds.
TEST(CellSheet, ReadingAllocatesNothingAfterTheStart) {
  std::string block;
  // With 300 rows a single block already runs past row 99. Each row also has more commas than
  // semicolons, so counting characters alone would choose the wrong separator.
  for (int row = 1; row <= 300; ++row)
    block += "\"a,b\";1,5;x" + std::to_string(row) + ";;" + std::string(40, ',') + "\r\n";
  CellSheetReader reader(",", ".");
  // The first block is fed before the count starts, so whatever the reader sets up or keeps from
  // the lent rows is already allocated.
  reader.Feed(block);
  const long before = gAllocations;
  // Another 60000 rows, with no assertion inside the loop, since one could allocate and be
  // counted.
  for (int round = 0; round < 200; ++round) reader.Feed(block);
  EXPECT_EQ(gAllocations - before, 0);
  const auto result = reader.Finish();
  const CellSheet* sheet = std::get_if<CellSheet>(&result);
  ASSERT_NE(sheet, nullptr) << ErrorOf(result);
  EXPECT_EQ(sheet->Separator, ';');
  EXPECT_EQ(Cell(*sheet, 'B', 99), "1.5");
  EXPECT_TRUE(sheet->Clipped);
}

// Each number tells its own place, row * 100 + column, so a shifted cell is seen at once: Z99
// holds 99 * 100 + 26 = 9926. The last check shows that the cells beyond the table leave no
// records.
TEST(CellSheet, KeepsTwentySixColumnsAndNinetyNineRowsOfALargerTable) {
  std::string bytes;
  for (int row = 1; row <= 120; ++row) {
    for (int column = 1; column <= 30; ++column) {
      if (column > 1) bytes += ',';
      bytes += std::to_string(row * 100 + column);
    }
    bytes += '\n';
  }
  const CellSheet sheet = Parse(bytes);
  EXPECT_TRUE(sheet.Clipped);
  EXPECT_EQ(Cell(sheet, 'A', 1), "101");
  EXPECT_EQ(Cell(sheet, 'Z', 99), "9926");
  EXPECT_EQ(sheet.Records.size(), std::size_t{26 * 99});
}

// Each row has 31 fields, five of them beyond column Z, and two more lines follow row 99, but all
// of that is empty. Clipped is about lost content, not about the file's shape.
TEST(CellSheet, AnEmptyColumnOrRowBeyondTheTableIsNoClipping) {
  std::string bytes;
  for (int row = 1; row <= 99; ++row) bytes += "1" + std::string(30, ',') + "\n";
  bytes += ",,,\n\n";
  EXPECT_FALSE(Parse(bytes).Clipped);
}

TEST(CellSheet, ThousandsSeparatorsFollowTheLocale) {
  const CellSheet german = Parse("1.234,5;2\n", ",", ".");
  EXPECT_EQ(Cell(german, 'A', 1), "1234.5");
  // The quotes keep the comma inside the field; what is left, "1,234", is then a grouped number.
  const CellSheet english = Parse("\"1,234\",2\n", ".", ",");
  EXPECT_EQ(Cell(english, 'A', 1), "1234");
}

TEST(CellSheet, RoundingToCentsMarksTheCurrentCellEvenWhereItHasNoRecord) {
  CellSheet sheet = Parse("1.005,2\n", ".", ",", ',');
  sheet.RoundRangesToCents({'A', 1});
  // The mark is looked for in the low two bits alone; the other flags are left out of the check.
  EXPECT_EQ(sheet.Grid[CellSlot('A', 1)]->Flags & 3, 1);
  // The file has one line, so C5 has no record and its grid entry is null. The call has to add one
  // to carry the mark, of Kind 0, so that the cell still does not count as a number.
  sheet.RoundRangesToCents({'C', 5});
  ASSERT_NE(sheet.Grid[CellSlot('C', 5)], nullptr);
  EXPECT_EQ(sheet.Grid[CellSlot('C', 5)]->Kind, 0);
  EXPECT_EQ(sheet.Grid[CellSlot('C', 5)]->Flags & 3, 1);
  EXPECT_EQ(Cell(sheet, 'A', 1), "1.005");  // the earlier record did not move
}

// Gives each test a fresh folder and removes it afterwards, even when an assertion has ended the
// test early.
class CellFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's in place, so it needs a string it can change.
    std::string pattern = testing::TempDir() + "velkaro-cells-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    TestFolder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(TestFolder); }
  std::string Write(const std::string& name, std::size_t size, char byte = '1') {
    const std::string path = TestFolder + "/" + name;
    // The stream is a temporary, so the file is flushed and closed before its path is returned.
    std::ofstream(path, std::ios::binary) << std::string(size, byte);
    return path;
  }
  std::string TestFolder;
};

TEST_F(CellFiles, AreReadUpToTheBoundAndRefusedBeyondIt) {
  // Exactly the limit is accepted. The file is one unbroken run of ones, so reading succeeds while
  // the field itself is refused as too long; one byte more refuses the whole file.
  const auto result = ReadCellFile(Write("at.csv", kCellFileLimit), ".", ",", 0);
  const CellSheet* at = std::get_if<CellSheet>(&result);
  ASSERT_NE(at, nullptr) << ErrorOf(result);
  ASSERT_NE(at->TextOf('A', 1), nullptr);
  EXPECT_EQ(at->TextOf('A', 1)->Problem, NumberProblem::kTooLong);

  const std::string over = Write("over.csv", kCellFileLimit + 1);
  EXPECT_EQ(ErrorOf(ReadCellFile(over, ".", ",", 0)),
            "cannot read the cells file " + over + ": larger than 16 MiB");
}

TEST_F(CellFiles, NameTheReasonTheyCannotBeRead) {
  // The end of the message is the system's own error text, so it tells a missing file from a
  // folder.
  EXPECT_EQ(ErrorOf(ReadCellFile(TestFolder + "/none.csv", ".", ",", 0)),
            "cannot read the cells file " + TestFolder + "/none.csv: No such file or directory");
  EXPECT_EQ(ErrorOf(ReadCellFile(TestFolder, ".", ",", 0)),
            "cannot read the cells file " + TestFolder + ": Is a directory");
  const std::string ambiguous = TestFolder + "/ambiguous.csv";
  std::ofstream(ambiguous, std::ios::binary) << "3,20\n4,15\n";
  const std::string error = ErrorOf(ReadCellFile(ambiguous, ",", ".", 0));
  // Compares the beginning alone, because the rest of the message goes on to quote the file's
  // line.
  EXPECT_TRUE(error.starts_with("the cells file " + ambiguous + ": " + kCommaAmbiguous)) << error;
  // Naming the semicolon settles it: each line is then one field, and the comma in it a decimal
  // mark.
  EXPECT_EQ(ErrorOf(ReadCellFile(ambiguous, ",", ".", ';')), "");
}

// Memory that runs out is an error with the reason, never an exception out of the reader.
TEST_F(CellFiles, AFailedAllocationIsAnError) {
  // Written before the threshold is set, as the file stream may need a large buffer itself.
  const std::string path = Write("commas.csv", 100000, ',');
  // Small blocks still succeed, which leaves the reader room to build its error message.
  gRefuseFrom = 4096;
  const auto result = ReadCellFile(path, ".", ",", 0);
  // Lifted before the expectation, so the test framework is not refused memory while it compares
  // or reports.
  gRefuseFrom = 0;
  EXPECT_EQ(ErrorOf(result), "cannot read the cells file " + path + ": out of memory");
}

}  // namespace

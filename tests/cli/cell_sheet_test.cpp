// The CSV table lent to the engine: cell names, the numbers of fields, the file's records and
// separators, and the file's bounds.
#include "cli/cell_sheet.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "case_name.h"
#include "engine/number_reader.h"
#include "host_long_double.h"

namespace {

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

struct NumberCase {
  const char* Name;
  const char* Field;
  const char* Decimal;    // the locale's decimal separator
  const char* Thousands;  // and its thousands separator
  const char* Literal;    // the engine literal it must equal (with a sign); nullptr: text
};

// clang-format off
constexpr NumberCase kNumberCases[] = {
  {"Integer",              "42",             ".", ",",          "42"},
  {"Negative",             "-12.5",          ".", ",",          "-12.5"},
  {"PlusSign",             "+7",             ".", ",",          "7"},
  {"Blanks",               "  3.25 ",        ".", ",",          "3.25"},
  {"DecimalComma",         "1,5",            ".", ",",          "1.5"},
  {"LeadingPoint",         ".5",             ".", ",",          "0.5"},
  {"TrailingPoint",        "5.",             ".", ",",          "5"},
  {"Exponent",             "1.5E3",          ".", ",",          "1500"},
  {"ExponentLowerSigned",  "2,5e-3",         ".", ",",          "0.0025"},
  {"EnglishGrouping",      "1,234,567.89",   ".", ",",          "1234567.89"},
  {"EnglishGroupedInt",    "1,234",          ".", ",",          "1234"},
  {"GermanGrouping",       "1.234.567,89",   ",", ".",          "1234567.89"},
  {"GermanGroupedInt",     "1.234",          ",", ".",          "1234"},
  {"GermanPointDecimal",   "1234.5",         ",", ".",          "1234.5"},
  {"GermanShortGroup",     "1.5",            ",", ".",          "1.5"},
  {"FrenchNarrowSpace",    "1\u202F234,5",   ",", "\u202F",     "1234.5"},
  {"SwissApostrophe",      "1\u2019234.5",   ".", "\u2019",     "1234.5"},
  {"NoThousandsInC",       "1,234",          ".", "",           "1.234"},
  {"LongLiteralExact",     "0.1000000000000000000000000000001", ".", ",",
                           "0.1000000000000000000000000000001"},
  {"ForeignGrouping",      "1.234,5",        ".", ",",          nullptr},
  {"TwoDecimalMarks",      "1.2.3",          ".", ",",          nullptr},
  {"BadGroup",             "12,34,567",      ".", ",",          nullptr},
  {"Word",                 "total",          ".", ",",          nullptr},
  {"Currency",             "12 EUR",         ".", ",",          nullptr},
  {"SignOnly",             "-",              ".", ",",          nullptr},
  {"PointOnly",            ".",              ".", ",",          nullptr},
  {"ExponentOnly",         "E5",             ".", ",",          nullptr},
  {"ExponentTooLong",      "1E123456",       ".", ",",          nullptr},
  {"ExponentMissing",      "1E",             ".", ",",          nullptr},
  {"Overflow",             "1E99999",        ".", ",",          nullptr},
  {"InnerBlank",           "1 2",            ".", ",",          nullptr},
};
// clang-format on

class CellNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(CellNumbers, AreReadExactlyOrLeftAsText) {
  const NumberCase& c = GetParam();
  const auto value = ReadCellNumber(c.Field, c.Decimal, c.Thousands);
  if (c.Literal == nullptr) {
    EXPECT_FALSE(value.has_value()) << static_cast<double>(AsLongDouble(*value));
    return;
  }
  ASSERT_TRUE(value.has_value());
  std::string_view literal = c.Literal;
  const bool negative = literal.starts_with('-');
  if (negative) literal.remove_prefix(1);
  const Ext80 expected = negative ? -ReadDecimal(literal) : ReadDecimal(literal);
  EXPECT_EQ(SignExponentOf(*value), SignExponentOf(expected));
  EXPECT_EQ(SignificandOf(*value), SignificandOf(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, CellNumbers, testing::ValuesIn(kNumberCases),
                         CaseName<NumberCase>);

// A cell's value, or a mark for a missing (no record) or an empty (text) cell.
std::string Cell(const CellSheet& sheet, char column, int row) {
  const CellRecord* record = sheet.Grid[CellSlot(column, row)];
  if (record == nullptr) return "missing";
  if (record->Kind == 0) return "text";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6Lg", AsLongDouble(record->Value));
  return buffer;
}

CellSheet Parse(std::string_view bytes, const char* decimal = ".", const char* thousands = ",") {
  std::string error;
  auto sheet = ParseCellSheet(bytes, decimal, thousands, error);
  EXPECT_TRUE(sheet.has_value()) << error;
  return sheet ? std::move(*sheet) : CellSheet{};
}

struct SheetCase {
  const char* Name;
  const char* Bytes;
  char Separator;
  const char* A1;
  const char* B1;
  const char* A2;
  const char* B2;
};

// clang-format off
constexpr SheetCase kSheetCases[] = {
  {"Comma",            "1,2\n3,4\n",                 ',',  "1",    "2",       "3",       "4"},
  {"CrLf",             "1,2\r\n3,4\r\n",             ',',  "1",    "2",       "3",       "4"},
  {"LoneCr",           "1,2\r3,4",                   ',',  "1",    "2",       "3",       "4"},
  {"Semicolon",        "1,5;2,25\n3;4,75\n",         ';',  "1.5",  "2.25",    "3",       "4.75"},
  {"SemicolonOneLine", "1,5;2,5",                    ';',  "1.5",  "2.5",     "missing", "missing"},
  {"Tab",              "1.5\t2\nx\t4\n",             '\t', "1.5",  "2",       "text",    "4"},
  {"QuotedSeparator",  "\"1,234.5\",2\n\"a,b\",4\n", ',',  "1234.5", "2",     "text",    "4"},
  {"QuotedQuote",      "\"say \"\"hi\"\"\",2\n",     ',',  "text", "2",       "missing", "missing"},
  {"QuotedLineEnd",    "\"two\nlines\",2\n3,4\n",    ',',  "text", "2",       "3",       "4"},
  {"ByteOrderMark",    "\xEF\xBB\xBF" "7,8\n",       ',',  "7",    "8",       "missing", "missing"},
  {"EmptyFields",      ",2\n3,\n",                   ',',  "missing", "2",    "3",       "missing"},
  {"BlankField",       "  ,2\n",                     ',',  "missing", "2",    "missing", "missing"},
  {"EmptyLine",        "1,2\n\n5,6\n",               ',',  "1",    "2",       "missing", "missing"},
  {"NoSeparator",      "9\n10\n",                    ',',  "9",    "missing", "10",      "missing"},
};
// clang-format on

class CellSheets : public testing::TestWithParam<SheetCase> {};

TEST_P(CellSheets, LendEachFieldAtItsPlace) {
  const SheetCase& c = GetParam();
  const CellSheet sheet = Parse(c.Bytes);
  EXPECT_EQ(sheet.Separator, c.Separator);
  EXPECT_EQ(Cell(sheet, 'A', 1), c.A1);
  EXPECT_EQ(Cell(sheet, 'B', 1), c.B1);
  EXPECT_EQ(Cell(sheet, 'A', 2), c.A2);
  EXPECT_EQ(Cell(sheet, 'B', 2), c.B2);
  EXPECT_FALSE(sheet.Clipped);
}

INSTANTIATE_TEST_SUITE_P(Cases, CellSheets, testing::ValuesIn(kSheetCases), CaseName<SheetCase>);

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

TEST(CellSheet, AnEmptyColumnOrRowBeyondTheTableIsNoClipping) {
  std::string bytes;
  for (int row = 1; row <= 99; ++row) bytes += "1" + std::string(30, ',') + "\n";
  bytes += ",,,\n\n";
  EXPECT_FALSE(Parse(bytes).Clipped);
}

TEST(CellSheet, ThousandsSeparatorsFollowTheLocale) {
  const CellSheet german = Parse("1.234,5;2\n", ",", ".");
  EXPECT_EQ(Cell(german, 'A', 1), "1234.5");
  const CellSheet english = Parse("\"1,234\",2\n", ".", ",");
  EXPECT_EQ(Cell(english, 'A', 1), "1234");
}

TEST(CellSheet, RoundingToCentsMarksTheCurrentCellEvenWhereItHasNoRecord) {
  CellSheet sheet = Parse("1.005,2\n");
  sheet.RoundRangesToCents({'A', 1});
  EXPECT_EQ(sheet.Grid[CellSlot('A', 1)]->Flags & 3, 1);
  sheet.RoundRangesToCents({'C', 5});
  ASSERT_NE(sheet.Grid[CellSlot('C', 5)], nullptr);
  EXPECT_EQ(sheet.Grid[CellSlot('C', 5)]->Kind, 0);
  EXPECT_EQ(sheet.Grid[CellSlot('C', 5)]->Flags & 3, 1);
  EXPECT_EQ(Cell(sheet, 'A', 1), "1.005");  // the earlier record did not move
}

struct MalformedCase {
  const char* Name;
  const char* Bytes;
  const char* Error;
};

// clang-format off
constexpr MalformedCase kMalformedCases[] = {
  {"NeverClosed",     "1,\"abc\n2,3\n",   "a quoted field opened on line 1 never ends"},
  {"TextAfterQuote",  "1,2\n\"ab\"c,3\n", "text after the closing quote of a field on line 2"},
  {"LineCountsInside","\"a\nb\nc\"x\n",   "text after the closing quote of a field on line 3"},
};
// clang-format on

class MalformedSheets : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSheets, AreRefusedWithTheLine) {
  std::string error;
  EXPECT_FALSE(ParseCellSheet(GetParam().Bytes, ".", ",", error).has_value());
  EXPECT_EQ(error, GetParam().Error);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedSheets, testing::ValuesIn(kMalformedCases),
                         CaseName<MalformedCase>);

class CellFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "velkaro-cells-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    TestFolder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(TestFolder); }
  std::string Write(const std::string& name, std::size_t size) {
    const std::string path = TestFolder + "/" + name;
    std::ofstream(path, std::ios::binary) << std::string(size, '1');
    return path;
  }
  std::string TestFolder;
};

TEST_F(CellFiles, AreReadUpToTheBoundAndRefusedBeyondIt) {
  std::string bytes, error;
  EXPECT_TRUE(ReadCellFile(Write("at.csv", kCellFileLimit), bytes, error)) << error;
  EXPECT_EQ(bytes.size(), kCellFileLimit);

  const std::string over = Write("over.csv", kCellFileLimit + 1);
  EXPECT_FALSE(ReadCellFile(over, bytes, error));
  EXPECT_EQ(error, "cannot read the cells file " + over + ": larger than 16 MiB");
}

TEST_F(CellFiles, NameTheReasonTheyCannotBeRead) {
  std::string bytes, error;
  EXPECT_FALSE(ReadCellFile(TestFolder + "/none.csv", bytes, error));
  EXPECT_EQ(error, "cannot read the cells file " + TestFolder + "/none.csv: No such file or directory");
  EXPECT_FALSE(ReadCellFile(TestFolder, bytes, error));
  EXPECT_EQ(error, "cannot read the cells file " + TestFolder + ": Is a directory");
}

}  // namespace

// The separator the whole file settles, or the file refused where the comma could be either a
// separator or a decimal mark; the names a user gives it; which reading's malformed quote is
// the reason.
#include "cli/separator_choice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/cell_sheet_support.h"
#include "tests/support/case_name.h"

namespace {

// Never a guess that changes the numbers.
struct DecisionCase {
  const char* Name;
  const char* Bytes;
  // This and the thousands mark stand for the locale and decide how a number is read: with "," and
  // "." the field 1.234,50 is 1234.5. They do not settle the separator alone, since a headed
  // column of 3,20 and 4,15 reads as decimals under an English locale too.
  const char* Decimal;
  const char* Thousands;
  // Compared only for a file that is read. In a refused row it is a filler.
  char Separator;          // the one decided; 0 one field a line
  // Matched as a prefix, so most refusals give just the opening words, and a few spell out the
  // line quoted and the advice. An empty string would match whatever came back and check nothing.
  const char* Refused;     // nullptr: read; else the start of the error
  // Only the cells listed are compared. Numbers are written by value, so 3,20 is held as "3.2";
  // "text" stands for a cell with words and "missing" for one the file does not give.
  std::vector<std::pair<const char*, const char*>> Cells = {};  // cell, what it holds
};

const DecisionCase kDecisionCases[] = {
  {"OneColumnOfDecimalCommas", "Betrag\r\n3,20\r\n4,15\r\n", ",", ".", 0, nullptr,
   {{"A1", "text"}, {"A2", "3.2"}, {"A3", "4.15"}, {"B2", "missing"}}},
  {"OneColumnInAnEnglishLocale", "Betrag\r\n3,20\r\n4,15\r\n", ".", ",", 0, nullptr,
   {{"A2", "3.2"}, {"A3", "4.15"}}},
  {"OneColumnWithGrouping", "Betrag\n1.234,50\n2.000,00\n", ",", ".", 0, nullptr,
   {{"A2", "1234.5"}, {"A3", "2000"}}},
  // Integer pairs in rows of different lengths: every comma is a decimal mark, as in the
  // column above, even without a header.
  {"UnevenIntegerPairsAreOneColumn", "3,20\n4,15\n5\n", ",", ".", 0, nullptr,
   {{"A1", "3.2"}, {"A2", "4.15"}, {"A3", "5"}, {"B1", "missing"}}},
  {"OneColumnQuoted", "\"3,20\"\n\"4,15\"\n", ",", ".", 0, nullptr, {{"A1", "3.2"}}},
  {"OneColumnQuotedHeader", "\"Betrag, EUR\"\n3,20\n4,15\n", ",", ".", 0, nullptr,
   {{"A1", "text"}, {"A2", "3.2"}}},
  {"RaggedSemicolonRows", "1,5;2;3\n4,5", ",", ".", ';', nullptr,
   {{"A1", "1.5"}, {"B1", "2"}, {"C1", "3"}, {"A2", "4.5"}, {"B2", "missing"}}},
  {"SemicolonTextWithCommas", "Name;Betrag\nM\u00FCller, Hans;3,20\n", ",", ".", ';', nullptr,
   {{"A2", "text"}, {"B2", "3.2"}}},
  {"CommaTextWithSemicolons", "id,text\n1,a;b\n2,c\n", ".", ",", ',', nullptr,
   {{"A2", "1"}, {"B2", "text"}, {"A3", "2"}}},
  {"QuotedSemicolonsBetweenCommas", "a,\"x;y\"\n1,2\n", ".", ",", ',', nullptr,
   {{"B1", "text"}, {"A2", "1"}, {"B2", "2"}}},
  {"CommaWithDecimalPoints", "x,y\n1.5,2\n3,4\n", ".", ",", ',', nullptr,
   {{"A2", "1.5"}, {"B2", "2"}, {"A3", "3"}, {"B3", "4"}}},
  {"CommaWithTextAndPoints", "item,net\ntea,3.20\ncake,4.15\n", ".", ",", ',', nullptr,
   {{"B2", "3.2"}, {"B3", "4.15"}}},
  {"CommaOfThreeColumns", "1,2,3\n4,5,6\n", ",", ".", ',', nullptr, {{"C2", "6"}}},
  {"QuotedFieldBesideAComma", "\"a\",3,20\n", ",", ".", ',', nullptr,
   {{"A1", "text"}, {"B1", "3"}, {"C1", "20"}}},
  {"RowOfCommasIsAnEmptyRow", "1,2\n,\n", ",", ".", ',', nullptr, {{"A1", "1"}, {"B1", "2"}}},
  {"TabWithEnglishGrouping", "1,234.5\t2\n", ".", ",", '\t', nullptr, {{"A1", "1234.5"}}},
  {"TabWithDecimalCommas", "1,5\t2,5\n3\t4\n", ",", ".", '\t', nullptr, {{"B1", "2.5"}}},
  {"TabOverSemicolonInText", "a;b\t1\nc\t2\n", ".", ",", '\t', nullptr, {{"B2", "2"}}},
  {"TwoColumnsOfIntegers", "1,2\n3,4\n", ".", ",", 0, "the comma may separate fields"},
  {"OneLineOfADecimalComma", "7,8\n", ",", ".", 0, "the comma may separate fields"},
  {"DecimalCommasWithoutHeader", "3,20\r\n4,15\r\n", ",", ".", 0,
   "the comma may separate fields or be a decimal mark (line 1: \"3,20\"), and the file does "
   "not settle which: say --separator comma, or --separator semicolon for a single column"},
  {"HeaderWithAComma", "a,b\n1,2\n3,4\n", ".", ",", 0, "the comma may separate fields"},
  // Uneven rows read as one column only where no line has a comma between texts.
  {"HeaderWithACommaAndUnevenRows", "a,b\n1,5\n7\n", ".", ",", 0,
   "the comma may separate fields"},
  {"EnglishThousands", "1,234\n5,678\n", ".", ",", 0, "the comma may separate fields"},
  {"CommaAgainstSemicolon", "a,b;c\n1,5\n", ",", ".", 0,
   "the comma and the semicolon may each be the separator (line 2: \"1,5\"), and the file does "
   "not settle which: say --separator comma or --separator semicolon"},
};

// GoogleTest finds this beside the type and shows the case by its name. Without it a failure would
// print the struct's raw bytes, pointers included.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.Name; }

class SeparatorDecisions : public testing::TestWithParam<DecisionCase> {};

TEST_P(SeparatorDecisions, ComeFromTheWholeFile) {
  const DecisionCase& c = GetParam();
  // No separator is passed, which leaves the choice to the file's contents; the test after this
  // one passes it as a fourth argument.
  const auto result = ParseCellSheet(c.Bytes, c.Decimal, c.Thousands);
  const std::string error = ErrorOf(result);
  if (c.Refused != nullptr) {
    EXPECT_TRUE(error.starts_with(c.Refused)) << error;
    // A refused file yields no sheet, so there is nothing left to compare.
    return;
  }
  // Null when the result holds an error. The assertion then ends the test before the pointer is
  // used, and prints that error as the reason.
  const CellSheet* sheet = std::get_if<CellSheet>(&result);
  ASSERT_NE(sheet, nullptr) << error;
  EXPECT_EQ(sheet->Separator, c.Separator);
  for (const auto& [name, held] : c.Cells) {
    const CellName cell = *ParseCellName(name);
    EXPECT_EQ(Cell(*sheet, cell.Column, cell.Row), held) << name;
  }
}

// The prefix puts these tests in a suite of their own, Cases/SeparatorDecisions, apart from the
// plain SeparatorDecisions test below, which has a different fixture class.
INSTANTIATE_TEST_SUITE_P(Cases, SeparatorDecisions, testing::ValuesIn(kDecisionCases),
                         CaseName<DecisionCase>);

// A refused file reads as the user says.
TEST(SeparatorDecisions, TheSeparatorAskedForSettlesAnAmbiguousFile) {
  // The same two lines are refused in the table above. Asked to split at semicolons, of which
  // there are none, each line is one field and its comma is a decimal mark.
  const CellSheet column = Parse("3,20\n4,15\n", ",", ".", ';');
  EXPECT_EQ(Cell(column, 'A', 1), "3.2");
  EXPECT_EQ(Cell(column, 'B', 1), "missing");
  // The separator asked for wins over the locale's decimal mark, which is a comma here as well:
  // 3,20 becomes 3 and 20.
  const CellSheet split = Parse("3,20\n4,15\n", ",", ".", ',');
  EXPECT_EQ(Cell(split, 'A', 1), "3");
  EXPECT_EQ(Cell(split, 'B', 1), "20");
}

// The match is exact, so "Comma" with a capital is no name. Anything unknown, the empty string
// included, gives no value rather than a default.
TEST(SeparatorNames, AreTheWordsOrTheCharacters) {
  EXPECT_EQ(ParseCellSeparator("comma"), ',');
  EXPECT_EQ(ParseCellSeparator(","), ',');
  EXPECT_EQ(ParseCellSeparator("semicolon"), ';');
  EXPECT_EQ(ParseCellSeparator(";"), ';');
  EXPECT_EQ(ParseCellSeparator("tab"), '\t');
  EXPECT_EQ(ParseCellSeparator("\t"), '\t');
  EXPECT_FALSE(ParseCellSeparator("").has_value());
  EXPECT_FALSE(ParseCellSeparator("|").has_value());
  EXPECT_FALSE(ParseCellSeparator("Comma").has_value());
}

// The error is compared in full here, unlike the prefix in DecisionCase, because the line number
// at its end is what matters.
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
  {"InASemicolonFile", "a;\"b\n1;2\n",     "a quoted field opened on line 1 never ends"},
  {"InASemicolonFileWithDecimalCommas", "1,5;\"abc\n2,5;3\n",
                                           "a quoted field opened on line 1 never ends"},
  {"AfterAComma",     "1,5\n2,\"x\"y\n",    "text after the closing quote of a field on line 2"},
};
// clang-format on

class MalformedSheets : public testing::TestWithParam<MalformedCase> {};

// No separator is given, so a quote may be malformed in one reading and harmless in another. In
// a;"b the quote opens a field when split at the semicolon, but stands in the middle of one when
// split at the comma. The error expected is that of the reading in which it opens a field.
TEST_P(MalformedSheets, AreRefusedWithTheLine) {
  EXPECT_EQ(ErrorOf(ParseCellSheet(GetParam().Bytes, ".", ",")), GetParam().Error);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedSheets, testing::ValuesIn(kMalformedCases),
                         CaseName<MalformedCase>);

}  // namespace

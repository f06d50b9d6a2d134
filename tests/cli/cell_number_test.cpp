// A field's number under the locale's separators: the shapes read exactly, the others left as
// text with the reason, and the reasons as messages say them.
#include "cli/cell_number.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/number/number_reader.h"
#include "testkit/host_long_double.h"
#include "tests/support/case_name.h"

namespace {

// One field, the separators it is read under, and what must come out. The same marks read
// differently by locale: "1,234" is 1234 where the comma groups thousands, but 1.234 where there
// is no thousands separator. "1234,567" is 1234.567 even with a grouping comma, because four
// digits before a mark cannot be a group.
struct NumberCase {
  const char* Name;
  const char* Field;
  const char* Decimal;    // the locale's decimal separator
  const char* Thousands;  // and its thousands separator
  // The test takes a leading minus off before the literal is read, so "-12.5" is read as 12.5 and
  // then negated. With nullptr the row is a refusal, and Problem has to name its reason.
  const char* Literal;    // the engine literal it must equal (with a sign); nullptr: text
  // Left out in the rows that give a number. Six exponent digits, as in "1E123456", are kExponent,
  // while five that lead past the largest number, as in "1E99999", are kRange.
  NumberProblem Problem = NumberProblem::kNone;  // why it is text
};

using enum NumberProblem;

// clang-format off
const NumberCase kNumberCases[] = {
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
  {"FourDigitsBeforeAMark", "1234,567",      ".", ",",          "1234.567"},
  {"GermanGrouping",       "1.234.567,89",   ",", ".",          "1234567.89"},
  {"GermanGroupedInt",     "1.234",          ",", ".",          "1234"},
  {"GermanPointDecimal",   "1234.5",         ",", ".",          "1234.5"},
  {"GermanShortGroup",     "1.5",            ",", ".",          "1.5"},
  {"FrenchNarrowSpace",    "1\u202F234,5",   ",", "\u202F",     "1234.5"},
  {"SwissApostrophe",      "1\u2019234.5",   ".", "\u2019",     "1234.5"},
  {"NoThousandsInC",       "1,234",          ".", "",           "1.234"},
  {"LongLiteralExact",     "0.1000000000000000000000000000001", ".", ",",
                           "0.1000000000000000000000000000001"},
  {"ForeignGrouping",      "1.234,5",        ".", ",",          nullptr, kMarks},
  {"TwoDecimalMarks",      "1.2.3",          ".", ",",          nullptr, kMarks},
  {"BadGroup",             "12,34,567",      ".", ",",          nullptr, kMarks},
  {"Word",                 "total",          ".", ",",          nullptr, kText},
  {"Currency",             "12 EUR",         ".", ",",          nullptr, kText},
  {"SignOnly",             "-",              ".", ",",          nullptr, kNoDigits},
  {"PointOnly",            ".",              ".", ",",          nullptr, kNoDigits},
  {"ExponentOnly",         "E5",             ".", ",",          nullptr, kNoDigits},
  {"ExponentTooLong",      "1E123456",       ".", ",",          nullptr, kExponent},
  {"ExponentMissing",      "1E",             ".", ",",          nullptr, kExponent},
  {"ExponentNotDigits",    "1E5x",           ".", ",",          nullptr, kText},
  {"Overflow",             "1E99999",        ".", ",",          nullptr, kRange},
  {"BeyondTheRange",       "1e5000",         ".", ",",          nullptr, kRange},
  {"NegativeBeyond",       "-2,5E4932",      ".", ",",          nullptr, kRange},
  {"InnerBlank",           "1 2",            ".", ",",          nullptr, kText},
  {"AtTheLengthLimit",     "         1",     ".", ",",          "1"},
};
// clang-format on

class CellNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(CellNumbers, AreReadExactlyOrLeftAsTextWithTheReason) {
  const NumberCase& c = GetParam();
  // Starts as a reason, not as kNone, so the check for kNone further down passes only if a
  // successful read writes to it as well.
  NumberProblem problem = kText;
  const auto value = ReadCellNumber(c.Field, c.Decimal, c.Thousands, &problem);
  if (c.Literal == nullptr) {
    // The streamed part is evaluated only when the expectation fails, which is when a value is
    // there, so an empty optional is not dereferenced.
    EXPECT_FALSE(value.has_value()) << static_cast<double>(AsLongDouble(*value));
    EXPECT_EQ(problem, c.Problem);
    return;
  }
  // Ends the test on an empty result, because the comparisons below dereference it.
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(problem, kNone);
  std::string_view literal = c.Literal;
  const bool negative = literal.starts_with('-');
  if (negative) literal.remove_prefix(1);
  const Ext80 expected = negative ? -ReadDecimal(literal) : ReadDecimal(literal);
  // Both halves of the number are compared as bits, so a difference in the last place fails too,
  // which a comparison of rounded text would let through. The measure is the engine's own
  // ReadDecimal.
  EXPECT_EQ(SignExponentOf(*value), SignExponentOf(expected));
  EXPECT_EQ(SignificandOf(*value), SignificandOf(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, CellNumbers, testing::ValuesIn(kNumberCases),
                         CaseName<NumberCase>);

TEST(CellNumberLength, AFieldLongerThanTheLimitIsText) {
  const std::string digits(kCellFieldLimit, '7');
  // The blanks and the tab take the text three characters past the limit and it is still read, so
  // the length counts after trimming. The sevens must also stay in range, which they do up to 4932
  // digits; a limit above that would make this a kRange case.
  EXPECT_TRUE(ReadCellNumber("  " + digits + "\t", ".", ",").has_value());
  NumberProblem problem = kNone;
  EXPECT_FALSE(ReadCellNumber(digits + "7", ".", ",", &problem).has_value());
  EXPECT_EQ(problem, kTooLong);
}

// These texts end up behind a colon, as in: cell A1 is not a number ("label"): text. That is why
// they begin in lower case and carry no full stop.
TEST(CellNumberProblems, SayWhatIsWrong) {
  EXPECT_EQ(NumberProblemText(kRange, ".", ","), "beyond the range of numbers (about 1.19E4932)");
  EXPECT_EQ(NumberProblemText(kMarks, ".", ","),
            "its marks do not fit the decimal separator \".\" and the thousands separator \",\" "
            "(see --locale)");
  // An empty thousands separator is put into words; quotation marks with nothing between them
  // would tell the user little.
  EXPECT_EQ(NumberProblemText(kMarks, ".", ""),
            "its marks do not fit the decimal separator \".\" and no thousands separator "
            "(see --locale)");
  EXPECT_EQ(NumberProblemText(kTooLong, ".", ","), "longer than 1024 characters");
}

}  // namespace

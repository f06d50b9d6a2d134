// The trimming rules: the blanks around an entry (bytes 0 to 32), a CSV field's padding and a
// pasted text's whitespace go at both ends, every other byte stays.
#include "engine/characters.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "tests/support/case_name.h"

namespace {

using namespace std::string_view_literals;

struct TrimCase {
  const char* Name;
  std::string_view Text;
  std::string_view Trimmed;
};

// clang-format off
constexpr TrimCase kCases[] = {
  // name                  text                          trimmed
  {"Empty",                "",                           ""},
  {"OnlyBlanks",           " \t\r\n",                    ""},
  {"BothEnds",             "  1+2\t\r\n",                "1+2"},
  {"InsideStays",          " 1 + 2 ",                    "1 + 2"},
  {"NulAndUnitSeparator",  "\0x\x1F"sv,                  "x"},
  {"ExclamationStays",     "!x!",                        "!x!"},
  {"DeleteStays",          "\x7Fx\x7F",                  "\x7Fx\x7F"},
  {"NoBreakSpaceCp1252",   "\xA0x\xA0",                  "\xA0x\xA0"},
  {"NoBreakSpaceUtf8",     " \xC2\xA0x\xC2\xA0 ",        "\xC2\xA0x\xC2\xA0"},
};
// clang-format on

class Blanks : public testing::TestWithParam<TrimCase> {};

TEST_P(Blanks, GoAtBothEndsOnly) {
  const TrimCase& c = GetParam();
  EXPECT_EQ(TrimBlanks(c.Text), c.Trimmed);
}

INSTANTIATE_TEST_SUITE_P(Cases, Blanks, testing::ValuesIn(kCases), CaseName<TrimCase>);

// The narrower rules keep what the blanks' rule takes: a field keeps its line ends and control
// characters, a pasted text its control characters other than line ends.
TEST(NarrowerTrims, KeepWhatTheirRuleDoesNotName) {
  // clang-format off
  struct Case { std::string_view Text, Field, Pasted; };
  for (const Case& c : std::initializer_list<Case>{
      // text                 field padding gone       pasted whitespace gone
      {" \t1,5\t ",           "1,5",                   "1,5"},
      {"\r\n 2 \r\n",         "\r\n 2 \r\n",           "2"},
      {"\x01" "3\x0B",        "\x01" "3\x0B",          "\x01" "3\x0B"},
      {" \xA0" "4 ",          "\xA0" "4",              "\xA0" "4"},
      {"",                    "",                      ""},
  }) {
    // clang-format on
    EXPECT_EQ(TrimFieldPadding(c.Text), c.Field) << c.Text;
    EXPECT_EQ(TrimPastedWhitespace(c.Text), c.Pasted) << c.Text;
  }
}

}  // namespace

// Strict UTF-8: what starts a character, how broken bytes are counted, cut, checked and replaced,
// and which characters are controls.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/case_name.h"
#include "text/cp1252.h"

namespace {

using namespace std::string_view_literals;

// Whether the bytes are well-formed has no field of its own: the test takes it from Repaired being
// equal to Bytes, so a new row needs its repaired text written with care.
struct Utf8Case {
  std::string Name;
  std::string_view Bytes;
  std::size_t Characters;     // as counted, each broken byte one
  std::string_view Repaired;  // broken bytes as U+FFFD
};

// clang-format off
const Utf8Case kCases[] = {
  // name                  bytes                    characters  repaired
  {"Ascii",                "1+2",                   3,          "1+2"},
  {"Empty",                "",                      0,          ""},
  {"NulInside",            "a\0b"sv,                3,          "a\0b"sv},
  {"TwoByte",              "°",                     1,          "°"},
  {"Euro",                 "€",                     1,          "€"},
  {"Emoji",                "😀",                    1,          "😀"},
  {"HighestCharacter",     "\xF4\x8F\xBF\xBF",      1,          "\xF4\x8F\xBF\xBF"},
  {"LoneContinuation",     "\x80",                  1,          "\uFFFD"},
  {"LeadAtEnd",            "a\xC3",                 2,          "a\uFFFD"},
  {"TruncatedBeforeGood",  "\xE2\xC3\xA9",          2,          "\uFFFDé"},
  {"TruncatedFourByte",    "\xF0\x9F\x98",          3,          "\uFFFD\uFFFD\uFFFD"},
  {"OverlongTwoByte",      "\xC0\xAF",              2,          "\uFFFD\uFFFD"},
  {"Surrogate",            "\xED\xA0\x80",          3,          "\uFFFD\uFFFD\uFFFD"},
  {"AboveU10FFFF",         "\xF4\x90\x80\x80",      4,          "\uFFFD\uFFFD\uFFFD\uFFFD"},
  {"LeadFF",               "1\xFF+1",               4,          "1\uFFFD+1"},
  {"BadSecondContinuation","\xE2\x82\x41",          3,          "\uFFFD\uFFFDA"},
};
// clang-format on

class Utf8Text : public testing::TestWithParam<Utf8Case> {};

// Checks four functions against one row, so that they agree on where a character ends. For E2 C3
// A9 the E2 lacks its continuation and counts as one, then C3 A9 is a whole é: two characters,
// repaired to U+FFFD and é.
TEST_P(Utf8Text, CountsAndRepairs) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(CountUtf8Characters(c.Bytes), c.Characters);
  EXPECT_EQ(ReplaceInvalidUtf8(c.Bytes), c.Repaired);
  EXPECT_EQ(IsUtf8(c.Bytes), c.Repaired == c.Bytes);
  // Byte for byte the code page's reading: as many characters, "?" where U+FFFD stands.
  EXPECT_EQ(Utf8ToCp1252(c.Bytes).size(), c.Characters);
  // Repairing first must not change what the code page gets. U+FFFD has no place in Windows-1252
  // and becomes one "?", just as the broken byte does: 31 FF 2B 31 reads "1?+1" either way.
  EXPECT_EQ(Utf8ToCp1252(ReplaceInvalidUtf8(c.Bytes)), Utf8ToCp1252(c.Bytes));
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Text, testing::ValuesIn(kCases), CaseName<Utf8Case>);

// Builds the texts around the 255-character cut. The length grows with the piece's bytes: "€"
// taken 255 times is 765 bytes but still 255 characters.
std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Text and Kept own their bytes because Repeat returns a temporary string; a view of it would
// dangle once the table is built.
struct CutCase {
  std::string Name;
  std::string Text;
  // Counted in characters, not bytes; a broken byte uses up one.
  std::size_t Count;
  std::string Kept;
};

// clang-format off
const CutCase kCuts[] = {
  // name                     text                       count  kept
  {"Ascii",                   "12345",                   3,     "123"},
  {"Nothing",                 "abc",                     0,     ""},
  {"BeyondTheText",           "ab",                      5,     "ab"},
  {"NeverInsideACharacter",   "a€b",                     2,     "a€"},
  {"FourByteCharacter",       "😀😀",                    1,     "😀"},
  {"BrokenByteCountsOne",     "\xFF€x",                  2,     "\xFF€"},
  {"TruncatedBytesEachOne",   "\xE2\x82x",                2,     "\xE2\x82"},
  {"At255Of256",              Repeat("é", 256),          255,   Repeat("é", 255)},
  {"At255Of255",              Repeat("€", 255),          255,   Repeat("€", 255)},
};
// clang-format on

class Utf8Cut : public testing::TestWithParam<CutCase> {};

// A cut falls between characters and keeps broken bytes as they are. With a count of 2, FF
// followed by "€x" keeps FF and the three bytes of "€", four bytes in all; a count beyond the text
// keeps all of it.
TEST_P(Utf8Cut, KeepsTheFirstCharacters) {
  const CutCase& c = GetParam();
  EXPECT_EQ(FirstUtf8Characters(c.Text, c.Count), c.Kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Cut, testing::ValuesIn(kCuts), CaseName<CutCase>);

// The second argument is a byte offset: 1 steps over the "x" to the first of the three bytes of
// "€".
TEST(Utf8Character, DecodesCodeAndLength) {
  EXPECT_EQ(NextUtf8Character("x€", 1).Code, U'€');
  EXPECT_EQ(NextUtf8Character("x€", 1).Length, 3u);
  // Length 0 is the sign for a broken sequence, here one without its third byte. A loop that steps
  // by Length must move on by itself in that case, or it would stay at the same place.
  EXPECT_EQ(NextUtf8Character("\xE2\x82", 0).Length, 0u);
}

TEST(Utf8Character, ControlCharacters) {
  // Holds the edges of both control ranges, 00 to 1F and 80 to 9F, and the lone 7F between them.
  for (const char32_t c :
       {U'\0', U'\t', U'\n', U'\r', U'\x1B', U'\x1F', U'\x7F', U'\x80', U'\x85', U'\x9B', U'\x9F'})
    EXPECT_TRUE(IsControlCharacter(c)) << static_cast<unsigned>(c);
  // The nearest neighbours outside the ranges: 20 after 1F, 7E before 7F and A0 after 9F. U+2028
  // separates lines but does not count as a control here.
  for (const char32_t c : {U' ', U'~', U'\xA0', U'€', U'\u2028', U'\uFFFD'})
    EXPECT_FALSE(IsControlCharacter(c)) << static_cast<unsigned>(c);
}

}  // namespace

// Strict UTF-8: what starts a character, how broken bytes are counted, cut, checked and replaced,
// and which characters are controls.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "case_name.h"
#include "text/cp1252.h"

namespace {

using namespace std::string_view_literals;

struct Utf8Case {
  std::string name;
  std::string_view bytes;
  std::size_t characters;     // as counted, each broken byte one
  std::string_view repaired;  // broken bytes as U+FFFD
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

TEST_P(Utf8Text, CountsAndRepairs) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(CountUtf8Characters(c.bytes), c.characters);
  EXPECT_EQ(ReplaceInvalidUtf8(c.bytes), c.repaired);
  EXPECT_EQ(IsUtf8(c.bytes), c.repaired == c.bytes);
  // Byte for byte the code page's reading: as many characters, "?" where U+FFFD stands.
  EXPECT_EQ(Utf8ToCp1252(c.bytes).size(), c.characters);
  EXPECT_EQ(Utf8ToCp1252(ReplaceInvalidUtf8(c.bytes)), Utf8ToCp1252(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Text, testing::ValuesIn(kCases), CaseName<Utf8Case>);

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

struct CutCase {
  std::string name;
  std::string text;
  std::size_t count;
  std::string kept;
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

TEST_P(Utf8Cut, KeepsTheFirstCharacters) {
  const CutCase& c = GetParam();
  EXPECT_EQ(FirstUtf8Characters(c.text, c.count), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Cut, testing::ValuesIn(kCuts), CaseName<CutCase>);

TEST(Utf8Character, DecodesCodeAndLength) {
  EXPECT_EQ(NextUtf8Character("x€", 1).code, U'€');
  EXPECT_EQ(NextUtf8Character("x€", 1).length, 3u);
  EXPECT_EQ(NextUtf8Character("\xE2\x82", 0).length, 0u);
}

TEST(Utf8Character, ControlCharacters) {
  for (const char32_t c :
       {U'\0', U'\t', U'\n', U'\r', U'\x1B', U'\x1F', U'\x7F', U'\x80', U'\x85', U'\x9B', U'\x9F'})
    EXPECT_TRUE(IsControlCharacter(c)) << static_cast<unsigned>(c);
  for (const char32_t c : {U' ', U'~', U'\xA0', U'€', U'\u2028', U'\uFFFD'})
    EXPECT_FALSE(IsControlCharacter(c)) << static_cast<unsigned>(c);
}

}  // namespace

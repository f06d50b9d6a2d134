// The code-page boundary: characters both ways, the bytes of broken UTF-8, and the round trip
// of every byte.
#include "text/cp1252.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Both tables use this row type. The two texts are views, so a row can hold a NUL: "a\0b"sv keeps
// its three bytes, where the plain literal would end at the "a".
struct Case {
  const char* Name;
  std::string_view Utf8;
  std::string_view Cp1252;
};

// GoogleTest prints a failing row through this, so the message shows the row's name and not its
// raw, perhaps broken, bytes.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.Name; }

// Turns bytes into text such as "B0 B2", so a failed comparison can be read even when the bytes
// are controls or broken UTF-8. No bytes give an empty string.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char b : bytes) {
    // Where char is signed, a byte from 80 up is negative and would index before the digits. As
    // unsigned, E9 gives 14 and 9, so "E9".
    const auto u = static_cast<unsigned char>(b);
    if (!hex.empty()) hex += ' ';
    hex += kDigits[u >> 4];
    hex += kDigits[u & 15];
  }
  return hex;
}

// Characters Windows-1252 holds: each converts both ways.
// clang-format off
const Case kBothWays[] = {
  {"Degree",          "°",               "\xB0"},
  {"Squared",         "²",               "\xB2"},
  {"Quarter",         "¼",               "\xBC"},
  {"Half",            "½",               "\xBD"},
  {"EAcute",          "é",               "\xE9"},
  {"EGrave",          "è",               "\xE8"},
  {"AUmlaut",         "Ä",               "\xC4"},
  {"YUmlaut",         "ÿ",               "\xFF"},
  {"NoBreakSpace",    "\u00A0",          "\xA0"},
  {"Euro",            "€",               "\x80"},
  {"TradeMark",       "™",               "\x99"},
  {"CapitalYUmlaut",  "Ÿ",               "\x9F"},
  {"ControlU0081",    "\u0081",          "\x81"},
  {"ControlU009D",    "\u009D",          "\x9D"},
  {"Expression",      "sin(30°)+2²·½",   "sin(30\xB0)+2\xB2\xB7\xBD"},
  {"NulInside",       "a\0b"sv,          "a\0b"sv},
  {"Empty",           "",                ""},
  // Typed independently of the converter's table, so a wrong entry shows here.
  {"All80To9F",
   "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ",
   "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
   "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"},
  {"AllA0ToFF",
   "\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ",
   "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
   "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF"
   "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
   "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
   "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
   "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"},
};

// UTF-8 that Windows-1252 cannot hold or that is broken: one "?" per character it cannot hold
// and one per byte of a broken sequence.
const Case kToCp1252Only[] = {
  {"ControlU0080",        "\u0080",              "?"},   // its byte stands for the euro sign
  {"ControlU009F",        "\u009F",              "?"},
  {"LatinExtendedA",      "ā",                   "?"},
  {"Cjk",                 "中",                  "?"},
  {"CjkBetweenLetters",   "a中b",                "a?b"},
  {"Emoji",               "😀",                  "?"},
  {"HighestCharacter",    "\xF4\x8F\xBF\xBF",    "?"},
  {"LoneContinuation",    "\x80",                "?"},
  {"LeadAtEnd",           "a\xC3",               "a?"},
  {"LeadBeforeAscii",     "\xC3" "A",            "?A"},
  {"TruncatedThreeByte",  "\xE2\x82",            "??"},
  {"TruncatedBeforeAscii","\xE2\x82" "1",        "??1"},
  {"TruncatedBeforeGood", "\xE2\xC3\xA9",        "?\xE9"},
  {"TruncatedFourByte",   "\xF0\x9F\x98",        "???"},
  {"OverlongTwoByte",     "\xC0\xAF",            "??"},
  {"OverlongC1",          "\xC1\xBF",            "??"},
  {"OverlongThreeByte",   "\xE0\x80\xAF",        "???"},
  {"OverlongFourByte",    "\xF0\x8F\xBF\xBF",    "????"},
  {"Surrogate",           "\xED\xA0\x80",        "???"},
  {"LastBeforeSurrogates","\xED\x9F\xBF",        "?"},   // U+D7FF: well-formed
  {"AboveU10FFFF",        "\xF4\x90\x80\x80",    "????"},
  {"LeadF5",              "\xF5\x80\x80\x80",    "????"},
  {"LeadFF",              "\xFF",                "?"},
  {"BadContinuation",     "\xE2\x82\x41",        "??A"},
};
// clang-format on

class BothWays : public testing::TestWithParam<Case> {};

// Both sides go through Hex, which maps different bytes to different texts, so comparing the dumps
// is as strict as comparing the strings.
TEST_P(BothWays, Utf8ToCp1252) {
  const Case& c = GetParam();
  EXPECT_EQ(Hex(Utf8ToCp1252(c.Utf8)), Hex(c.Cp1252));
}

// The way back over the same rows. The rows of kToCp1252Only cannot run here: a "?" no longer
// tells which character or byte it replaced.
TEST_P(BothWays, Cp1252ToUtf8) {
  const Case& c = GetParam();
  EXPECT_EQ(Hex(Cp1252ToUtf8(c.Cp1252)), Hex(c.Utf8));
}

// The row's name becomes the suffix of the test's name, so it must be unique within its table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cp1252, BothWays, testing::ValuesIn(kBothWays),
                         [](const auto& p) { return std::string(p.param.Name); });

// A fixture of its own keeps the lossy rows away from the Cp1252ToUtf8 test, which runs for every
// row of BothWays.
class ToCp1252Only : public testing::TestWithParam<Case> {};

TEST_P(ToCp1252Only, Utf8ToCp1252) {
  const Case& c = GetParam();
  EXPECT_EQ(Hex(Utf8ToCp1252(c.Utf8)), Hex(c.Cp1252));
}

INSTANTIATE_TEST_SUITE_P(Cp1252, ToCp1252Only, testing::ValuesIn(kToCp1252Only),
                         [](const auto& p) { return std::string(p.param.Name); });

// Covers the lower half too, of which the tables hold only a few bytes. A mistake that both
// directions share would cancel out here; the typed rows All80To9F and AllA0ToFF are there to show
// that one.
TEST(Cp1252RoundTrip, EveryByteComesBack) {
  std::string all;
  // The counter is an int because an eight-bit char never reaches 256 and the loop would not end.
  // The string starts with a NUL, so its length must come from the string and not from a
  // terminator.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Hex(Utf8ToCp1252(Cp1252ToUtf8(all))), Hex(all));
}

}  // namespace

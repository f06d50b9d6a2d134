// Strict UTF-8, one character at a time: the one rule for what counts as a character (no
// overlong forms, no surrogates, nothing above U+10FFFF), shared by every host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Utf8Character {
  char32_t Code = 0;
  std::size_t Length = 0;  // bytes; 0 when no well-formed character starts there
};

namespace utf8_detail {

// What a lead byte of well-formed UTF-8 demands: how many continuation bytes follow, and the
// range the first of them must lie in (the rest lie in 80..BF). The narrowed ranges shut out
// overlong forms, the surrogates D800..DFFF and everything above U+10FFFF; C0, C1 and F5..FF
// never lead.
struct LeadRule {
  std::uint8_t First, Last;  // the lead bytes the row covers
  std::uint8_t Follow;       // continuation bytes
  std::uint8_t Low, High;    // range of the first continuation byte
};
// clang-format off
inline constexpr LeadRule kLeadRules[] = {
  // First  Last  Follow  Low   High
  {  0xC2,  0xDF, 1,      0x80, 0xBF },
  {  0xE0,  0xE0, 2,      0xA0, 0xBF },  // below A0: overlong, under U+0800
  {  0xE1,  0xEC, 2,      0x80, 0xBF },
  {  0xED,  0xED, 2,      0x80, 0x9F },  // from A0: surrogates
  {  0xEE,  0xEF, 2,      0x80, 0xBF },
  {  0xF0,  0xF0, 3,      0x90, 0xBF },  // below 90: overlong, under U+10000
  {  0xF1,  0xF3, 3,      0x80, 0xBF },
  {  0xF4,  0xF4, 3,      0x80, 0x8F },  // from 90: above U+10FFFF
};
// clang-format on

// Indexed by the byte minus 80 hexadecimal; follow 0 marks a byte that cannot lead.
constexpr std::array<LeadRule, 128> MakeLeads() {
  std::array<LeadRule, 128> leads{};
  for (const LeadRule& rule : kLeadRules)
    for (unsigned byte = rule.First; byte <= rule.Last; ++byte) leads[byte - 0x80] = rule;
  return leads;
}
inline constexpr std::array<LeadRule, 128> kLeads = MakeLeads();

}  // namespace utf8_detail

// The character that starts at text[at] (at < text.size()). Inline: the code-page conversion
// runs it on every byte of a CLI stream.
inline Utf8Character NextUtf8Character(std::string_view text, std::size_t at) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const std::size_t left = text.size() - at;
  if (s[0] < 0x80) return {s[0], 1};
  const utf8_detail::LeadRule& rule = utf8_detail::kLeads[s[0] - 0x80];
  if (rule.Follow == 0 || left <= rule.Follow || s[1] < rule.Low || s[1] > rule.High) return {};
  char32_t code = s[0] & (0x3F >> rule.Follow);
  for (std::size_t k = 1; k <= rule.Follow; ++k) {
    if (k > 1 && (s[k] & 0xC0) != 0x80) return {};
    code = (code << 6) | (s[k] & 0x3F);
  }
  return {code, std::size_t{rule.Follow} + 1};
}

// C0 controls, DEL and the C1 controls: the characters that move or reprogram a terminal.
constexpr bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters of a text, each byte that starts no well-formed character counting as one; the
// same count Windows-1252 gives the text.
std::size_t CountUtf8Characters(std::string_view text);

// The first count characters of a text, counted as CountUtf8Characters counts them: a cut never
// falls inside a well-formed character.
std::string_view FirstUtf8Characters(std::string_view text, std::size_t count);

// Whether every byte of the text belongs to a well-formed character.
bool IsUtf8(std::string_view text);

// The text with each byte that starts no well-formed character replaced by U+FFFD, the byte
// for byte counterpart of the code page's "?".
std::string ReplaceInvalidUtf8(std::string_view text);

// UTF-8 <-> Windows-1252 for every host. Both directions run on each line of a CLI stream, so
// each writes its result in one pass (into the caller's string where it keeps one) and looks
// every byte up in a compile-time table.
#include "text/cp1252.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/utf8.h"

namespace {

// The characters of the bytes 80..9F hexadecimal; the bytes A0..FF are U+00A0..U+00FF and
// 00..7F are ASCII. The five bytes Windows-1252 leaves undefined stand for the C1 controls of
// the same number, so that every byte survives a round trip.
// clang-format off
constexpr char32_t kHighCharacters[32] = {
  //        +0      +1      +2      +3      +4      +5      +6      +7
  /* 80 */  0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // € . ‚ ƒ „ … † ‡
  /* 88 */  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // ˆ ‰ Š ‹ Œ . Ž .
  /* 90 */  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // . ‘ ’ “ ” • – —
  /* 98 */  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // ˜ ™ š › œ . ž Ÿ
};
// clang-format on

constexpr char32_t CharacterOf(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHighCharacters[byte - 0x80] : char32_t{byte};
}

// The byte for a character, or '?' when Windows-1252 cannot hold it.
char ByteOf(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
    return static_cast<char>(character);
  for (std::size_t i = 0; i < 32; ++i)
    if (kHighCharacters[i] == character) return static_cast<char>(0x80 + i);
  return '?';
}

// The UTF-8 form of each byte's character (at most three bytes: all lie below U+10000).
struct Utf8Form {
  std::uint8_t Length;
  char Bytes[3];
};

constexpr std::array<Utf8Form, 256> MakeUtf8Forms() {
  std::array<Utf8Form, 256> forms{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char32_t c = CharacterOf(static_cast<unsigned char>(byte));
    Utf8Form& f = forms[byte];
    if (c < 0x80) {
      f = {1, {static_cast<char>(c), 0, 0}};
    } else if (c < 0x800) {
      f = {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
    } else {
      f = {3,
           {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))}};
    }
  }
  return forms;
}
constexpr std::array<Utf8Form, 256> kUtf8Forms = MakeUtf8Forms();
static_assert(kUtf8Forms[0x80].Length == 3 && kUtf8Forms[0x80].Bytes[0] == '\xE2' &&
              kUtf8Forms[0x80].Bytes[1] == '\x82' && kUtf8Forms[0x80].Bytes[2] == '\xAC');

}  // namespace

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  Utf8ToCp1252(utf8, out);
  return out;
}

void Utf8ToCp1252(std::string_view utf8, std::string& out) {
  // Never longer than the input: every character and every bad byte gives one byte.
  out.resize(utf8.size());
  char* o = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time, as most texts are.
    std::uint64_t eight;
    if (n - i >= 8 && (std::memcpy(&eight, s + i, 8), (eight & 0x8080808080808080u) == 0)) {
      std::memcpy(o, s + i, 8);
      o += 8;
      i += 8;
      continue;
    }
    const unsigned char lead = s[i];
    if (lead < 0x80) {
      *o++ = static_cast<char>(lead);
      ++i;
      continue;
    }
    const Utf8Character character = NextUtf8Character(utf8, i);
    if (character.Length == 0) {
      // One "?" for the bad byte alone: decoding starts afresh at the next byte, so each byte
      // of a broken sequence gives its own "?" and a good sequence right after it survives.
      *o++ = '?';
      ++i;
      continue;
    }
    *o++ = ByteOf(character.Code);
    i += character.Length;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::size_t size = 0;
  for (const char b : bytes) size += kUtf8Forms[static_cast<unsigned char>(b)].Length;
  std::string out(size, '\0');
  char* o = out.data();
  for (const char b : bytes) {
    const Utf8Form& form = kUtf8Forms[static_cast<unsigned char>(b)];
    for (std::size_t k = 0; k < form.Length; ++k) *o++ = form.Bytes[k];
  }
  return out;
}

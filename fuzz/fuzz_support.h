// Shared by the fuzz targets: failing loudly on a broken invariant, and checking UTF-8 strictly
// (no overlong forms, no surrogates, nothing above U+10FFFF).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Aborts with a message, so that libFuzzer records the input as a crash.
inline void Require(bool condition, const char* invariant) {
  if (condition) return;
  std::fprintf(stderr, "broken invariant: %s\n", invariant);
  std::abort();
}

// The length of the well-formed UTF-8 character at text[i] and its code point in cp, or 0 when
// no well-formed character starts there. Written apart from text/utf8.h on purpose: it is the
// oracle the targets hold the program's output against, so it shares no code with it.
inline std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& cp) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t length;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
  } else {
    return 0;  // a continuation byte, C0, C1 or F5..FF where a character should begin
  }
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  const std::uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// Code points of a strictly valid UTF-8 text, or -1 when it is not valid.
inline long CountUtf8CodePoints(std::string_view text) {
  long count = 0;
  std::uint32_t cp;
  for (std::size_t i = 0, n; i < text.size(); i += n, ++count)
    if ((n = DecodeUtf8(text, i, cp)) == 0) return -1;
  return count;
}

// Reads the input from the front; past its end every byte is 0.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : Data(data), Size(size) {}
  std::uint8_t Byte() { return Position < Size ? Data[Position++] : 0; }
  std::uint64_t Bytes(int n) {
    std::uint64_t v = 0;
    for (int k = 0; k < n; ++k) v |= std::uint64_t{Byte()} << (8 * k);
    return v;
  }
  std::string_view Rest() {
    const std::string_view rest(reinterpret_cast<const char*>(Data) + Position,
                                Position < Size ? Size - Position : 0);
    Position = Size;
    return rest;
  }

 private:
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t Position = 0;
};

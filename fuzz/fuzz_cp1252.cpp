// Fuzzes the code-page boundary: every byte string survives Windows-1252 -> UTF-8 -> Windows-1252
// unchanged through valid UTF-8, and any bytes read as UTF-8 convert as a plain decoder says
// (a character Windows-1252 lacks and each byte that starts no well-formed character give "?").
// Repairing broken UTF-8 with U+FFFD gives valid UTF-8 that the code page reads the same way.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/fuzz_support.h"
#include "text/cp1252.h"
#include "text/utf8.h"

namespace {

// The byte of each character Windows-1252 holds, learnt from the other direction one byte at
// a time, so that the two directions are checked against each other.
const std::map<std::uint32_t, char>& BytesOfCharacters() {
  static const std::map<std::uint32_t, char> table = [] {
    std::map<std::uint32_t, char> t;
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const std::string utf8 = Cp1252ToUtf8(std::string_view(&byte, 1));
      std::uint32_t cp = 0;
      Require(!utf8.empty() && DecodeUtf8(utf8, 0, cp) == utf8.size(),
              "each byte becomes exactly one character");
      Require(t.emplace(cp, byte).second, "no two bytes share a character");
    }
    return t;
  }();
  return table;
}

std::string ModelUtf8ToCp1252(std::string_view utf8) {
  const auto& table = BytesOfCharacters();
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = DecodeUtf8(utf8, i, cp);
    if (n == 0) {
      out += '?';
      ++i;
      continue;
    }
    const auto found = table.find(cp);
    out += found != table.end() ? found->second : '?';
    i += n;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string utf8 = Cp1252ToUtf8(bytes);
  Require(CountUtf8CodePoints(utf8) == static_cast<long>(bytes.size()),
          "each byte becomes one character of valid UTF-8");
  Require(Utf8ToCp1252(utf8) == bytes, "every byte string survives the round trip");

  Require(Utf8ToCp1252(bytes) == ModelUtf8ToCp1252(bytes),
          "any bytes read as UTF-8 convert as a plain decoder says");

  const std::string repaired = ReplaceInvalidUtf8(bytes);
  Require(CountUtf8CodePoints(repaired) == static_cast<long>(CountUtf8Characters(bytes)),
          "the repair gives valid UTF-8 with a character for each character or broken byte");
  Require(Utf8ToCp1252(repaired) == Utf8ToCp1252(bytes),
          "U+FFFD stands where the code page has \"?\" for a broken byte");
  Require(CountUtf8CodePoints(bytes) < 0 || repaired == bytes, "valid UTF-8 stays as it is");
  return 0;
}

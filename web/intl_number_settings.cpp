// The number settings of a locale from the JavaScript host's Intl (the browser's, or Node's
// under velkaro2-cli): the WebAssembly build's counterpart of locale_number_settings.cpp,
// whose C library has no currency layout. The mapping to order codes is the display library's.
#include <emscripten.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>

#include "display/number_settings.h"

namespace {

// Writes VelkaroLocale.describe's lines for the locale name into the buffer (cut at capacity,
// NUL-terminated); their length in bytes, or -1 when Intl does not know the locale.
// clang-format off
EM_JS(int, DescribeLocale, (const char* name, char* buffer, int capacity), {
  const text = VelkaroLocale.describe(UTF8ToString(name));
  if (text === null) return -1;
  stringToUTF8(text, buffer, capacity);
  return lengthBytesUTF8(text);
});
// clang-format on

int Field(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::optional<NumberSettings> ReadNumberSettings(const std::string& localeName) {
  std::array<char, 256> buffer{};
  const int length = DescribeLocale(localeName.c_str(), buffer.data(), buffer.size());
  if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
  std::array<std::string_view, 9> lines;
  std::string_view rest(buffer.data(), static_cast<std::size_t>(length));
  for (std::string_view& line : lines) {
    const std::size_t end = rest.find('\n');
    line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  const CurrencyLayout layout{Field(lines[3]), Field(lines[4]), Field(lines[5]),
                              Field(lines[6]), Field(lines[7]), Field(lines[8])};
  return MakeNumberSettings(lines[0], lines[1], lines[2], layout);
}

NumberSettings UserNumberSettings() { return ReadNumberSettings("").value_or(NumberSettings{}); }

// Strict UTF-8: counting, cutting and checking characters, and replacing broken bytes.
#include "text/utf8.h"

namespace {

// The bytes a character takes when counted: a broken byte stands for one character alone.
std::size_t CountedLength(std::string_view text, std::size_t at) {
  const std::size_t length = NextUtf8Character(text, at).Length;
  return length == 0 ? 1 : length;
}

}  // namespace

std::size_t CountUtf8Characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) i += CountedLength(text, i);
  return count;
}

std::string_view FirstUtf8Characters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (; end < text.size() && count > 0; --count) end += CountedLength(text, end);
  return text.substr(0, end);
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = NextUtf8Character(text, i).Length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string ReplaceInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = NextUtf8Character(text, i).Length;
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

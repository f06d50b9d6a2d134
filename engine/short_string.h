// Counted texts of fixed capacity: the engine's and the window's working strings.
// Every operation that would make a text longer than its capacity keeps its beginning.
// The accessors are spelt like std::string_view's (size, empty, view), which they stand beside.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/characters.h"

// A mutable text handed to an operation together with its capacity, whatever its owner.
class TextRef {
 public:
  TextRef(char* bytes, std::uint8_t* length, std::size_t capacity)
      : Chars(bytes), Length(length), Capacity(capacity) {}

  std::size_t capacity() const { return Capacity; }
  std::string_view view() const { return {Chars, *Length}; }
  void Assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), Capacity);
    std::memmove(Chars, text.data(), n);
    *Length = static_cast<std::uint8_t>(n);
  }

 private:
  char* Chars;
  std::uint8_t* Length;
  std::size_t Capacity;
};

template <std::size_t Capacity>
class ShortString {
  static_assert(Capacity >= 1 && Capacity <= 255, "a short string holds at most 255 characters");

 public:
  static constexpr std::size_t kCapacity = Capacity;

  constexpr ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: texts convert implicitly

  std::size_t size() const { return Length; }
  bool empty() const { return Length == 0; }
  const char* data() const { return Chars; }
  char* data() { return Chars; }
  char operator[](std::size_t i) const { return Chars[i]; }
  char& operator[](std::size_t i) { return Chars[i]; }
  std::string_view view() const { return {Chars, Length}; }
  TextRef Ref() { return TextRef(Chars, &Length, Capacity); }

  void Clear() { Length = 0; }
  void Assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), Capacity);
    std::memmove(Chars, text.data(), n);
    Length = static_cast<std::uint8_t>(n);
  }
  void Append(std::string_view text) {
    const std::size_t n = std::min(text.size(), Capacity - Length);
    std::memmove(Chars + Length, text.data(), n);
    Length = static_cast<std::uint8_t>(Length + n);
  }
  void Append(char c) {
    if (Length < Capacity) Chars[Length++] = c;
  }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }

 private:
  std::uint8_t Length = 0;
  char Chars[Capacity] = {};
};

using Text255 = ShortString<255>;

// The letters a..z become A..Z; every other byte, accented letters included, stays.
constexpr char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

template <std::size_t Capacity>
ShortString<Capacity> UpperCopy(const ShortString<Capacity>& text) {
  ShortString<Capacity> copy = text;
  for (std::size_t i = 0; i < copy.size(); ++i) copy[i] = UpperCase(copy[i]);
  return copy;
}

// Removes the blanks around an entry (every character of code 0 to 32) at both ends.
template <std::size_t Capacity>
void TrimText(ShortString<Capacity>& text) {
  text.Assign(TrimBlanks(text.view()));
}

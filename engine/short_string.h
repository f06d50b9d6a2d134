// Counted texts of fixed capacity: the engine's and the window's working strings.
// Every operation that would make a text longer than its capacity keeps its beginning.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A mutable text handed to an operation together with its capacity, whatever its owner.
class TextRef {
 public:
  TextRef(char* bytes, std::uint8_t* length, std::size_t capacity)
      : bytes_(bytes), length_(length), capacity_(capacity) {}

  std::size_t capacity() const { return capacity_; }
  std::string_view view() const { return {bytes_, *length_}; }
  void Assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), capacity_);
    std::memmove(bytes_, text.data(), n);
    *length_ = static_cast<std::uint8_t>(n);
  }

 private:
  char* bytes_;
  std::uint8_t* length_;
  std::size_t capacity_;
};

template <std::size_t Capacity>
class ShortString {
  static_assert(Capacity >= 1 && Capacity <= 255, "a short string holds at most 255 characters");

 public:
  static constexpr std::size_t kCapacity = Capacity;

  constexpr ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: texts convert implicitly

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* data() const { return bytes_; }
  char* data() { return bytes_; }
  char operator[](std::size_t i) const { return bytes_[i]; }
  char& operator[](std::size_t i) { return bytes_[i]; }
  std::string_view view() const { return {bytes_, length_}; }
  TextRef Ref() { return TextRef(bytes_, &length_, Capacity); }

  void Clear() { length_ = 0; }
  void Assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), Capacity);
    std::memmove(bytes_, text.data(), n);
    length_ = static_cast<std::uint8_t>(n);
  }
  void Append(std::string_view text) {
    const std::size_t n = std::min(text.size(), Capacity - length_);
    std::memmove(bytes_ + length_, text.data(), n);
    length_ = static_cast<std::uint8_t>(length_ + n);
  }
  void Append(char c) {
    if (length_ < Capacity) bytes_[length_++] = c;
  }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }

 private:
  std::uint8_t length_ = 0;
  char bytes_[Capacity] = {};
};

using Text255 = ShortString<255>;
using Name5 = ShortString<5>;

// The letters a..z become A..Z; every other byte, accented letters included, stays.
template <std::size_t Capacity>
ShortString<Capacity> UpperCopy(const ShortString<Capacity>& text) {
  ShortString<Capacity> copy = text;
  for (std::size_t i = 0; i < copy.size(); ++i)
    if (copy[i] >= 'a' && copy[i] <= 'z') copy[i] = static_cast<char>(copy[i] - 'a' + 'A');
  return copy;
}

// Removes every character of code 0 to 32 from the end, then from the start.
template <std::size_t Capacity>
void TrimText(ShortString<Capacity>& text) {
  std::string_view v = text.view();
  auto blankish = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!v.empty() && blankish(v.back())) v.remove_suffix(1);
  while (!v.empty() && blankish(v.front())) v.remove_prefix(1);
  text.Assign(v);
}

// Most literals have at most 19 significant digits and a small power of ten: both are exact
// Ext80 values, so one correctly rounded multiplication or division gives the correctly
// rounded result. Everything else goes to DecimalToExt80, correctly rounded at any length.
#include "engine/number/number_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "engine/number/decimal_conversion.h"

namespace {

// 10^0 .. 10^27 = 5^k * 2^k: 5^27 < 2^64, so every one of them is exact in a 64-bit significand.
constexpr int kExactPowers = 28;
constexpr auto kPowersOfTen = [] {
  std::array<Ext80, kExactPowers> powers{};
  std::uint64_t five = 1;
  for (int k = 0; k < kExactPowers; ++k, five *= 5) {
    const int shift = std::countl_zero(five);
    powers[k] = MakeExt80(static_cast<std::uint16_t>(kExt80Bias + 63 + k - shift), five << shift);
  }
  return powers;
}();

constexpr int kSignificandDigits = 19;  // 10^19 - 1 < 2^64
constexpr int kExponentDigits = 5;

// The literal's digits without the separator, and its exponent: the digits joined in place for
// the engine's lines, which hold at most 255 characters, so that an evaluation allocates
// nothing; longer texts come only from the fields of a cells file.
Ext80 ReadSlowly(std::string_view literal) {
  const std::size_t e = std::min(literal.find('E'), literal.size());
  std::int32_t power = 0;
  if (e < literal.size()) {
    const bool negative = literal[e + 1] == '-';
    for (std::size_t k = e + 1 + (literal[e + 1] == '+' || negative); k < literal.size(); ++k)
      power = power * 10 + (literal[k] - '0');
    if (negative) power = -power;
  }
  const std::size_t separator = std::min(literal.find_first_of(".,"), e);
  const std::string_view whole = literal.substr(0, separator);
  const std::string_view fraction =
      separator < e ? literal.substr(separator + 1, e - separator - 1) : std::string_view();
  power -= static_cast<std::int32_t>(fraction.size());
  Ext80Bits bits;
  if (fraction.empty()) {
    bits = DecimalToExt80(whole, power);
  } else if (char joined[256]; whole.size() + fraction.size() <= sizeof joined) {
    whole.copy(joined, whole.size());
    fraction.copy(joined + whole.size(), fraction.size());
    bits = DecimalToExt80(std::string_view(joined, whole.size() + fraction.size()), power);
  } else {
    bits = DecimalToExt80(std::string(whole) + std::string(fraction), power);
  }
  return MakeExt80(bits.SignExponent, bits.Significand);
}

unsigned DigitOf(char c) { return static_cast<unsigned>(c - '0'); }  // above 9: no digit

// The digits of a literal as they are read.
struct Digits {
  std::uint64_t Significand = 0;
  int Count = 0;      // significant digits in Significand
  int Scale = 0;      // the power of ten that Significand is multiplied by
  bool Exact = true;  // no nonzero digit fell beyond Significand

  // Takes the digits from text[i] on and gives the position after them.
  std::size_t Take(std::string_view text, std::size_t i, bool afterPoint) {
    for (; i < text.size(); ++i) {
      const unsigned d = DigitOf(text[i]);
      if (d > 9) break;
      if (Count < kSignificandDigits) {
        Significand = Significand * 10 + d;
        Count += Significand != 0;  // leading zeros carry no digit
        Scale -= afterPoint;
      } else {  // Significand is full: only zeros may follow for the fast way
        Exact = Exact && d == 0;
        Scale += !afterPoint;
      }
    }
    return i;
  }
};

}  // namespace

Literal ScanLiteral(std::string_view text) {
  Literal literal;
  Digits digits;
  std::size_t i = digits.Take(text, 0, false);
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    literal.HasSeparator = true;
    i = digits.Take(text, i + 1, true);
  }
  if (i < text.size() && text[i] == 'E') {
    literal.HasExponent = true;
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int exponent = 0, taken = 0;
    for (; taken < kExponentDigits && i < text.size() && DigitOf(text[i]) <= 9; ++taken, ++i)
      exponent = exponent * 10 + static_cast<int>(DigitOf(text[i]));
    literal.Converted = taken > 0;
    digits.Scale += negative ? -exponent : exponent;
  }
  literal.Length = i;
  if (!literal.Converted || digits.Significand == 0) return literal;
  const int scale = digits.Scale;
  if (digits.Exact && scale > -kExactPowers && scale < kExactPowers) {
    const Ext80 whole = static_cast<Ext80>(digits.Significand);
    literal.Value = scale >= 0 ? whole * kPowersOfTen[scale] : whole / kPowersOfTen[-scale];
  } else {
    literal.Value = ReadSlowly(text.substr(0, i));
  }
  return literal;
}

Ext80 ReadDecimal(std::string_view text) { return ScanLiteral(text).Value; }

// Most literals have at most 19 significant digits and a small power of ten: both are exact
// Ext80 values, so one correctly rounded multiplication or division gives the correctly
// rounded result. Everything else goes through the C library under the "C" locale.
#include "number_reader.h"

#include <locale.h>

#include <cstdint>
#include <cstdlib>

namespace {

// 10^0 .. 10^27: 5^27 < 2^64, so every one of them is exact in a 64-bit significand.
constexpr int kExactPowers = 28;
constexpr Ext80 kPowersOfTen[kExactPowers] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                              1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                              1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                              1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

constexpr int kSignificandDigits = 19;  // 10^19 - 1 < 2^64
constexpr int kExponentDigits = 5;

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// The C library's reading of the literal, with a decimal comma written as a point.
Ext80 ReadSlowly(std::string_view text) {
  char buffer[256 + 1];
  std::size_t n = 0;
  for (; n < text.size() && n < sizeof buffer - 1; ++n) buffer[n] = text[n] == ',' ? '.' : text[n];
  buffer[n] = '\0';
  return strtold_l(buffer, nullptr, CLocale());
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

void PrepareNumberReader() { (void)CLocale(); }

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

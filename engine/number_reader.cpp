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

}  // namespace

void PrepareNumberReader() { (void)CLocale(); }

Literal ScanLiteral(std::string_view text) {
  Literal literal;
  std::uint64_t significand = 0;
  int digits = 0;     // significant digits gathered in significand
  int scale = 0;      // power of ten that significand is multiplied by
  bool exact = true;  // no nonzero digit fell beyond the significand
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const unsigned d = DigitOf(c);
    if (d > 9) {
      if ((c != '.' && c != ',') || literal.HasSeparator) break;
      literal.HasSeparator = true;
    } else if (digits == 0 && d == 0) {  // leading zeros carry no digit
      scale -= literal.HasSeparator;
    } else if (digits == kSignificandDigits) {  // full: only zeros may follow exactly
      exact = exact && d == 0;
      scale += !literal.HasSeparator;
    } else {
      significand = significand * 10 + d;
      ++digits;
      scale -= literal.HasSeparator;
    }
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
    scale += negative ? -exponent : exponent;
  }
  literal.Length = i;
  if (!literal.Converted || significand == 0) return literal;
  if (exact && scale > -kExactPowers && scale < kExactPowers) {
    const Ext80 whole = static_cast<Ext80>(significand);
    literal.Value = scale >= 0 ? whole * kPowersOfTen[scale] : whole / kPowersOfTen[-scale];
  } else {
    literal.Value = ReadSlowly(text.substr(0, i));
  }
  return literal;
}

Ext80 ReadDecimal(std::string_view text) { return ScanLiteral(text).Value; }

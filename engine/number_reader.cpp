// Most literals have at most 19 significant digits and a small power of ten: both are exact
// Ext80 values, so one correctly rounded multiplication or division gives the correctly
// rounded result. Everything else goes through the C library under the "C" locale.
#include "number_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// 10^0 .. 10^27: 5^27 < 2^64, so every one of them is exact in a 64-bit significand.
constexpr int kExactPowers = 28;
constexpr Ext80 kPowersOfTen[kExactPowers] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

Ext80 ReadSlowly(std::string_view text) {
  char buffer[300];
  const std::size_t n = text.size() < sizeof buffer - 1 ? text.size() : sizeof buffer - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return strtold_l(buffer, nullptr, CLocale());
}

}  // namespace

void PrepareNumberReader() { (void)CLocale(); }

Ext80 ReadDecimal(std::string_view text) {
  std::uint64_t significand = 0;
  int digits = 0;          // significant digits gathered in significand
  int scale = 0;           // power of ten that significand is multiplied by
  bool afterPoint = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    const char c = text[i];
    if (c == '.') {
      afterPoint = true;
      continue;
    }
    const int d = c - '0';
    if (digits == 0 && d == 0) {  // leading zeros carry no digit
      if (afterPoint) --scale;
      continue;
    }
    if (digits == 19) {  // the significand is full: only zeros may follow
      if (d != 0) return ReadSlowly(text);
      if (!afterPoint) ++scale;
      continue;
    }
    significand = significand * 10 + static_cast<std::uint64_t>(d);
    ++digits;
    if (afterPoint) --scale;
  }
  if (i < text.size()) {  // the exponent: a sign and one to five digits
    ++i;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    int exponent = 0;
    for (; i < text.size(); ++i) exponent = exponent * 10 + (text[i] - '0');
    scale += negative ? -exponent : exponent;
  }
  if (significand == 0) return 0;
  if (scale > -kExactPowers && scale < kExactPowers) {
    const Ext80 exact = static_cast<Ext80>(significand);
    return scale >= 0 ? exact * kPowersOfTen[scale] : exact / kPowersOfTen[-scale];
  }
  return ReadSlowly(text);
}

// Reads a locale's number-format settings from the C library (glibc's nl_langinfo items,
// including the currency layout), for the native builds.
#include "display/number_settings.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A locale text in UTF-8. Texts of a locale with another character set (fr_FR.ISO-8859-1's
// no-break space, for instance) are converted; empty when that fails.
std::string ToUtf8(const char* text, const char* codeset) {
  const std::string_view bytes = text ? text : "";
  if (IsAscii(bytes) || std::strcmp(codeset, "UTF-8") == 0) return std::string(bytes);
  iconv_t cd = iconv_open("UTF-8", codeset);
  if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return {};
  std::string in(bytes);
  std::string out(in.size() * 4 + 4, '\0');
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

// The one-byte monetary fields come as a pointer to the byte itself, so 0 is a value, not an
// empty text. glibc stores "not available" as 0xFF, which localeconv reports as CHAR_MAX.
int ByteField(locale_t locale, nl_item item) {
  const char* text = nl_langinfo_l(item, locale);
  if (text == nullptr) return CHAR_MAX;
  const auto byte = static_cast<unsigned char>(text[0]);
  return byte == 0xFF ? CHAR_MAX : static_cast<signed char>(byte);
}

}  // namespace

std::optional<NumberSettings> ReadNumberSettings(const std::string& localeName) {
  // Only the categories the settings come from: a missing locale named for an unrelated one
  // (LC_TIME, say) must not cost the user the number settings, and start-up loads less.
  const int categories = LC_CTYPE_MASK | LC_NUMERIC_MASK | LC_MONETARY_MASK;
  locale_t locale = newlocale(categories, localeName.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return std::nullopt;
  const char* codeset = nl_langinfo_l(CODESET, locale);
  if (codeset == nullptr) codeset = "";
  const CurrencyLayout layout{
      ByteField(locale, __P_CS_PRECEDES),  ByteField(locale, __P_SEP_BY_SPACE),
      ByteField(locale, __P_SIGN_POSN),    ByteField(locale, __N_CS_PRECEDES),
      ByteField(locale, __N_SEP_BY_SPACE), ByteField(locale, __N_SIGN_POSN),
  };
  // The numeric thousands separator, not the monetary one: the result line has one number
  // layout, which the currency layout embeds.
  const std::string decimalPoint = ToUtf8(nl_langinfo_l(RADIXCHAR, locale), codeset);
  const std::string thousandsSep = ToUtf8(nl_langinfo_l(THOUSEP, locale), codeset);
  const std::string currencySymbol = ToUtf8(nl_langinfo_l(__CURRENCY_SYMBOL, locale), codeset);
  NumberSettings settings = MakeNumberSettings(decimalPoint, thousandsSep, currencySymbol, layout);
  freelocale(locale);
  return settings;
}

NumberSettings UserNumberSettings() { return ReadNumberSettings("").value_or(NumberSettings{}); }

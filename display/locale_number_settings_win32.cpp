// Reads a locale's number-format settings from Windows' own locale data (GetLocaleInfoEx), whose
// currency orders are the result line's currency order codes themselves.
#include <windows.h>

#include <climits>
#include <string>

#include "display/number_settings.h"
#include "text/utf16_win32.h"

namespace {

std::string Text(const wchar_t* locale, LCTYPE item) {
  wchar_t buffer[LOCALE_NAME_MAX_LENGTH + 16] = {};
  if (::GetLocaleInfoEx(locale, item, buffer, sizeof buffer / sizeof buffer[0]) == 0) return {};
  return WideToUtf8(buffer);
}

// An order code, or -1 when Windows gives none in the range.
int Code(const wchar_t* locale, LCTYPE item, int highest) {
  DWORD value = 0;
  if (::GetLocaleInfoEx(locale, item | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value),
                        sizeof value / sizeof(wchar_t)) == 0)
    return -1;
  return value <= static_cast<DWORD>(highest) ? static_cast<int>(value) : -1;
}

// A Windows locale name for the name given: "de-DE" as it is, and the C library's "de_DE.UTF-8"
// or "de_DE@euro" as the same language and region, so that scripts name a locale alike on both.
std::wstring WindowsLocaleName(const std::string& name) {
  std::wstring wide;
  for (const char c : name) {
    if (c == '.' || c == '@') break;
    wide += c == '_' ? L'-' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  return wide;
}

constexpr CurrencyLayout kNoLayout{CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX};

}  // namespace

std::optional<NumberSettings> ReadNumberSettings(const std::string& localeName) {
  // The C locale, as the C library has it: "." and no thousands separator or currency.
  if (localeName == "C" || localeName == "POSIX" || localeName.starts_with("C."))
    return MakeNumberSettings(".", "", "", kNoLayout);
  const std::wstring name = WindowsLocaleName(localeName);
  const wchar_t* locale = localeName.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str();
  if (!localeName.empty() && !::IsValidLocaleName(locale)) return std::nullopt;
  NumberSettings settings = MakeNumberSettings(Text(locale, LOCALE_SDECIMAL),
                                               Text(locale, LOCALE_STHOUSAND),
                                               Text(locale, LOCALE_SCURRENCY), kNoLayout);
  const int positive = Code(locale, LOCALE_ICURRENCY, 3);
  const int negative = Code(locale, LOCALE_INEGCURR, 15);
  if (positive >= 0) settings.PositiveCurrencyOrder = positive;
  if (negative >= 0) settings.NegativeCurrencyOrder = negative;
  return settings;
}

NumberSettings UserNumberSettings() { return ReadNumberSettings("").value_or(NumberSettings{}); }

// The settings read from Windows' locale data (GetLocaleInfoEx), as Wine 8 has it: its tables
// differ from glibc's (en-US, fr-FR and nl-NL write negative amounts in parentheses, fr-FR groups
// with a no-break space, de-CH puts CHF after the number), and from one Windows version to another,
// so these cases pin the reading, not the data.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "display/number_settings.h"
#include "tests/support/case_name.h"

namespace {

struct LocaleCase {
  const char* Name;
  const char* Locale;
  NumberSettings Expected;
};

// clang-format off
const LocaleCase kLocaleCases[] = {
  // name            locale          decimal  thousands  symbol     pos neg
  {"en_US",          "en-US",        {".",    ",",       "$",       0,  0}},   // ($1)
  {"de_DE",          "de-DE",        {",",    ".",       "\u20AC",  3,  8}},
  {"fr_FR",          "fr-FR",        {",",    "\u00A0",  "\u20AC",  3,  15}},  // (1 €)
  {"de_CH",          "de-CH",        {".",    "\u2019",  "CHF",     3,  8}},
  {"nl_NL",          "nl-NL",        {",",    ".",       "\u20AC",  2,  14}},  // (€ 1)
  // The C library's names mean the same language and region.
  {"de_DE_glibc",    "de_DE.UTF-8",  {",",    ".",       "\u20AC",  3,  8}},
  {"C",              "C",            {".",    ",",       "",        0,  0}},
  {"C_UTF8",         "C.UTF-8",      {".",    ",",       "",        0,  0}},
};
// clang-format on

class RealLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(RealLocale, ReadsSettings) {
  const LocaleCase& c = GetParam();
  const std::optional<NumberSettings> settings = ReadNumberSettings(c.Locale);
  ASSERT_TRUE(settings) << c.Locale;
  EXPECT_EQ(settings->DecimalSeparator, c.Expected.DecimalSeparator);
  EXPECT_EQ(settings->ThousandsSeparator, c.Expected.ThousandsSeparator);
  EXPECT_EQ(settings->CurrencySymbol, c.Expected.CurrencySymbol);
  EXPECT_EQ(settings->PositiveCurrencyOrder, c.Expected.PositiveCurrencyOrder);
  EXPECT_EQ(settings->NegativeCurrencyOrder, c.Expected.NegativeCurrencyOrder);
}

INSTANTIATE_TEST_SUITE_P(Installed, RealLocale, testing::ValuesIn(kLocaleCases),
                         CaseName<LocaleCase>);

TEST(ReadNumberSettings, UnknownLocaleGivesNothing) {
  EXPECT_FALSE(ReadNumberSettings("xx_XX.NO-SUCH-CODESET").has_value());
}

// The currency orders are Windows' own codes, taken as they are: what the locale reports for
// LOCALE_ICURRENCY and LOCALE_INEGCURR is what the result line uses.
TEST(ReadNumberSettings, OrdersAreTheLocalesOwnCodes) {
  for (const wchar_t* name : {L"en-US", L"de-DE", L"fr-FR", L"de-CH", L"nl-NL", L"ja-JP"}) {
    DWORD positive = 0, negative = 0;
    ASSERT_NE(::GetLocaleInfoEx(name, LOCALE_ICURRENCY | LOCALE_RETURN_NUMBER,
                                reinterpret_cast<LPWSTR>(&positive), 2), 0);
    ASSERT_NE(::GetLocaleInfoEx(name, LOCALE_INEGCURR | LOCALE_RETURN_NUMBER,
                                reinterpret_cast<LPWSTR>(&negative), 2), 0);
    char narrow[16] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof narrow, nullptr, nullptr);
    const std::optional<NumberSettings> settings = ReadNumberSettings(narrow);
    ASSERT_TRUE(settings) << narrow;
    EXPECT_EQ(settings->PositiveCurrencyOrder, static_cast<int>(positive)) << narrow;
    EXPECT_EQ(settings->NegativeCurrencyOrder, static_cast<int>(negative)) << narrow;
  }
}

// The user's settings come from the user's locale, whatever LC_ALL or LANG say.
TEST(UserSettings, FollowTheUsersLocaleNotTheEnvironment) {
  const std::optional<NumberSettings> user = ReadNumberSettings("");
  ASSERT_TRUE(user);
  EXPECT_EQ(UserNumberSettings(), *user);
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  ASSERT_GT(::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH), 0);
  char narrow[LOCALE_NAME_MAX_LENGTH] = {};
  ::WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof narrow, nullptr, nullptr);
  EXPECT_EQ(ReadNumberSettings(narrow), user) << narrow;
}

}  // namespace

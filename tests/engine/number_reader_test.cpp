// Decimal literals: correctly rounded (the compiler's own reading of the same literal is the
// reference), both fast and slow paths, and independent of the process locale.
#include "engine/number/number_reader.h"

#include <clocale>
#include <cstdlib>

#include "tests/engine/engine_test_support.h"

namespace {

// CTest runs the reader's tests once more under a German locale, named in VELKARO_TEST_LOCALE:
// every test of that run then reads literals under it, as under a window whose toolkit set the
// user's locale. A locale the system lacks fails that run rather than letting it pass without
// German (scripts/install-deps.sh makes the locales the tests pin).
class LocaleOfTheRun : public testing::Environment {
 public:
  void SetUp() override {
    const char* wanted = std::getenv("VELKARO_TEST_LOCALE");
    if (wanted == nullptr || *wanted == '\0') return;
    ASSERT_NE(std::setlocale(LC_ALL, wanted), nullptr)
        << "the locale " << wanted << " is not installed (scripts/install-deps.sh makes it)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << wanted << " has no decimal comma";
  }
};
[[maybe_unused]] testing::Environment* const kLocaleOfTheRun =
    testing::AddGlobalTestEnvironment(new LocaleOfTheRun);

struct LiteralCase {
  std::string name;
  std::string text;
  Ext80 value;
};

class NumberReader : public testing::TestWithParam<LiteralCase> {};

TEST_P(NumberReader, RoundsCorrectly) {
  EXPECT_TRUE(Near(ReadDecimal(GetParam().text), GetParam().value, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Literals, NumberReader,
    testing::Values(
        LiteralCase{"Tenth", "0.1", 0.1L}, LiteralCase{"Whole", "12345", 12345.0L},
        LiteralCase{"TrailingPoint", "5.", 5.0L},
        LiteralCase{"LeadingZeros", "000.00123", 0.00123L},
        LiteralCase{"NineteenDigits", "1234567890123456789", 1234567890123456789.0L},
        LiteralCase{"TwentyDigitsSlowPath", "12345678901234567891", 12345678901234567891.0L},
        LiteralCase{"TrailingZerosStayFast", "1000000000000000000000000", 1e24L},
        LiteralCase{"ExactPowerLimit", "7E27", 7e27L},
        LiteralCase{"PastExactPowers", "7E28", 7e28L},
        LiteralCase{"SmallScale", "123.456E-20", 123.456e-20L},
        LiteralCase{"TieToEven", "18446744073709551617", 18446744073709551617.0L},
        LiteralCase{"AboveTie", "18446744073709551619", 18446744073709551619.0L},
        LiteralCase{"LongMantissa", "3.14159265358979323846264338327950288",
                    3.14159265358979323846264338327950288L},
        LiteralCase{"LargestFinite", "1.18973149535723176502E4932", 1.18973149535723176502e4932L},
        LiteralCase{"Denormal", "3.6E-4951", 3.6e-4951L},
        LiteralCase{"BelowDenormals", "1E-4952", 0.0L},
        LiteralCase{"ZeroWithExponent", "0E99999", 0.0L},
        LiteralCase{"FiveExponentDigits", "1E-00001", 0.1L}),
    CaseName<LiteralCase>);

TEST(NumberReader, BeyondRangeIsInfinite) {
  EXPECT_TRUE(IsInfinity(ReadDecimal("1.2E4932")));
  EXPECT_TRUE(IsInfinity(ReadDecimal("1E99999")));
}

// The window's toolkit sets the process locale from the user's environment; under a German
// locale the C library's plain strtold would read "1.5" as 1. CTest runs this suite once more
// with LC_ALL=de_DE.UTF-8.
TEST(LocaleIndependence, LiteralsReadTheSameUnderTheUsersLocale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const char* name = std::setlocale(LC_ALL, "");
  const std::string locale = name != nullptr ? name : "";
  if (const char* wanted = std::getenv("VELKARO_TEST_LOCALE"); wanted && *wanted) {
    EXPECT_EQ(locale, wanted) << "the run's locale is not in force";
  }
  if (locale.find("de_DE") != std::string::npos) {
    EXPECT_EQ(std::strtold("1.5", nullptr), 1.0L) << "the locale's decimal comma is not in force";
  }
  Engine engine;
  for (const char* text : {"1.5", "1,5", "15E-1", "0.15E1"}) {
    const Outcome out = EvaluateText(engine, text);
    EXPECT_EQ(out.status, 1) << text;
    EXPECT_TRUE(Near(out.value, 1.5L, 0)) << text;
  }
  EXPECT_TRUE(Near(ReadDecimal("2.718281828459045235360287"), 2.718281828459045235360287L, 0));
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace

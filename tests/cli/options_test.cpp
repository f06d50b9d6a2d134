// velkaro2-cli's options as the arguments alone give them: each argument list and the options it
// means, or the usage error it is; and the locale's settings under the user's overrides.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tests/support/case_name.h"

// What a failed comparison shows: every field that differs from the defaults.
std::ostream& operator<<(std::ostream& os, const CliOptions& o) {
  // A default-made object to compare with, for fields whose default is not written out here. A
  // change of the default display mode, digits text or current cell then needs no edit in this
  // printer.
  const CliOptions plain;
  os << "{";
  if (o.Help) os << " Help";
  if (o.Version) os << " Version";
  if (o.Json) os << " Json";
  if (o.Radians) os << " Radians";
  if (o.SwapCommas) os << " SwapCommas";
  if (o.Display != plain.Display) os << " Display=" << static_cast<int>(o.Display);
  if (o.DigitsText != plain.DigitsText) os << " DigitsText=" << o.DigitsText;
  // Tests whether a name was given, not whether it has text. The argument "--locale=" gives an
  // empty name, which prints as " LocaleName=" and so stays distinct from no --locale at all.
  if (o.LocaleName) os << " LocaleName=" << *o.LocaleName;
  // Each override is optional too, and the tests below ask only for presence. An order of 0 given
  // by the user is therefore still printed, although 0 as a plain number would count as false.
  const SettingsOverrides& v = o.Overrides;
  if (v.DecimalSeparator) os << " DecimalSeparator=" << *v.DecimalSeparator;
  if (v.ThousandsSeparator) os << " ThousandsSeparator=" << *v.ThousandsSeparator;
  if (v.CurrencySymbol) os << " CurrencySymbol=" << *v.CurrencySymbol;
  if (v.PositiveCurrencyOrder) os << " PositiveCurrencyOrder=" << *v.PositiveCurrencyOrder;
  if (v.NegativeCurrencyOrder) os << " NegativeCurrencyOrder=" << *v.NegativeCurrencyOrder;
  if (!o.CellsFile.empty()) os << " CellsFile=" << o.CellsFile;
  // Printed as a number because the character itself may be invisible: a tab shows as 9, a
  // semicolon as 59.
  if (o.CellSeparator != 0) os << " CellSeparator=" << static_cast<int>(o.CellSeparator);
  if (o.CurrentCell != plain.CurrentCell)
    os << " CurrentCell=" << o.CurrentCell.Column << o.CurrentCell.Row;
  if (o.RoundRangesToCents) os << " RoundRangesToCents";
  // The brackets show where each expression begins and ends. The arguments "1" and "2" print as "
  // [1] [2]", while the single argument "1 2" prints as " [1 2]".
  for (const std::string& e : o.Expressions) os << " [" << e << "]";
  return os << " }";
}

// The printers stand outside the unnamed namespace because GoogleTest finds them by
// argument-dependent lookup, in the namespace of the type printed. Moved inside it, they would no
// longer be found that way.
std::ostream& operator<<(std::ostream& os, const UsageError& e) {
  return os << "usage error: " << e.Message;
}

// The values come in the order in which the tables below initialise them, so kEnglish prints as
// "{. , $ 0 1}" and can be held against its row.
std::ostream& operator<<(std::ostream& os, const NumberSettings& s) {
  return os << "{" << s.DecimalSeparator << " " << s.ThousandsSeparator << " " << s.CurrencySymbol
            << " " << s.PositiveCurrencyOrder << " " << s.NegativeCurrencyOrder << "}";
}

namespace {

// An expected CliOptions names only what the arguments change. Fields left out keep their
// defaults, so a row needs no entry for an option it expects to be untouched.
struct OptionsCase {
  std::string Name;
  // The arguments without the program's name: the first element is already an option or an
  // expression. The views point into string literals, which live as long as the program.
  std::vector<std::string_view> Args;
  // Variants compare the alternative they hold before its value, so options returned where an
  // error is expected fail the case, and the reverse.
  std::variant<CliOptions, UsageError> Expected;
};

// The DigitsTooLong row copies this string while kCases is being initialised. Within one source
// file that happens in the order of definition, so the text is there in time; a definition in
// another file would give no such order.
const std::string kDigitsRule =
    "--digits takes what the digits box takes: at most two characters, a number or \"$\" and "
    "a hexadecimal digit";

// clang-format off
const OptionsCase kCases[] = {
  {"NoArguments",              {},
                               CliOptions{}},
  {"ExpressionsLikeOptions",   {"1+2", "-2^2", "-PI", "-x", "-"},
                               CliOptions{.Expressions = {"1+2", "-2^2", "-PI", "-x", "-"}}},
  {"ShortHelpAndVersion",      {"-h", "-V"},
                               CliOptions{.Help = true, .Version = true}},
  {"DoubleDashEndsOptions",    {"--json", "--", "--rad", "-h"},
                               CliOptions{.Json = true, .Expressions = {"--rad", "-h"}}},
  {"EveryFlag",                {"--help", "--version", "--json", "--rad", "--swap", "--cells",
                                "t.csv", "--cents"},
                               CliOptions{.Help = true, .Version = true, .Json = true,
                                          .Radians = true, .SwapCommas = true,
                                          .CellsFile = "t.csv", .RoundRangesToCents = true}},
  {"ValueAttachedOrNext",      {"--display=nu", "--digits", "$A", "1"},
                               CliOptions{.Display = DisplayLayout::kNumber, .DigitsText = "$A",
                                          .Expressions = {"1"}}},
  {"DisplayLongName",          {"--display", "currency"},
                               CliOptions{.Display = DisplayLayout::kCurrency}},
  {"LaterOptionWins",          {"--display", "ex", "--display=fx"},
                               CliOptions{.Display = DisplayLayout::kFixed}},
  {"ValueLikeAnOption",        {"--digits", "-1", "--locale", "--json"},
                               CliOptions{.DigitsText = "-1", .LocaleName = "--json"}},
  {"LocaleNamedNotLoaded",     {"--locale", "xx_YY.nothing"},
                               CliOptions{.LocaleName = "xx_YY.nothing"}},
  {"EmptyLocaleIsTheUsers",    {"--locale="},
                               CliOptions{.LocaleName = ""}},
  {"Overrides",                {"--decimal-separator", ",", "--thousands-separator=.",
                                "--currency-symbol", "€", "--currency-order", "3",
                                "--negative-currency-order=15"},
                               CliOptions{.Overrides = {",", ".", "€", 3, 15}}},
  {"EqualSeparatorsParse",     {"--decimal-separator", "'", "--thousands-separator", "'"},
                               CliOptions{.Overrides = {"'", "'", {}, {}, {}}}},
  {"Cells",                    {"--cells", "a.csv", "--current", "b12", "--cents"},
                               CliOptions{.CellsFile = "a.csv", .CurrentCell = {'B', 12},
                                          .RoundRangesToCents = true}},
  {"SeparatorNamed",           {"--cells", "a.csv", "--separator", "semicolon"},
                               CliOptions{.CellsFile = "a.csv", .CellSeparator = ';'}},
  {"SeparatorCharacter",       {"--separator=,", "--cells=a.csv"},
                               CliOptions{.CellsFile = "a.csv", .CellSeparator = ','}},
  {"SeparatorTab",             {"--cells", "a.csv", "--separator", "tab"},
                               CliOptions{.CellsFile = "a.csv", .CellSeparator = '\t'}},
  {"FlagWithValue",            {"--json=yes"},
                               UsageError{"option --json takes no value"}},
  {"MissingValue",             {"1", "--digits"},
                               UsageError{"option --digits needs a value"}},
  {"UnknownOption",            {"--frobnicate=1"},
                               UsageError{"unknown option --frobnicate"}},
  {"FirstErrorCounts",         {"--frobnicate", "--json=1"},
                               UsageError{"unknown option --frobnicate"}},
  {"UnknownDisplay",           {"--display", "hex"},
                               UsageError{"unknown display mode 'hex'"}},
  {"DigitsTooLong",            {"--digits", "123"},
                               UsageError{kDigitsRule}},
  {"OrderOutOfRange",          {"--currency-order", "4"},
                               UsageError{"--currency-order takes a number from 0 to 3"}},
  {"OrderNotANumber",          {"--negative-currency-order", "1x"},
                               UsageError{"--negative-currency-order takes a number from 0 to 15"}},
  {"SeparatorTooLong",         {"--thousands-separator", "ab"},
                               UsageError{"--thousands-separator must be one character"}},
  {"SymbolTooLong",            {"--currency-symbol", "ABCDEFGHIJKLM"},
                               UsageError{"--currency-symbol must have 1 to 12 characters"}},
  {"EmptyCellsFile",           {"--cells="},
                               UsageError{"--cells takes the name of a CSV file"}},
  {"CurrentOutsideTheTable",   {"--cells", "a.csv", "--current", "A100"},
                               UsageError{"--current takes a cell from A1 to Z99"}},
  {"CurrentWithoutCells",      {"--current", "B3"},
                               UsageError{"--current needs --cells"}},
  {"CentsWithoutCells",        {"--cents"},
                               UsageError{"--cents needs --cells"}},
  {"SeparatorWithoutCells",    {"--separator", "comma"},
                               UsageError{"--separator needs --cells"}},
  {"SeparatorUnknown",         {"--cells", "a.csv", "--separator", "|"},
                               UsageError{"--separator takes comma, semicolon or tab"}},
};
// clang-format on

class Options : public testing::TestWithParam<OptionsCase> {};

// The cases draw the line between options and expressions: -h and -V are options, but -2^2, -PI,
// -x and a single "-" are expressions, while an unknown name after two dashes is an error. An
// option that needs a value takes the next argument whatever it looks like, so "--locale",
// "--json" names a locale "--json" and leaves Json unset.
TEST_P(Options, MeanWhatTheySay) {
  const OptionsCase& c = GetParam();
  // "--separator=," is accepted ahead of "--cells=a.csv", so whether --cells is missing can be
  // judged only after the whole list. Unknown options and misplaced values count in order:
  // "--frobnicate", "--json=1" reports the first, not the value given to --json.
  EXPECT_EQ(ParseOptions(c.Args), c.Expected);
}

// GoogleTest needs the generated names to be unique within the suite and made of letters, digits
// and underscores, which limits what a new row may be called.
INSTANTIATE_TEST_SUITE_P(Arguments, Options, testing::ValuesIn(kCases), CaseName<OptionsCase>);

struct OverrideCase {
  std::string Name;
  // In the order decimal, thousands, symbol, positive order, negative order. An entry of {} holds
  // no value, which leaves the locale's setting in force, unlike an empty string or 0.
  SettingsOverrides Overrides;
  std::variant<NumberSettings, UsageError> Expected;
};

// The starting point of every override case. Its orders, 0 and 1, differ from the 3 and 15 that
// override them, so an order that was not replaced shows up.
const NumberSettings kEnglish{".", ",", "$", 0, 1};
// Expected both when the user gives the same character twice and when the user's thousands
// separator meets the locale's decimal one. The second clash depends on the locale, and even the
// first passes ParseOptions, as EqualSeparatorsParse shows.
const UsageError kEqualSeparators{"the thousands separator must differ from the decimal separator"};

// clang-format off
const OverrideCase kOverrideCases[] = {
  // name                        decimal  thousands  symbol  pos  neg    -> settings or error
  {"None",                       {},                                     kEnglish},
  {"DecimalCommaThousandsYields", {",",   {},        {},     {},  {}},   NumberSettings{",", ".", "$", 0, 1}},
  {"DecimalOtherThousandsStays", {"·",    {},        {},     {},  {}},   NumberSettings{"·", ",", "$", 0, 1}},
  {"BothSwapped",                {",",    ".",       {},     {},  {}},   NumberSettings{",", ".", "$", 0, 1}},
  {"BothAlike",                  {"'",    "'",       {},     {},  {}},   kEqualSeparators},
  {"ThousandsLikeTheDecimal",    {{},     ".",       {},     {},  {}},   kEqualSeparators},
  {"SymbolAndOrders",            {{},     {},        "CHF",  3,   15},   NumberSettings{".", ",", "CHF", 3, 15}},
};
// clang-format on

class Overrides : public testing::TestWithParam<OverrideCase> {};

// Who gives way depends on what the user asked for. A decimal "," meets the locale's thousands
// ",", which the user did not choose, so it becomes "."; a decimal "·" meets nothing and the ","
// stays. A thousands "." given by the user against the locale's decimal "." is an error: the
// decimal separator does not yield.
TEST_P(Overrides, ReplaceTheLocalesSettings) {
  const OverrideCase& c = GetParam();
  // The base is a constant and not the machine's locale, so the results are the same wherever the
  // tests run.
  EXPECT_EQ(ApplyOverrides(kEnglish, c.Overrides), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, Overrides, testing::ValuesIn(kOverrideCases),
                         CaseName<OverrideCase>);

}  // namespace

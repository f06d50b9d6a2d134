// Reading velkaro2-cli's arguments: options begin with "--" (and "-h" and "-V" are the usual
// short ones); everything else is an expression, so "-2^2" and "-PI" need no "--".
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "cli/separator_choice.h"
#include "display/res_digits.h"

// Turns the argument list into a CliOptions, or into a UsageError at the first problem met.
// ParseOptions sorts each argument into an expression, a flag or an option with a value; two
// tables map the names to a bool member or to a reader function, and the readers check a value and
// write it into the one CliOptions being filled. What depends on several options together is
// checked once the loop is over. ApplyOverrides is a later, separate step, because it needs number
// settings that the arguments alone don't give. The help text repeats names, ranges and defaults
// that the tables, the readers and CliOptions hold, so they have to change together.
const char kHelpText[] =
    "Usage: velkaro2-cli [OPTION...] [EXPRESSION...]\n"
    "\n"
    "Evaluates each EXPRESSION as if it were typed into the calculator's entry line and\n"
    "Enter were pressed, and prints the result line the window would show. Without\n"
    "EXPRESSION it reads standard input, one expression per line, and prints one output\n"
    "line per input line (an empty line for a blank one).\n"
    "\n"
    "On a terminal it offers a prompt with line editing and history: Ctrl-C abandons the\n"
    "line being typed, Ctrl-D leaves, SIGHUP and SIGTERM end it quietly. The last 500\n"
    "lines typed are kept from one run to the next in\n"
    "$XDG_STATE_HOME/velkaro2/velkaro2-cli.history (by default ~/.local/state/velkaro2/),\n"
    "each added as it is entered; input that is not a terminal is never written there.\n"
    "\n"
    "\"$\", \",\" or \".\" at the start of a token stands for the last successful result,\n"
    "which carries from one expression to the next. Text after \";\" is a comment.\n"
    "\n"
    "Options:\n"
    "  --json                  print one JSON object per input: input, status, value (21\n"
    "                          significant digits), bits (the 80-bit pattern, sign and\n"
    "                          exponent first), error, rest, text (the result line) and,\n"
    "                          after a fault, fault (overflow, zero-divide or invalid).\n"
    "                          status: 1 a value, 2 a value from cell references, 0 a\n"
    "                          syntax error, 9 or 10 a math error (8 added to 1 or 2);\n"
    "                          null, with value and bits, after a fault and for an input\n"
    "                          not evaluated: a blank one (error \"input is empty\") or\n"
    "                          one too long. error: the calculator's messages, each behind\n"
    "                          one blank (\" parentheses\"), or the program's own reason\n"
    "                          without one. rest: after status 1 or 2 the comment after\n"
    "                          \";\" in capitals (a..z), otherwise the input. Input bytes\n"
    "                          that are not UTF-8 appear as U+FFFD\n"
    "  --rad                   radian mode (default: degrees)\n"
    "  --display MODE          general (--), exponent (ex), fixed (fx), number (nu) or\n"
    "                          currency (cu); default general\n"
    "  --digits TEXT           the digits box, as the window's box takes it: at most two\n"
    "                          characters, a number (0..18; beyond counts as the nearer\n"
    "                          end) or \"$\" and a hexadecimal digit (default 18)\n"
    "  --swap                  exchange commas and dots in the result\n"
    "  --locale NAME           take the number settings from locale NAME (default: the\n"
    "                          user's environment, LC_ALL / LC_MONETARY / LC_NUMERIC / LANG)\n"
    "  --decimal-separator C   override the decimal separator\n"
    "  --thousands-separator C override the thousands separator\n"
    "  --currency-symbol TEXT  override the currency symbol (1 to 12 characters, no\n"
    "                          control characters)\n"
    "  --currency-order N      override the positive currency order (0..3)\n"
    "  --negative-currency-order N\n"
    "                          override the negative currency order (0..15)\n"
    "  --cells FILE            lend the engine a table of cells read from a CSV file (UTF-8,\n"
    "                          at most 16 MiB; comma, semicolon or tab between fields, as\n"
    "                          the whole file shows): A1 is the first field of the first\n"
    "                          line, columns A..Z and rows 1..99 are lent. A number may use\n"
    "                          a decimal point or comma and the locale's thousands\n"
    "                          separator; other text is an empty cell. A result from\n"
    "                          missing or empty cells is an error that counts them (JSON:\n"
    "                          cells_missing); a cell that is not a number is named on\n"
    "                          standard error with the reason\n"
    "  --separator SEP         the separator of --cells' file: comma, semicolon or tab. A\n"
    "                          file in which every comma could be a decimal mark and that\n"
    "                          does not show which it is needs it; a single column of\n"
    "                          decimal commas reads with semicolon\n"
    "  --current CELL          the current cell, A1..Z99, that \"@\" and rows 0 or above 99\n"
    "                          stand for (default A1; needs --cells)\n"
    "  --cents                 ranges round each cell to cents (needs --cells)\n"
    "  -h, --help              show this text\n"
    "  -V, --version           show the program's version\n"
    "\n"
    "A decimal or thousands separator is one character other than a digit, blank, sign\n"
    "(+ -), \"E\", \"e\", a control character or the other separator.\n"
    "\n"
    "Arguments that begin with \"--\" are options, and so are exactly \"-h\" and \"-V\";\n"
    "every other argument is an expression (\"-2^2\", \"-PI\"). \"--\" alone ends the options.\n"
    "Input is UTF-8; characters the calculator's code page (Windows-1252) cannot hold\n"
    "become \"?\". An input longer than 250 characters (in that code page, blanks around it\n"
    "not counted) is refused whole; --json then gives its first 250 characters as input.\n"
    "Errors print \"Err\" and the error text, or \"=== Error ===\" (an expression with a\n"
    "cell reference); floating-point faults print the calculator's error box text. Control\n"
    "characters in a result line are shown as \"?\".\n"
    "\n"
    "Cells: with prices.csv holding the lines \"item,net\", \"tea,3.20\" and \"cake,4.15\",\n"
    "  velkaro2-cli --cells prices.csv 'B2:B3*1.19'   prints 8.7465\n"
    "\n"
    "Exit status: 0 when every evaluated input gave a value, 1 when any did not or when\n"
    "the input could not be read or the output written, 2 for a usage error. When the\n"
    "reader of the output goes away (| head), the program ends quietly.\n";

namespace {

// The whole text must be one decimal integer within low..high, both ends included; otherwise the
// result is empty. No blank and no leading "+" is accepted, since std::from_chars skips neither.
std::optional<int> Number(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The error code covers empty text, text without a number and values too large for int; the end
  // pointer catches trailing characters. "3x" parses as 3 but stops one character early, so it is
  // refused.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Readers of the options that take a value: each checks the value on its own and stores it, or
// returns what is wrong with it. The option's name comes along for the message.

std::string ReadDisplay(std::string_view, std::string_view value, CliOptions& options) {
  // The index of the matching row becomes the enum value, so kDisplayLayoutNames must list its
  // rows in the order of DisplayLayout's values. Either the caption or the word of a row matches,
  // in exactly the case it is written there.
  for (std::size_t item = 0; item < std::size(kDisplayLayoutNames); ++item) {
    if (value == kDisplayLayoutNames[item].Caption || value == kDisplayLayoutNames[item].Word) {
      options.Display = static_cast<DisplayLayout>(item);
      return {};
    }
  }
  return "unknown display mode '" + std::string(value) + "'";
}

// The text is kept as typed and not turned into a number here, because the box also takes the "$"
// form.
std::string ReadDigits(std::string_view, std::string_view value, CliOptions& options) {
  if (!DigitsBoxAccepts(value))
    return "--digits takes what the digits box takes: at most two characters, a number or "
           "\"$\" and a hexadecimal digit";
  options.DigitsText = value;
  return {};
}

// Any text passes, even an empty one: whether such a locale exists is not decided here. Once the
// option is given the optional holds a value, which keeps "--locale=" apart from no option at all.
std::string ReadLocale(std::string_view, std::string_view value, CliOptions& options) {
  options.LocaleName = value;
  return {};
}

// Serves both separator options; the name picks the field, and any name but "--decimal-separator"
// would land in the thousands separator. Whether the two differ can't be told here, since the
// other one may come later or from the locale, so ApplyOverrides compares them.
std::string ReadSeparator(std::string_view name, std::string_view value, CliOptions& options) {
  if (const char* problem = SeparatorProblem(value)) return std::string(name) + " " + problem;
  SettingsOverrides& overrides = options.Overrides;
  (name == "--decimal-separator" ? overrides.DecimalSeparator : overrides.ThousandsSeparator) =
      value;
  return {};
}

std::string ReadCurrencySymbol(std::string_view, std::string_view value, CliOptions& options) {
  if (const char* problem = CurrencySymbolProblem(value))
    return "--currency-symbol " + std::string(problem);
  options.Overrides.CurrencySymbol = value;
  return {};
}

std::string ReadCurrencyOrder(std::string_view name, std::string_view value,
                              CliOptions& options) {
  // The name decides both the range and the field: "4" is refused for --currency-order but
  // accepted for --negative-currency-order.
  const bool positive = name == "--currency-order";
  const auto order = Number(value, 0, positive ? 3 : 15);
  if (!order)
    return std::string(name) + " takes a number from 0 to " + (positive ? "3" : "15");
  SettingsOverrides& overrides = options.Overrides;
  (positive ? overrides.PositiveCurrencyOrder : overrides.NegativeCurrencyOrder) = order;
  return {};
}

std::string ReadCells(std::string_view, std::string_view value, CliOptions& options) {
  // An empty CellsFile means that no table is lent, so "--cells=" must be refused here; stored, it
  // would look as if the option had never been given.
  if (value.empty()) return "--cells takes the name of a CSV file";
  options.CellsFile = value;
  return {};
}

std::string ReadCellSeparator(std::string_view, std::string_view value, CliOptions& options) {
  const auto separator = ParseCellSeparator(value);
  if (!separator) return "--separator takes comma, semicolon or tab";
  options.CellSeparator = *separator;
  return {};
}

// The cell is stored even when no --cells has been seen yet; ParseOptions checks that pairing
// after the last argument.
std::string ReadCurrent(std::string_view, std::string_view value, CliOptions& options) {
  const auto cell = ParseCellName(value);
  if (!cell) return "--current takes a cell from A1 to Z99";
  options.CurrentCell = *cell;
  return {};
}

// clang-format off
constexpr struct {
  std::string_view Name;
  // A pointer to the member that the flag sets to true, so a new flag needs a bool in CliOptions
  // and a row here, but no new branch in ParseOptions.
  bool CliOptions::*Field;
} kFlags[] = {
  {"--help",    &CliOptions::Help},
  {"--version", &CliOptions::Version},
  {"--json",    &CliOptions::Json},
  {"--rad",     &CliOptions::Radians},
  {"--swap",    &CliOptions::SwapCommas},
  {"--cents",   &CliOptions::RoundRangesToCents},
};

constexpr struct {
  std::string_view Name;
  // Returns an empty string on success, otherwise the complete usage message. The name is passed
  // along because some rows share one reader, which tells its options apart by it.
  std::string (*Read)(std::string_view name, std::string_view value, CliOptions& options);
} kValuedOptions[] = {
  {"--display",                 ReadDisplay},
  {"--digits",                  ReadDigits},
  {"--locale",                  ReadLocale},
  {"--decimal-separator",       ReadSeparator},
  {"--thousands-separator",     ReadSeparator},
  {"--currency-symbol",         ReadCurrencySymbol},
  {"--currency-order",          ReadCurrencyOrder},
  {"--negative-currency-order", ReadCurrencyOrder},
  {"--cells",                   ReadCells},
  {"--separator",               ReadCellSeparator},
  {"--current",                 ReadCurrent},
};
// clang-format on

template <class Table>
auto Find(const Table& table, std::string_view name) {
  // Names match whole and in exact case, so abbreviations such as "--dig" are not found. A miss
  // gives the table's end, which the caller must compare against before using the result.
  return std::find_if(std::begin(table), std::end(table),
                      [&](const auto& row) { return row.Name == name; });
}

}  // namespace

// A later value replaces an earlier one for the same option, so "--digits 5 --digits 7" leaves
// "7", while expressions add up in the order given. A value is checked even if a later one would
// replace it.
std::variant<CliOptions, UsageError> ParseOptions(std::span<const std::string_view> args) {
  CliOptions options;
  // CurrentCell has a usable default and can't show whether --current was written, so this is
  // remembered apart.
  bool currentGiven = false;
  bool separatorGiven = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // These two don't begin with "--" and would be taken for expressions by the next test, so they
    // are handled first. They match only as whole arguments: "-hV" is an expression. Parsing goes
    // on after them, so a wrong option further on still gives a UsageError.
    if (!optionsEnded && (arg == "-h" || arg == "-V")) {
      (arg == "-h" ? options.Help : options.Version) = true;
      continue;
    }
    if (optionsEnded || !arg.starts_with("--")) {
      // Copies the text into a string of its own, so the result doesn't depend on the memory
      // behind args. An empty argument counts as an expression as well.
      options.Expressions.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      // Only the first "--" ends the options; a second one goes in as an expression.
      optionsEnded = true;
      continue;
    }
    // "--name=value" or "--name value".
    const std::size_t equals = arg.find('=');
    // Cut at the first "=" only, so the value may hold more of them: "--currency-symbol==" gives
    // the value "=". Without a "=", find returns npos and substr keeps the whole argument as the
    // name.
    const std::string_view name = arg.substr(0, equals);
    const bool valueAttached = equals != std::string_view::npos;

    if (const auto flag = Find(kFlags, name); flag != std::end(kFlags)) {
      // Even an empty attached value is refused: "--json=" is a usage error.
      if (valueAttached) return UsageError{"option " + std::string(name) + " takes no value"};
      options.*(flag->Field) = true;
      continue;
    }
    const auto valued = Find(kValuedOptions, name);
    if (valued == std::end(kValuedOptions))
      return UsageError{"unknown option " + std::string(name)};
    std::string_view value;
    if (valueAttached) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, which lets "--display --" choose the
      // general layout instead of ending the options. Advancing i keeps the loop from reading the
      // value again as an argument.
      value = args[++i];
    } else {
      return UsageError{"option " + std::string(name) + " needs a value"};
    }
    if (std::string problem = valued->Read(name, value, options); !problem.empty())
      return UsageError{std::move(problem)};
    currentGiven = currentGiven || name == "--current";
    separatorGiven = separatorGiven || name == "--separator";
  }

  // Waits until all arguments are read, so that --cells may stand before or after the options that
  // need it. If several of them lack it, the message names just one: --current first, then
  // --separator, then --cents.
  if (options.CellsFile.empty() && (currentGiven || separatorGiven || options.RoundRangesToCents))
    return UsageError{std::string(currentGiven     ? "--current"
                                  : separatorGiven ? "--separator"
                                                   : "--cents") +
                      " needs --cells"};
  return options;
}

// Works on its own copy of the settings and leaves what no override names as the caller passed it.
// The overrides are taken as already checked one by one; only the clash between the two separators
// is judged here.
std::variant<NumberSettings, UsageError> ApplyOverrides(NumberSettings settings,
                                                        const SettingsOverrides& overrides) {
  if (overrides.DecimalSeparator) settings.DecimalSeparator = *overrides.DecimalSeparator;
  if (overrides.ThousandsSeparator) settings.ThousandsSeparator = *overrides.ThousandsSeparator;
  if (overrides.CurrencySymbol) settings.CurrencySymbol = *overrides.CurrencySymbol;
  if (overrides.PositiveCurrencyOrder)
    settings.PositiveCurrencyOrder = *overrides.PositiveCurrencyOrder;
  if (overrides.NegativeCurrencyOrder)
    settings.NegativeCurrencyOrder = *overrides.NegativeCurrencyOrder;
  // Compared after both overrides are in, and an error only if the thousands separator was set by
  // the user. With a locale of "," for decimals and "." for thousands, "--thousands-separator ,"
  // is refused, while "--decimal-separator ." alone passes on to the yielding below.
  if (overrides.ThousandsSeparator && settings.ThousandsSeparator == settings.DecimalSeparator)
    return UsageError{"the thousands separator must differ from the decimal separator"};
  // As with a locale's settings: the thousands separator yields to the decimal one.
  YieldThousandsSeparator(settings);
  return settings;
}

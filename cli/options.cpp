// Reading velkaro2-cli's arguments: options begin with "--" (and "-h" and "-V" are the usual
// short ones); everything else is an expression, so "-2^2" and "-PI" need no "--".
#include "cli/options.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "display/res_digits.h"

const char kHelpText[] =
    "Usage: velkaro2-cli [OPTION...] [EXPRESSION...]\n"
    "\n"
    "Evaluates each EXPRESSION as if it were typed into the calculator's entry line and\n"
    "Enter were pressed, and prints the result line the window would show. Without\n"
    "EXPRESSION it reads standard input, one expression per line, and prints one output\n"
    "line per input line (an empty line for a blank one).\n"
    "\n"
    "On a terminal it offers a prompt with line editing and history: Ctrl-C abandons the\n"
    "line being typed, Ctrl-D leaves. The last 500 lines typed are kept from one run to\n"
    "the next in $XDG_STATE_HOME/velkaro2/velkaro2-cli.history (by default\n"
    "~/.local/state/velkaro2/); input that is not a terminal is never written there.\n"
    "\n"
    "\"$\", \",\" or \".\" at the start of a token stands for the last successful result,\n"
    "which carries from one expression to the next. Text after \";\" is a comment.\n"
    "\n"
    "Options:\n"
    "  --json                  print one JSON object per input: input, status, value (21\n"
    "                          significant digits), bits (the 80-bit pattern, sign and\n"
    "                          exponent first), error, rest (the text after \";\"), text (the\n"
    "                          result line) and, after a fault, fault (overflow, zero-divide\n"
    "                          or invalid). Status, value and bits are null after a fault\n"
    "                          and for an input not evaluated: a blank one (error \"input is\n"
    "                          empty\") or one too long. Input bytes that are not UTF-8\n"
    "                          appear as U+FFFD\n"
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
    "  --cells FILE            lend the engine a table of cells read from a CSV file (at\n"
    "                          most 16 MiB; comma, semicolon or tab between fields): A1 is\n"
    "                          the first field of the first line, columns A..Z and rows\n"
    "                          1..99 are lent. A number may use a decimal point or comma\n"
    "                          and the locale's thousands separator; other text is an empty\n"
    "                          cell. A result from missing or empty cells is an error that\n"
    "                          counts them (JSON: cells_missing)\n"
    "  --current CELL          the current cell, A1..Z99, that \"@\" and rows 0 or above 99\n"
    "                          stand for (default A1; needs --cells)\n"
    "  --cents                 ranges round each cell to cents (needs --cells)\n"
    "  -h, --help              show this text\n"
    "  -V, --version           show the program's version\n"
    "\n"
    "A separator is one character other than a digit, blank, sign (+ -), \"E\", \"e\", a\n"
    "control character or the other separator.\n"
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

std::optional<int> DisplayItem(std::string_view name) {
  constexpr struct {
    std::string_view shortName, longName;
    int item;
  } kModes[] = {{"--", "general", 0}, {"ex", "exponent", 1}, {"fx", "fixed", 2},
                {"nu", "number", 3},  {"cu", "currency", 4}};
  for (const auto& mode : kModes)
    if (name == mode.shortName || name == mode.longName) return mode.item;
  return std::nullopt;
}

std::optional<int> Number(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

}  // namespace

bool ParseOptions(int argc, char** argv, CliOptions& options, std::string& error) {
  // No colour when the user asks for none (NO_COLOR) or the terminal cannot show it.
  const char* noColour = std::getenv("NO_COLOR");
  const char* terminal = std::getenv("TERM");
  options.noColour = (noColour != nullptr && noColour[0] != '\0') || terminal == nullptr ||
                     std::strcmp(terminal, "dumb") == 0;

  struct Override {
    std::optional<std::string> decimal, thousands, symbol;
    std::optional<int> positive, negative;
  } override_;
  std::optional<std::string> localeName;
  bool currentGiven = false;

  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!optionsEnded && (arg == "-h" || arg == "-V")) {
      (arg == "-h" ? options.help : options.version) = true;
      continue;
    }
    if (optionsEnded || !arg.starts_with("--")) {
      options.expressions.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = arg, value;
    bool hasValue = false;
    if (const auto equals = arg.find('='); equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      hasValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= argc) {
        error = "option " + std::string(name) + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };
    auto flag = [&](bool& target) {
      if (hasValue) {
        error = "option " + std::string(name) + " takes no value";
        return false;
      }
      target = true;
      return true;
    };

    if (name == "--help") {
      if (!flag(options.help)) return false;
    } else if (name == "--version") {
      if (!flag(options.version)) return false;
    } else if (name == "--json") {
      if (!flag(options.json)) return false;
    } else if (name == "--rad") {
      if (!flag(options.radians)) return false;
    } else if (name == "--swap") {
      if (!flag(options.swapCommas)) return false;
    } else if (name == "--display") {
      if (!takeValue()) return false;
      const auto item = DisplayItem(value);
      if (!item) {
        error = "unknown display mode '" + std::string(value) + "'";
        return false;
      }
      options.displayItem = *item;
    } else if (name == "--digits") {
      if (!takeValue()) return false;
      if (!DigitsBoxAccepts(value)) {
        error = "--digits takes what the digits box takes: at most two characters, a number "
                "or \"$\" and a hexadecimal digit";
        return false;
      }
      options.digitsText = value;
    } else if (name == "--locale") {
      if (!takeValue()) return false;
      localeName = value;
    } else if (name == "--decimal-separator" || name == "--thousands-separator") {
      if (!takeValue()) return false;
      if (const char* problem = SeparatorProblem(value)) {
        error = std::string(name) + " " + problem;
        return false;
      }
      (name == "--decimal-separator" ? override_.decimal : override_.thousands) = value;
    } else if (name == "--currency-symbol") {
      if (!takeValue()) return false;
      if (const char* problem = CurrencySymbolProblem(value)) {
        error = "--currency-symbol " + std::string(problem);
        return false;
      }
      override_.symbol = value;
    } else if (name == "--cells") {
      if (!takeValue()) return false;
      if (value.empty()) {
        error = "--cells takes the name of a CSV file";
        return false;
      }
      options.cellsFile = value;
    } else if (name == "--current") {
      if (!takeValue()) return false;
      const auto cell = ParseCellName(value);
      if (!cell) {
        error = "--current takes a cell from A1 to Z99";
        return false;
      }
      options.currentCell = *cell;
      currentGiven = true;
    } else if (name == "--cents") {
      if (!flag(options.roundRangesToCents)) return false;
    } else if (name == "--currency-order" || name == "--negative-currency-order") {
      if (!takeValue()) return false;
      const bool positive = name == "--currency-order";
      const auto order = Number(value, 0, positive ? 3 : 15);
      if (!order) {
        error = std::string(name) + " takes a number from 0 to " + (positive ? "3" : "15");
        return false;
      }
      (positive ? override_.positive : override_.negative) = order;
    } else {
      error = "unknown option " + std::string(name);
      return false;
    }
  }

  if (options.cellsFile.empty() && (currentGiven || options.roundRangesToCents)) {
    error = std::string(currentGiven ? "--current" : "--cents") + " needs --cells";
    return false;
  }

  if (localeName) {
    const auto settings = ReadNumberSettings(*localeName);
    if (!settings) {
      error = "cannot load locale '" + *localeName + "'";
      return false;
    }
    options.settings = *settings;
  } else {
    options.settings = UserNumberSettings();
  }
  NumberSettings& s = options.settings;
  if (override_.decimal) s.decimalSeparator = *override_.decimal;
  if (override_.thousands) s.thousandsSeparator = *override_.thousands;
  if (override_.symbol) s.currencySymbol = *override_.symbol;
  if (override_.positive) s.positiveCurrencyOrder = *override_.positive;
  if (override_.negative) s.negativeCurrencyOrder = *override_.negative;
  if (s.thousandsSeparator == s.decimalSeparator && override_.thousands) {
    error = "the thousands separator must differ from the decimal separator";
    return false;
  }
  // As with a locale's settings: the thousands separator yields to the decimal one.
  YieldThousandsSeparator(s);
  return true;
}

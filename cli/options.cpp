// Reading velkaro2-cli's arguments: options begin with "--", everything else is an expression,
// so "-2^2" needs no quoting beyond the shell's.
#include "cli/options.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

const char kHelpText[] =
    "Usage: velkaro2-cli [OPTION...] [EXPRESSION...]\n"
    "\n"
    "Evaluates each EXPRESSION as if it were typed into the calculator's entry line and\n"
    "Enter were pressed, and prints the result line the window would show. Without\n"
    "EXPRESSION it reads standard input, one expression per line, and prints one output\n"
    "line per input line (an empty line for an empty one); on a terminal it offers a\n"
    "prompt with line editing and history (leave with Ctrl-D).\n"
    "\n"
    "\"$\", \",\" or \".\" at the start of a token stands for the last successful result,\n"
    "which carries from one expression to the next. Text after \";\" is a comment.\n"
    "\n"
    "Options:\n"
    "  --json                  print one JSON object per input: input, status (null after\n"
    "                          a floating-point fault), value (21 significant digits), bits\n"
    "                          (the 80-bit pattern, sign and exponent first), error, rest\n"
    "                          (the text after \";\"), text (the result line) and, after a\n"
    "                          fault, fault (overflow, zero-divide or invalid)\n"
    "  --rad                   radian mode (default: degrees)\n"
    "  --display MODE          general (--), exponent (ex), fixed (fx), number (nu) or\n"
    "                          currency (cu); default general\n"
    "  --digits TEXT           the digits box: 0..18, or \"$\" and hexadecimal digits; an\n"
    "                          invalid text is corrected after the next result, as in the\n"
    "                          window (default 18)\n"
    "  --swap                  exchange commas and dots in the result\n"
    "  --locale NAME           take the number settings from locale NAME (default: the\n"
    "                          user's environment, LC_ALL / LC_MONETARY / LC_NUMERIC / LANG)\n"
    "  --decimal-separator C   override the decimal separator\n"
    "  --thousands-separator C override the thousands separator\n"
    "  --currency-symbol TEXT  override the currency symbol\n"
    "  --currency-order N      override the positive currency order (0..3)\n"
    "  --negative-currency-order N\n"
    "                          override the negative currency order (0..15)\n"
    "  --help                  show this text\n"
    "\n"
    "Arguments that begin with \"--\" are options; \"--\" alone ends them.\n"
    "Input is UTF-8; characters the calculator's code page (Windows-1252) cannot hold\n"
    "become \"?\". An input longer than 250 characters is not evaluated.\n"
    "Errors print \"Err\" and the error text, or \"=== Error ===\" (an expression with a\n"
    "cell reference); floating-point faults print the calculator's error box text.\n"
    "\n"
    "Exit status: 0 when every evaluated input gave a value, 1 when any did not (or the\n"
    "output could not be written), 2 for a usage error.\n";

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

bool OneCharacter(std::string_view utf8) {
  if (utf8.empty()) return false;
  std::size_t lead = 0;
  for (const char c : utf8) lead += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return lead == 1;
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

  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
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
      options.digitsText = value;
    } else if (name == "--locale") {
      if (!takeValue()) return false;
      localeName = value;
    } else if (name == "--decimal-separator" || name == "--thousands-separator") {
      if (!takeValue()) return false;
      if (!OneCharacter(value)) {
        error = std::string(name) + " takes one character";
        return false;
      }
      (name == "--decimal-separator" ? override_.decimal : override_.thousands) = value;
    } else if (name == "--currency-symbol") {
      if (!takeValue()) return false;
      override_.symbol = value;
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
  if (s.thousandsSeparator == s.decimalSeparator) {
    if (override_.thousands) {
      error = "the thousands separator must differ from the decimal separator";
      return false;
    }
    // As with a locale's settings: the thousands separator yields to the decimal one.
    s.thousandsSeparator = s.decimalSeparator == "," ? "." : ",";
  }
  return true;
}

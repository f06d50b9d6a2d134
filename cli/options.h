// The command line of velkaro2-cli: the options as written, read from the arguments alone; the
// environment and the locale are the caller's to resolve.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/cell_sheet.h"
#include "display/number_settings.h"
#include "display/result_display.h"

// What the user set of the number settings; each one that is given replaces the locale's.
struct SettingsOverrides {
  std::optional<std::string> DecimalSeparator = {};
  std::optional<std::string> ThousandsSeparator = {};
  std::optional<std::string> CurrencySymbol = {};
  std::optional<int> PositiveCurrencyOrder = {};
  std::optional<int> NegativeCurrencyOrder = {};

  bool operator==(const SettingsOverrides&) const = default;
};

struct CliOptions {
  bool Help = false;
  bool Version = false;
  bool Json = false;
  bool Radians = false;
  bool SwapCommas = false;
  DisplayLayout Display = DisplayLayout::kGeneral;  // --display's "--", "ex", "fx", "nu", "cu"
  std::string DigitsText = "18";               // one the digits box accepts
  std::optional<std::string> LocaleName = {};  // --locale; none: the user's environment
  SettingsOverrides Overrides = {};            // each one already checked on its own
  std::string CellsFile = {};                  // --cells: the CSV table lent, or none
  char CellSeparator = 0;                      // --separator: ',', ';' or '\t'; 0: the file's
  CellName CurrentCell = {};                   // --current: what "@" and rows 0 or 100+ mean
  bool RoundRangesToCents = false;             // --cents
  std::vector<std::string> Expressions = {};

  bool operator==(const CliOptions&) const = default;
};

// Why the arguments are no valid command line, as the usage message says it.
struct UsageError {
  std::string Message;

  bool operator==(const UsageError&) const = default;
};

// The options of the arguments (those after the program's name). Reads nothing else: no
// environment variable, no locale.
std::variant<CliOptions, UsageError> ParseOptions(std::span<const std::string_view> args);

// The locale's settings with the overrides put in; the thousands separator then yields to the
// decimal one, unless the user gave both alike, which is a usage error.
std::variant<NumberSettings, UsageError> ApplyOverrides(NumberSettings settings,
                                                        const SettingsOverrides& overrides);

extern const char kHelpText[];

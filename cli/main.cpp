// velkaro2-cli: the calculator's engine and result line on the command line, for scripts,
// batch work and a quick interactive prompt.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cli/cell_sheet.h"
#include "cli/line_input.h"
#include "cli/line_reader.h"
#include "cli/line_result.h"
#include "cli/options.h"
#include "cli/output_line.h"
#include "cli/standard_streams.h"
#include "session/session.h"
#include "text/cp1252.h"
#include "text/utf8.h"

namespace {

class Calculator {
 public:
  // sheet: the table of cells to lend the engine, or none.
  Calculator(const CliOptions& options, const NumberSettings& settings, const CellSheet* sheet)
      : Options(options), Sheet(sheet), Calc(settings, HistoryUse::kNone) {
    Calc.SetDisplayItem(options.Display);
    Calc.SetDigitsText(options.DigitsText);
    Calc.SetSwapCommas(options.SwapCommas);
    Calc.SetAngleMode(options.Radians ? AngleMode::kRadians : AngleMode::kDegrees);
    if (sheet != nullptr)
      Calc.LendCells(&sheet->Grid, options.CurrentCell.Column, options.CurrentCell.Row);
  }

  // One input line: prints its output line; returns false when it gave no value.
  bool Enter(const InputLine& line, OutputSink& out) {
    const bool good = Result.Enter(Calc, line, Options.Json);
    out.Line(Result.Printed(), !good);
    if (Result.CellsMissing().value_or(0) > 0) NameCellsThatAreNoNumbers();
    return good;
  }

 private:
  // After a result that found missing or empty cells: the cells it looked up whose field is not
  // a number, each with the reason, on standard error (a missing field needs no word).
  void NameCellsThatAreNoNumbers() const {
    constexpr int kNamed = 5;  // and how many more
    int named = 0, more = 0;
    for (const int slot : Calc.Evaluator().LookedUpCells().InOrder()) {
      const CellName cell{CellSlotColumn(slot), CellSlotRow(slot)};
      const CellText* text = Sheet->TextOf(cell.Column, cell.Row);
      if (text == nullptr) continue;
      if (named == kNamed) {
        ++more;
        continue;
      }
      ++named;
      // Appended piece by piece: GCC 12's -O3 warns falsely (-Wrestrict) on a chain of + here.
      std::string message(1, cell.Column);
      message += std::to_string(cell.Row);
      message += " is not a number (\"";
      message += text->Text;
      message += text->Cut ? "...\"): " : "\"): ";
      message += NumberProblemText(text->Problem, Calc.Numbers().DecimalSeparator,
                                   Calc.Numbers().ThousandsSeparator);
      std::fprintf(stderr, "velkaro2-cli: cell %s\n", TerminalText(message).c_str());
    }
    if (more > 0)
      std::fprintf(stderr, "velkaro2-cli: and %d more %s\n", more,
                   more == 1 ? "cell that is not a number" : "cells that are not numbers");
  }

  const CliOptions& Options;
  const CellSheet* Sheet;
  Session Calc;
  LineResult Result;  // kept from line to line, with its buffers
};

// Reads --cells' file into the table, with the current cell's rounding; warns once when the
// file goes beyond what the table holds.
std::variant<CellSheet, CellsError> LoadCells(const CliOptions& options,
                                              const NumberSettings& settings) {
  std::variant<CellSheet, CellsError> loaded =
      ReadCellFile(options.CellsFile, settings.DecimalSeparator, settings.ThousandsSeparator,
                   options.CellSeparator);
  CellSheet* sheet = std::get_if<CellSheet>(&loaded);
  if (sheet == nullptr) return loaded;
  if (sheet->Clipped)
    std::fprintf(stderr,
                 "velkaro2-cli: warning: the cells file %s goes beyond column Z or row 99; "
                 "the rest is ignored\n",
                 TerminalText(options.CellsFile).c_str());
  if (options.RoundRangesToCents) sheet->RoundRangesToCents(options.CurrentCell);
  return loaded;
}

// The number settings the options ask for: the named locale's or the user's environment's,
// with the user's overrides.
std::variant<NumberSettings, UsageError> ResolveNumberSettings(const CliOptions& options) {
  if (!options.LocaleName) return ApplyOverrides(UserNumberSettings(), options.Overrides);
  const std::optional<NumberSettings> locale = ReadNumberSettings(*options.LocaleName);
  if (!locale) return UsageError{"cannot load locale '" + *options.LocaleName + "'"};
  return ApplyOverrides(*locale, options.Overrides);
}

// Red errors where the results go to a terminal that can show them, unless the user asks for
// no colour (NO_COLOR): never into a file or a pipe, even from the prompt.
bool ColourWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  const char* terminal = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && (noColour == nullptr || noColour[0] == '\0') &&
         terminal != nullptr && std::strcmp(terminal, "dumb") != 0;
}

int UsageFailure(const UsageError& error) {
  std::fprintf(stderr, "velkaro2-cli: %s\nTry 'velkaro2-cli --help'.\n",
               TerminalText(error.Message).c_str());
  return 2;
}

int Run(int argc, char** argv) {
  SetUpFloatingPointUnit();
  const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  const std::variant<CliOptions, UsageError> parsed = ParseOptions(args);
  if (const auto* error = std::get_if<UsageError>(&parsed)) return UsageFailure(*error);
  const CliOptions& options = std::get<CliOptions>(parsed);
  // A locale that cannot be loaded is a usage error even beside --help.
  const std::variant<NumberSettings, UsageError> resolved = ResolveNumberSettings(options);
  if (const auto* error = std::get_if<UsageError>(&resolved)) return UsageFailure(*error);
  const NumberSettings& settings = std::get<NumberSettings>(resolved);
  if (options.Help || options.Version) {
    errno = 0;
    int failure = std::fputs(options.Help ? kHelpText : "velkaro2-cli " VELKARO_VERSION "\n",
                             stdout) == EOF
                      ? errno
                      : 0;
    if (std::fflush(stdout) != 0 && failure == 0) failure = errno;
    if (failure == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "velkaro2-cli: cannot write the output: %s\n",
                 std::strerror(failure != 0 ? failure : EIO));
    return 1;
  }

  std::optional<CellSheet> sheet;  // none without --cells
  if (!options.CellsFile.empty()) {
    std::variant<CellSheet, CellsError> loaded = LoadCells(options, settings);
    if (const auto* error = std::get_if<CellsError>(&loaded)) {
      std::fprintf(stderr, "velkaro2-cli: %s\n", TerminalText(error->Message).c_str());
      return 2;
    }
    sheet = std::move(std::get<CellSheet>(loaded));
  }

  Calculator calculator(options, settings, sheet ? &*sheet : nullptr);
  bool allGood = true;
  int readError = 0;
  const bool interactive = VELKARO_PROMPT && options.Expressions.empty() && isatty(STDIN_FILENO);
  OutputSink out(interactive && ColourWanted());
  if (!options.Expressions.empty()) {
    for (const std::string& expression : options.Expressions)
      allGood = calculator.Enter(GatherLine(expression), out) && allGood;
#if VELKARO_PROMPT
  } else if (interactive) {
    int ending = 0;
    {
      InteractiveInput input;
      InputLine line;
      while (out.Ok() && input.Read(line)) allGood = calculator.Enter(line, out) && allGood;
      ending = input.EndingSignal();
    }
    // A closed terminal or a logout: the history is saved; nothing more is said, since the
    // terminal may be gone. The status tells the signal, as a shell reports one.
    if (ending != 0) {
      (void)out.Finish();
      return 128 + ending;
    }
#endif
  } else {
    StreamInput input(STDIN_FILENO);
    InputLine line;
    while (out.Ok() && input.Read(line)) allGood = calculator.Enter(line, out) && allGood;
    readError = input.Error();
  }
  const bool written = out.Finish();
  if (!written)
    std::fprintf(stderr, "velkaro2-cli: cannot write the output: %s\n", std::strerror(out.Error()));
  if (readError != 0)
    std::fprintf(stderr, "velkaro2-cli: cannot read the input: %s\n", std::strerror(readError));
  return written && readError == 0 && allGood ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  SetUpStandardStreams();
  // Memory runs short only where a limit is set very low: a message, never an abort.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("velkaro2-cli: out of memory\n", stderr);
    return 1;
  }
}

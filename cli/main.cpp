// velkaro2-cli: the calculator's engine and result line on the command line, for scripts,
// batch work and a quick interactive prompt.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "cli/cell_sheet.h"
#include "cli/line_input.h"
#include "cli/line_reader.h"
#include "cli/options.h"
#include "cli/output_line.h"
#include "display/enter.h"
#include "text/cp1252.h"
#include "text/utf8.h"

namespace {

constexpr const char* kTooLongError = "input longer than 250 characters";
static_assert(kEntryLineLength == 250, "the message names the entry line's length");
constexpr const char* kEmptyError = "input is empty";

class Calculator {
 public:
  // sheet: the table of cells to lend the engine, or none.
  Calculator(const CliOptions& options, const CellSheet* sheet) : options_(options) {
    controls_.selectedDisplayItem = options.displayItem;
    controls_.digitsText = options.digitsText;
    controls_.swapCommas = options.swapCommas;
    engine_.AngleFactor = options.radians ? 1.0L : DegToRad;
    if (sheet != nullptr) {
      engine_.CellGrid = &sheet->grid;
      engine_.CurrentColumn = options.currentCell.column;
      engine_.CurrentRow = options.currentCell.row;
    }
  }

  // One input line: prints its output line; returns false when it gave no value.
  bool Enter(const InputLine& line, OutputSink& out) {
    LineReport report;
    bool failed = false;
    if (line.tooLong) {
      report.input = FirstUtf8Characters(line.text, kEntryLineLength);
      report.error = kTooLongError;
      report.text = FailureText(std::string(" ") + kTooLongError);
      failed = true;
    } else if (line.entry.empty()) {
      // Nothing to evaluate: an empty result line, and no verdict on the exit status.
      report.error = kEmptyError;
    } else {
      report.input = line.text;
      const EnterOutcome outcome =
          RunEnter(engine_, line.entry, controls_, fields_, options_.settings, nullptr);
      report.error = Cp1252ToUtf8(outcome.fault ? engine_.ErrorText.view() : outcome.errorText);
      if (engine_.CellGrid != nullptr && !outcome.fault) report.cellsMissing = outcome.cellsMissing;
      if (outcome.fault) {
        report.fault = outcome.fault;
        report.rest = Cp1252ToUtf8(line.entry);
        report.text = FaultMessage(*outcome.fault);
      } else {
        report.status = outcome.status;
        report.value = outcome.value;
        report.rest = Cp1252ToUtf8(outcome.rest);
        report.text = outcome.resultText;
      }
      failed = outcome.colour != ResultColour::kBlack;
    }
    out.Line(options_.json ? JsonLine(report) : TerminalText(report.text), failed);
    return !failed;
  }

 private:
  const CliOptions& options_;
  Engine engine_;
  DisplayControls controls_;
  FormatFields fields_;
};

// A standard stream the program was started without is taken by /dev/null, opened the wrong
// way round: reading and writing it still fail as on a closed descriptor, but no file the
// program opens later (the prompt history) can take its number and receive its lines.
void OccupyClosedStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int taken = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (taken != fd && taken >= 0) close(taken);
  }
}

// Reads --cells' file into the table, with the current cell's rounding; warns once when the
// file goes beyond what the table holds.
bool LoadCells(const CliOptions& options, std::optional<CellSheet>& sheet, std::string& error) {
  std::string bytes;
  if (!ReadCellFile(options.cellsFile, bytes, error)) return false;
  sheet = ParseCellSheet(bytes, options.settings.decimalSeparator,
                         options.settings.thousandsSeparator, error);
  if (!sheet) {
    error = "the cells file " + options.cellsFile + ": " + error;
    return false;
  }
  if (sheet->clipped)
    std::fprintf(stderr,
                 "velkaro2-cli: warning: the cells file %s goes beyond column Z or row 99; "
                 "the rest is ignored\n",
                 TerminalText(options.cellsFile).c_str());
  if (options.roundRangesToCents) sheet->RoundRangesToCents(options.currentCell);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  OccupyClosedStandardStreams();
  SetUpFloatingPointUnit();
  // A reader that goes away (| head) ends the program quietly, as it ends any other filter,
  // even when the parent started it with SIGPIPE ignored.
  std::signal(SIGPIPE, SIG_DFL);

  CliOptions options;
  std::string usageError;
  if (!ParseOptions(argc, argv, options, usageError)) {
    std::fprintf(stderr, "velkaro2-cli: %s\nTry 'velkaro2-cli --help'.\n",
                 TerminalText(usageError).c_str());
    return 2;
  }
  if (options.help || options.version) {
    std::fputs(options.help ? kHelpText : "velkaro2-cli " VELKARO_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  std::optional<CellSheet> sheet;
  if (!options.cellsFile.empty()) {
    std::string error;
    if (!LoadCells(options, sheet, error)) {
      std::fprintf(stderr, "velkaro2-cli: %s\n", TerminalText(error).c_str());
      return 2;
    }
  }

  Calculator calculator(options, sheet ? &*sheet : nullptr);
  bool allGood = true;
  int readError = 0;
  const bool interactive = options.expressions.empty() && isatty(STDIN_FILENO);
  OutputSink out(interactive && !options.noColour);
  if (!options.expressions.empty()) {
    for (const std::string& expression : options.expressions)
      allGood = calculator.Enter(GatherLine(expression), out) && allGood;
  } else if (interactive) {
    InteractiveInput input;
    InputLine line;
    while (out.ok() && input.Read(line)) allGood = calculator.Enter(line, out) && allGood;
  } else {
    StreamInput input(stdin);
    InputLine line;
    while (out.ok() && input.Read(line)) allGood = calculator.Enter(line, out) && allGood;
    readError = input.error();
  }
  const bool written = out.Finish();
  if (!written)
    std::fprintf(stderr, "velkaro2-cli: cannot write the output: %s\n", std::strerror(out.error()));
  if (readError != 0)
    std::fprintf(stderr, "velkaro2-cli: cannot read the input: %s\n", std::strerror(readError));
  return written && readError == 0 && allGood ? 0 : 1;
}

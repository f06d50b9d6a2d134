// velkaro2-cli: the calculator's engine and result line on the command line, for scripts,
// batch work and a quick interactive prompt.
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/line_input.h"
#include "cli/options.h"
#include "text/cp1252.h"
#include "window/enter.h"

namespace {

constexpr std::size_t kEntryLimit = 250;  // characters the entry line can hold

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string ValueText(Ext80 value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 21);
  return std::string(buffer, result.ptr);
}

std::string BitsText(Ext80 value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%04X%016llX", SignExponentOf(value),
                static_cast<unsigned long long>(SignificandOf(value)));
  return buffer;
}

const char* FaultName(FloatingPointFault::Kind kind) {
  switch (kind) {
    case FloatingPointFault::kOverflow: return "overflow";
    case FloatingPointFault::kZeroDivide: return "zero-divide";
    case FloatingPointFault::kInvalid: break;
  }
  return "invalid";
}

std::string_view TrimUtf8(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  return text;
}

class Calculator {
 public:
  explicit Calculator(const CliOptions& options) : options_(options) {
    controls_.selectedDisplayItem = options.displayItem;
    controls_.digitsText = options.digitsText;
    controls_.swapCommas = options.swapCommas;
    engine_.AngleFactor = options.radians ? 1.0L : DegToRad;
  }

  // One input line: prints its output line; returns false when it did not give status 1.
  bool Enter(std::string_view line, OutputSink& out) {
    const std::string_view input = TrimUtf8(line);
    if (input.empty()) {
      out.Line("", false);
      return true;
    }
    const std::string entry = Utf8ToCp1252(input);
    if (entry.size() > kEntryLimit) {
      const std::string text = "Err input longer than 250 characters";
      if (options_.json) {
        out.Line("{\"input\":" + JsonString(input) +
                     ",\"status\":null,\"value\":null,\"bits\":null,"
                     "\"error\":\"input longer than 250 characters\",\"rest\":\"\",\"text\":" +
                     JsonString(text) + "}",
                 true);
      } else {
        out.Line(text, true);
      }
      return false;
    }
    const EnterOutcome outcome =
        RunEnter(engine_, entry, controls_, fields_, options_.settings, nullptr);
    const std::string text =
        outcome.fault ? FaultMessage(*outcome.fault) : outcome.resultText;
    const bool failed = outcome.fault || outcome.status != 1;
    if (!options_.json) {
      out.Line(text, failed);
      return !failed;
    }
    std::string json = "{\"input\":" + JsonString(input);
    if (outcome.fault) {
      json += ",\"status\":null,\"value\":null,\"bits\":null";
    } else {
      json += ",\"status\":" + std::to_string(outcome.status) + ",\"value\":" +
              JsonString(ValueText(outcome.value)) + ",\"bits\":" +
              JsonString(BitsText(outcome.value));
    }
    json += ",\"error\":" + JsonString(Cp1252ToUtf8(engine_.ErrorText.view()));
    json += ",\"rest\":" + JsonString(Cp1252ToUtf8(outcome.fault ? entry : outcome.rest));
    json += ",\"text\":" + JsonString(text);
    if (outcome.fault) json += ",\"fault\":\"" + std::string(FaultName(*outcome.fault)) + "\"";
    out.Line(json + "}", failed);
    return !failed;
  }

 private:
  const CliOptions& options_;
  Engine engine_;
  DisplayControls controls_;
  FormatFields fields_;
};

}  // namespace

int main(int argc, char** argv) {
  SetUpFloatingPointUnit();
  std::signal(SIGPIPE, SIG_IGN);  // a closed output is reported as an error, not a silent death

  CliOptions options;
  std::string usageError;
  if (!ParseOptions(argc, argv, options, usageError)) {
    std::fprintf(stderr, "velkaro2-cli: %s\nTry 'velkaro2-cli --help'.\n", usageError.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kHelpText, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  Calculator calculator(options);
  bool allGood = true;
  const bool interactive = options.expressions.empty() && isatty(STDIN_FILENO);
  OutputSink out(interactive && !options.noColour);
  if (!options.expressions.empty()) {
    for (const std::string& expression : options.expressions)
      allGood = calculator.Enter(expression, out) && allGood;
  } else if (interactive) {
    InteractiveInput input;
    std::string line;
    while (out.ok() && input.Read(line)) allGood = calculator.Enter(line, out) && allGood;
  } else {
    StreamInput input(stdin);
    std::string line;
    while (out.ok() && input.Read(line)) allGood = calculator.Enter(line, out) && allGood;
  }
  if (!out.Finish()) {
    std::fprintf(stderr, "velkaro2-cli: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return allGood ? 0 : 1;
}

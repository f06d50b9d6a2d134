// Other evaluators and two floors over the same corpus lines, single-shot as on Enter: the
// floors are what merely scanning the line, and scanning it and reading its numbers, costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/corpus.h"

#ifdef VELKARO_HAVE_MUPARSER
#include <muParser.h>
#endif
#ifdef VELKARO_HAVE_FPARSER
#include <fparser.hh>
#endif

namespace {

// kOther must stay 0: the table below is zero-filled, and bytes it does not set have to read as
// kOther.
enum ByteClass : unsigned char { kOther, kDigit, kLetter, kOperator, kBlank };

struct ByteClasses {
  ByteClass of[256] = {};
  constexpr ByteClasses() {
    for (int c = '0'; c <= '9'; ++c) of[c] = kDigit;
    for (int c = 'a'; c <= 'z'; ++c) of[c] = kLetter;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = kLetter;
    for (unsigned char c : {'+', '-', '*', '/', '^', '(', ')'}) of[c] = kOperator;
    of[static_cast<unsigned char>(' ')] = kBlank;
  }
};
// Built at compile time, so the timed loops pay only for the lookup.
constexpr ByteClasses kClasses;

void BM_Floor_Scan(benchmark::State& state) {
  const auto& lines = Corpus("random.txt");
  std::size_t i = 0;
  for (auto _ : state) {
    // The sum means nothing in itself; it makes every lookup count towards a result, so that the
    // compiler cannot drop the scan.
    unsigned sum = 0;
    // Plain char may be signed, and a byte such as 0xB0 would then index the table at -80.
    for (const char c : lines[i].text) sum += kClasses.of[static_cast<unsigned char>(c)];
    benchmark::DoNotOptimize(sum);
    if (++i == lines.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Floor_ScanAndStrtold(benchmark::State& state) {
  const auto& lines = Corpus("random.txt");
  std::size_t i = 0;
  for (auto _ : state) {
    long double sum = 0;
    const char* p = lines[i].text.c_str();
    // Relies on the terminating zero of c_str(). At a digit strtold consumes at least that digit,
    // so p moves on in both branches. In "2.5+10" it is called twice, and the sign between is
    // stepped over.
    while (*p != '\0') {
      if (kClasses.of[static_cast<unsigned char>(*p)] == kDigit) {
        char* end;
        sum += std::strtold(p, &end);
        p = end;
      } else {
        ++p;
      }
    }
    benchmark::DoNotOptimize(sum);
    if (++i == lines.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

#ifdef VELKARO_HAVE_MUPARSER
void BM_Muparser_Random(benchmark::State& state) {
  const auto& lines = Corpus("random.txt");
  // One parser serves all lines, so its construction is not part of the time.
  mu::Parser parser;
  for (const CorpusLine& line : lines) {
    parser.SetExpr(line.text);
    if (!MatchesReference(parser.Eval(), line.reference)) {
      state.SkipWithError(("muparser differs: " + line.text).c_str());
      return;
    }
  }
  std::size_t i = 0;
  for (auto _ : state) {
    // Setting the expression again makes the parser parse it anew; repeated Eval calls alone would
    // reuse the parsed form and no longer be single-shot.
    parser.SetExpr(lines[i].text);
    benchmark::DoNotOptimize(parser.Eval());
    if (++i == lines.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Muparser_Random);
#endif

#ifdef VELKARO_HAVE_FPARSER
// fparser spells the natural logarithm "log".
std::string ForFparser(std::string text) {
  // The loop ends because "log(" does not contain "ln(": "ln(ln(2))" becomes "log(ln(2))", then
  // "log(log(2))".
  for (std::size_t at; (at = text.find("ln(")) != std::string::npos;) text.replace(at, 3, "log(");
  return text;
}

void BM_Fparser_Random(benchmark::State& state) {
  const auto& corpus = Corpus("random.txt");
  std::vector<std::string> lines;
  FunctionParser parser;
  for (const CorpusLine& line : corpus) {
    // The renaming is done here, ahead of the timed loop, so that fparser is not charged for it.
    lines.push_back(ForFparser(line.text));
    // Parse returns -1 on success and otherwise the position of the error. The test comes first so
    // that Eval does not run after a failed parse; with no variables declared, Eval needs no
    // values and takes a null pointer.
    if (parser.Parse(lines.back(), "") >= 0 ||
        !MatchesReference(parser.Eval(nullptr), line.reference)) {
      state.SkipWithError(("fparser differs: " + line.text).c_str());
      return;
    }
  }
  std::size_t i = 0;
  for (auto _ : state) {
    parser.Parse(lines[i], "");
    benchmark::DoNotOptimize(parser.Eval(nullptr));
    if (++i == lines.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Fparser_Random);
#endif

}  // namespace

BENCHMARK(BM_Floor_Scan);
BENCHMARK(BM_Floor_ScanAndStrtold);

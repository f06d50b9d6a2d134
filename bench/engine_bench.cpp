// Evaluate as the calculator runs it on Enter: one expression per iteration, the engine kept
// from one to the next, radian mode for the corpus (its angles are radians).
#include <benchmark/benchmark.h>

#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "engine/evaluate.h"
#include "engine/number/number_reader.h"
#include "testkit/host_long_double.h"

namespace {

// Times Evaluate over the lines, after checking every line against its reference value.
void EvaluateLines(benchmark::State& state, const std::vector<CorpusLine>& lines, bool radians) {
  // The lines must not be empty, because the timed loop reads texts[0] without a test.
  Engine engine;
  engine.SetAngleMode(radians ? AngleMode::kRadians : AngleMode::kDegrees);
  // Converted before timing starts, so that an iteration pays for copying a Text255 but not for
  // building one from a string.
  std::vector<Text255> texts;
  for (const CorpusLine& line : lines) {
    Text255 expr(line.text);
    EvalStatus status = 0;
    bool ready = true;
    const Ext80 value = engine.Evaluate(expr.Ref(), status, ready);
    // Evaluation has to end with status 1 and the right value, or the whole benchmark is reported
    // as an error and no time is measured.
    if (status != 1 ||
        !MatchesReference(static_cast<double>(AsLongDouble(value)), line.reference)) {
      state.SkipWithError(("result differs from the reference: " + line.text).c_str());
      return;
    }
    // Built from the line again, not from expr, which the Evaluate call above may have rewritten.
    texts.emplace_back(line.text);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    Text255 expr = texts[i];  // Evaluate may rewrite its text, as the entry line's copy
    EvalStatus status;
    bool ready = true;
    benchmark::DoNotOptimize(engine.Evaluate(expr.Ref(), status, ready));
    // Wrapping by comparison keeps a division out of the timed work.
    if (++i == texts.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// The library may call a benchmark function several times while it settles the iteration count;
// Corpus reads the files on the first call and returns the kept lines after that.
void BM_Evaluate_Random(benchmark::State& state) {
  EvaluateLines(state, Corpus("random.txt"), true);
}
void BM_Evaluate_Fixed(benchmark::State& state) { EvaluateLines(state, Corpus("fixed.txt"), true); }
// Both bounds are inclusive, so the three buckets do not overlap: a line of 30 characters belongs
// here, one of 31 to the next. Lines beyond 250 are in none of them.
void BM_Evaluate_Upto30(benchmark::State& state) { EvaluateLines(state, CorpusBucket(0, 30), true); }
void BM_Evaluate_31to100(benchmark::State& state) {
  EvaluateLines(state, CorpusBucket(31, 100), true);
}
void BM_Evaluate_101to250(benchmark::State& state) {
  EvaluateLines(state, CorpusBucket(101, 250), true);
}

// Cases of the calculator's own notation, in degree mode; references computed in double.
void BM_Evaluate_Degrees(benchmark::State& state) {
  // The literals are split after \xB0 because a hex escape would swallow the digits that follow
  // it. The first line is 45 + 30/60 + 15/3600 = 45.5041667 degrees, doubled to 91.0083333.
  EvaluateLines(state,
                {{"45\xB0" "30'15\"*2", 91.00833333333333},
                 {"10\xB0" "5'5\"+20\xB0" "10'", 30.251388888888887},
                 {"SIN(45\xB0" "30')", 0.7132504491541816}},
                false);
}
void BM_Evaluate_Functions(benchmark::State& state) {
  // The comma is the decimal mark here. The first line adds 0.5 + 0.5 + 1 + 30 + 60 + 45 = 137,
  // which holds only in degree mode. The third needs ROUND(2,5) to give 3 and RNDG(1,005) to give
  // 1.01: 12.727922 + 3 + 1.01 + 7 + 0.25 + 4 = 27.987922.
  EvaluateLines(state,
                {{"SIN(30)+COS(60)+TAN(45)+ASIN(0,5)+ACOS(0,5)+ATAN(1)", 137.0},
                 {"SINH(1)+COSH(1)+TANH(1)+EXP(1)+LN(2)+LOG(100)", 8.8913049934338},
                 {"SQRT(2)*SQR(3)+ROUND(2,5)+RNDG(1,005)+INT(7,9)+FRAC(2,25)+ABS(-4)", 27.987922061357855}},
                false);
}
void BM_Evaluate_Longest(benchmark::State& state) {
  // Each round appends 8 characters, so the text grows from 1 to 249, the last length that fits in
  // 250, with 31 terms.
  std::string text = "1";
  while (text.size() + 8 <= 250) text += "+1.234*2";
  // The term count is recovered from the length: (249 - 1) / 8 = 31, so the reference is 1 + 2.468
  // * 31 = 77.508.
  const double reference = 1 + 2.468 * static_cast<double>((text.size() - 1) / 8);
  EvaluateLines(state, {{text, reference}}, true);
}

}  // namespace

BENCHMARK(BM_Evaluate_Random);
BENCHMARK(BM_Evaluate_Fixed);
BENCHMARK(BM_Evaluate_Upto30);
BENCHMARK(BM_Evaluate_31to100);
BENCHMARK(BM_Evaluate_101to250);
BENCHMARK(BM_Evaluate_Degrees);
BENCHMARK(BM_Evaluate_Functions);
BENCHMARK(BM_Evaluate_Longest);

namespace {

// The number literals of the corpus, as the lexer hands them to the reader.
const std::vector<std::string>& CorpusNumbers() {
  // Collected once and shared by the two benchmarks that read it, so both convert the same
  // literals in the same order.
  static const std::vector<std::string> numbers = [] {
    std::vector<std::string> found;
    for (const CorpusLine& line : Corpus("random.txt")) {
      const std::string& t = line.text;
      // The loop header does not advance i; each branch must do so, by one byte or past a whole
      // literal.
      for (std::size_t i = 0; i < t.size();) {
        if (t[i] < '0' || t[i] > '9') {
          ++i;
          continue;
        }
        const std::size_t start = i;
        while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) ++i;
        // A literal is a run of digits and points without its sign: "2.5-10" gives "2.5" and "10".
        found.push_back(t.substr(start, i - start));
      }
    }
    return found;
  }();
  return numbers;
}

void BM_ReadDecimal(benchmark::State& state) {
  const auto& numbers = CorpusNumbers();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadDecimal(numbers[i]));
    if (++i == numbers.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// Literals past the exact fast path: more than 19 digits, or a power of ten beyond 10^27.
void BM_ReadDecimal_Long(benchmark::State& state) {
  // The time is a mean over very different cases. 1E-4000 is far below the range of a double but
  // within that of the 80-bit format, whose largest value is about 1.19E4932, just above the last
  // entry.
  static const std::string numbers[] = {
      "3.14159265358979323846264338327950288",
      "0.1000000000000000000000000000001",
      "6.02214076E23",
      "1.602176634E-19",
      "2.718281828459045235360287E100",
      "1E-4000",
      "123456789012345678901234567890",
      "9.99999999999999999999E4931",
  };
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadDecimal(numbers[i]));
    if (++i == std::size(numbers)) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_StrtoldC(benchmark::State& state) {
  const auto& numbers = CorpusNumbers();
  // A locale of its own makes the point the decimal mark whatever the process locale is. It is
  // created before the loop and freed after it, so only the conversion is timed.
  const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(strtold_l(numbers[i].c_str(), nullptr, c));
    if (++i == numbers.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  freelocale(c);
}

}  // namespace

BENCHMARK(BM_ReadDecimal);
BENCHMARK(BM_ReadDecimal_Long);
BENCHMARK(BM_StrtoldC);

// Evaluate side by side with other evaluators and a lexing floor, single-shot as on Enter, on
// every corpus. Each round times every contestant once, in an order that rotates from round to
// round, so that a ratio compares two timings taken moments apart on the same machine state.
//   velkaro_peers [ROUNDS [MILLISECONDS]]   rounds (default 5), time per contestant and corpus
// Prints one line per round and corpus, then the range of each ratio over the rounds.
#include <locale.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "engine/evaluate.h"
#include "testkit/host_long_double.h"

#ifdef VELKARO_HAVE_MUPARSER
#include <muParser.h>
#endif
#ifdef VELKARO_HAVE_FPARSER
#include <fparser.hh>
#endif

namespace {

// Keeps a result alive without a memory barrier that would cost more than the work.
template <typename T>
void Keep(const T& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

// One contestant prepared for one corpus: Run(i) evaluates line i once.
struct Prepared {
  std::function<void(std::size_t)> Run;
};

struct Contestant {
  std::string Name;
  // Prepares the lines, after checking every result against its reference; empty when the
  // contestant reads some line otherwise (then its figures would not be the same work).
  std::function<std::unique_ptr<Prepared>(const std::vector<CorpusLine>&)> Prepare;
};

// --- Velkaro 2 ---

std::unique_ptr<Prepared> PrepareVelkaro(const std::vector<CorpusLine>& lines) {
  auto engine = std::make_shared<Engine>();
  engine->SetAngleMode(AngleMode::kRadians);
  auto texts = std::make_shared<std::vector<Text255>>();
  for (const CorpusLine& line : lines) {
    Text255 expr(line.text);
    EvalStatus status = 0;
    bool ready = true;
    const Ext80 value = engine->Evaluate(expr.Ref(), status, ready);
    if (status != 1 ||
        !MatchesReference(static_cast<double>(AsLongDouble(value)), line.reference)) {
      std::fprintf(stderr, "Velkaro 2 differs from the reference: %s\n", line.text.c_str());
      return nullptr;
    }
    texts->emplace_back(line.text);
  }
  return std::make_unique<Prepared>(Prepared{[engine, texts](std::size_t i) {
    Text255 expr = (*texts)[i];  // Evaluate may rewrite its text, as the entry line's copy
    EvalStatus status;
    bool ready = true;
    Keep(engine->Evaluate(expr.Ref(), status, ready));
  }});
}

// --- The lexing floor: what no evaluator of these lines can go below ---
// The same text cut into tokens (numbers, words, signs, blanks skipped) into a token array, and
// every number converted with strtold. No evaluator does less with the line than that.

enum class FloorKind : unsigned char { kNumber, kWord, kSign };

struct FloorToken {
  FloorKind Kind;
  unsigned char Length;
  long double Value;
};

enum ByteClass : unsigned char { kOther, kDigit, kLetter, kSign, kBlank };

struct ByteClasses {
  ByteClass of[256] = {};
  constexpr ByteClasses() {
    for (int c = '0'; c <= '9'; ++c) of[c] = kDigit;
    of[static_cast<unsigned char>('.')] = kDigit;
    for (int c = 'a'; c <= 'z'; ++c) of[c] = kLetter;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = kLetter;
    for (unsigned char c : {'+', '-', '*', '/', '^', '(', ')'}) of[c] = kSign;
    of[static_cast<unsigned char>(' ')] = kBlank;
  }
};
constexpr ByteClasses kClasses;

// Returns the number of tokens, or -1 for a byte that begins none.
int LexForFloor(const char* p, locale_t c, FloorToken* tokens) {
  int n = 0;
  while (*p != '\0') {
    const char* start = p;
    switch (kClasses.of[static_cast<unsigned char>(*p)]) {
      case kBlank: ++p; continue;
      case kDigit: {
        char* end;
        tokens[n].Value = strtold_l(p, &end, c);
        tokens[n].Kind = FloorKind::kNumber;
        p = end;
        break;
      }
      case kLetter:
        while (kClasses.of[static_cast<unsigned char>(*p)] == kLetter) ++p;
        tokens[n].Kind = FloorKind::kWord;
        break;
      case kSign:
        ++p;
        tokens[n].Kind = FloorKind::kSign;
        break;
      case kOther: return -1;
    }
    tokens[n].Length = static_cast<unsigned char>(p - start);
    ++n;
  }
  return n;
}

std::unique_ptr<Prepared> PrepareFloor(const std::vector<CorpusLine>& lines) {
  const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  auto texts = std::make_shared<std::vector<std::string>>();
  auto tokens = std::make_shared<std::vector<FloorToken>>(256);
  for (const CorpusLine& line : lines) {
    if (LexForFloor(line.text.c_str(), c, tokens->data()) < 1) {
      std::fprintf(stderr, "the floor cannot lex: %s\n", line.text.c_str());
      return nullptr;
    }
    texts->push_back(line.text);
  }
  return std::make_unique<Prepared>(Prepared{[texts, tokens, c](std::size_t i) {
    FloorToken* out = tokens->data();
    const int n = LexForFloor((*texts)[i].c_str(), c, out);
    Keep(n);
    Keep(out[n - 1]);
  }});
}

#ifdef VELKARO_HAVE_MUPARSER
std::unique_ptr<Prepared> PrepareMuparser(const std::vector<CorpusLine>& lines) {
  auto parser = std::make_shared<mu::Parser>();
  auto texts = std::make_shared<std::vector<std::string>>();
  for (const CorpusLine& line : lines) {
    parser->SetExpr(line.text);
    if (!MatchesReference(parser->Eval(), line.reference)) {
      std::fprintf(stderr, "muparser differs: %s\n", line.text.c_str());
      return nullptr;
    }
    texts->push_back(line.text);
  }
  return std::make_unique<Prepared>(Prepared{[parser, texts](std::size_t i) {
    parser->SetExpr((*texts)[i]);
    Keep(parser->Eval());
  }});
}
#endif

#ifdef VELKARO_HAVE_FPARSER
// fparser spells the natural logarithm "log".
std::string ForFparser(std::string text) {
  for (std::size_t at; (at = text.find("ln(")) != std::string::npos;) text.replace(at, 3, "log(");
  return text;
}

std::unique_ptr<Prepared> PrepareFparser(const std::vector<CorpusLine>& lines) {
  auto parser = std::make_shared<FunctionParser>();
  auto texts = std::make_shared<std::vector<std::string>>();
  for (const CorpusLine& line : lines) {
    texts->push_back(ForFparser(line.text));
    if (parser->Parse(texts->back(), "") >= 0 ||
        !MatchesReference(parser->Eval(nullptr), line.reference)) {
      std::fprintf(stderr, "fparser differs: %s\n", line.text.c_str());
      return nullptr;
    }
  }
  return std::make_unique<Prepared>(Prepared{[parser, texts](std::size_t i) {
    parser->Parse((*texts)[i], "");
    Keep(parser->Eval(nullptr));
  }});
}
#endif

using Clock = std::chrono::steady_clock;

// Nanoseconds per line over whole passes through the lines, `passes` of them.
double TimePasses(const Prepared& prepared, std::size_t lines, int passes) {
  const Clock::time_point start = Clock::now();
  for (int pass = 0; pass < passes; ++pass)
    for (std::size_t i = 0; i < lines; ++i) prepared.Run(i);
  const std::chrono::duration<double, std::nano> took = Clock::now() - start;
  return took.count() / (static_cast<double>(passes) * static_cast<double>(lines));
}

struct NamedCorpus {
  std::string Name;
  std::vector<CorpusLine> Lines;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const double budgetNs = (argc > 2 ? std::max(1, std::atoi(argv[2])) : 100) * 1e6;
  SetUpFloatingPointUnit();

  std::vector<Contestant> contestants = {{"velkaro", PrepareVelkaro}};
#ifdef VELKARO_HAVE_FPARSER
  contestants.push_back({"fparser", PrepareFparser});
#endif
#ifdef VELKARO_HAVE_MUPARSER
  contestants.push_back({"muparser", PrepareMuparser});
#endif
  contestants.push_back({"floor", PrepareFloor});

  const std::vector<NamedCorpus> corpora = {{"random.txt", Corpus("random.txt")},
                                            {"fixed.txt", Corpus("fixed.txt")},
                                            {"upto30", CorpusBucket(0, 30)},
                                            {"31to100", CorpusBucket(31, 100)},
                                            {"101to250", CorpusBucket(101, 250)}};

  // prepared[corpus][contestant], and how many passes fill the time budget, found once.
  std::vector<std::vector<std::unique_ptr<Prepared>>> prepared(corpora.size());
  std::vector<std::vector<int>> passes(corpora.size());
  for (std::size_t k = 0; k < corpora.size(); ++k) {
    for (const Contestant& contestant : contestants) {
      prepared[k].push_back(contestant.Prepare(corpora[k].Lines));
      if (!prepared[k].back()) return 1;
      const double once = TimePasses(*prepared[k].back(), corpora[k].Lines.size(), 1) *
                          static_cast<double>(corpora[k].Lines.size());
      passes[k].push_back(std::max(1, static_cast<int>(budgetNs / std::max(once, 1.0))));
    }
  }

  // ratio[corpus][contestant]: Velkaro 2's time over the contestant's, one per round.
  std::vector<std::vector<std::vector<double>>> ratios(
      corpora.size(), std::vector<std::vector<double>>(contestants.size()));
  std::vector<std::vector<std::vector<double>>> times = ratios;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < corpora.size(); ++k) {
      std::vector<double> ns(contestants.size());
      for (std::size_t n = 0; n < contestants.size(); ++n) {
        const std::size_t who = (n + static_cast<std::size_t>(round)) % contestants.size();
        ns[who] = TimePasses(*prepared[k][who], corpora[k].Lines.size(), passes[k][who]);
      }
      std::printf("round %d %-10s", round + 1, corpora[k].Name.c_str());
      for (std::size_t who = 0; who < contestants.size(); ++who) {
        times[k][who].push_back(ns[who]);
        ratios[k][who].push_back(ns[0] / ns[who]);
        std::printf("  %s %.0f ns", contestants[who].Name.c_str(), ns[who]);
        if (who > 0) std::printf(" (%.3f)", ns[0] / ns[who]);
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }

  std::printf("\nrange over %d interleaved rounds: Velkaro 2's time / each contestant's\n", rounds);
  std::printf("%-10s", "corpus");
  for (const Contestant& c : contestants) std::printf("  %-22s", c.Name.c_str());
  std::printf("\n");
  for (std::size_t k = 0; k < corpora.size(); ++k) {
    std::printf("%-10s", corpora[k].Name.c_str());
    for (std::size_t who = 0; who < contestants.size(); ++who) {
      const auto& t = times[k][who];
      const auto& r = ratios[k][who];
      char cell[64];
      if (who == 0)
        std::snprintf(cell, sizeof cell, "%.0f-%.0f ns", *std::min_element(t.begin(), t.end()),
                      *std::max_element(t.begin(), t.end()));
      else
        std::snprintf(cell, sizeof cell, "%.3f-%.3f", *std::min_element(r.begin(), r.end()),
                      *std::max_element(r.begin(), r.end()));
      std::printf("  %-22s", cell);
    }
    std::printf("\n");
  }
  return 0;
}

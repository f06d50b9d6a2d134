// Loads the corpus once per run. VELKARO_CORPUS overrides the folder chosen at build time.
#include "bench/corpus.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace {

// Pairs line n of the file with line n of its .ref companion, so the two must stay in step;
// reading ends with the shorter one.
std::vector<CorpusLine> Load(const std::string& name) {
  const char* override_ = std::getenv("VELKARO_CORPUS");
  const std::string dir = override_ != nullptr ? override_ : VELKARO_CORPUS_DIR;
  std::ifstream lines(dir + "/" + name), references(dir + "/" + name + ".ref");
  if (!lines || !references) {
    std::fprintf(stderr, "cannot read the corpus %s/%s (set VELKARO_CORPUS)\n", dir.c_str(),
                 name.c_str());
    std::exit(2);
  }
  std::vector<CorpusLine> corpus;
  std::string text, reference;
  while (std::getline(lines, text) && std::getline(references, reference))
    corpus.push_back({text, std::strtod(reference.c_str(), nullptr)});
  return corpus;
}

}  // namespace

const std::vector<CorpusLine>& Corpus(const std::string& name) {
  // Inserting into a map leaves its other elements in place, so a reference returned for one
  // corpus stays valid after another is loaded.
  static std::map<std::string, std::vector<CorpusLine>> loaded;
  auto it = loaded.find(name);
  if (it == loaded.end()) it = loaded.emplace(name, Load(name)).first;
  return it->second;
}

std::vector<CorpusLine> CorpusBucket(std::size_t low, std::size_t high) {
  std::vector<CorpusLine> bucket;
  for (const CorpusLine& line : Corpus("random.txt"))
    if (line.text.size() >= low && line.text.size() <= high) bucket.push_back(line);
  return bucket;
}

bool MatchesReference(double value, double reference) {
  // The tolerance scales with the reference: 137 allows a difference of 1.37e-5. The 1e-300 floor
  // keeps it above zero for a reference of 0, and a NaN value fails the comparison.
  return std::fabs(value - reference) <= 1e-7 * std::fmax(std::fabs(reference), 1e-300);
}

// The benchmark corpus: expression lines with their reference values, grouped by length.
#pragma once

#include <string>
#include <vector>

struct CorpusLine {
  std::string text;
  double reference;
};

// Lines of random.txt or fixed.txt with their .ref values; aborts when the corpus is missing.
const std::vector<CorpusLine>& Corpus(const std::string& name);

// The lines of random.txt whose length lies in [low, high].
std::vector<CorpusLine> CorpusBucket(std::size_t low, std::size_t high);

// True when value agrees with the reference to a relative 1e-7.
bool MatchesReference(double value, double reference);

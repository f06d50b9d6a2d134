// Matching the keyword table against the front of the input.
#include "engine/keywords.h"

namespace {

// For each first letter "@".."Z", the table positions of the words that begin with it, in
// table order.
struct KeywordsByLetter {
  static constexpr int kMostPerLetter = 10;
  std::uint8_t Count[27] = {};
  std::uint8_t Index[27][kMostPerLetter] = {};
  constexpr KeywordsByLetter() {
    for (int k = 0; k < kKeywordCount; ++k) {
      const int letter = KeywordTable[k].Word[0] - '@';
      Index[letter][Count[letter]++] = static_cast<std::uint8_t>(k);
    }
  }
};
constexpr KeywordsByLetter kKeywordsByLetter;

// The words are two to five letters: comparing them here is quicker than a call of memcmp.
bool BeginsWith(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 1; i < word.size(); ++i)  // the first letter chose the word
    if (text[i] != word[i]) return false;
  return true;
}

}  // namespace

const Keyword* MatchKeyword(std::string_view text) {
  const int letter = text.front() - '@';
  for (int i = 0; i < kKeywordsByLetter.Count[letter]; ++i) {
    const Keyword& keyword = KeywordTable[kKeywordsByLetter.Index[letter][i]];
    if (BeginsWith(text, keyword.Word)) return &keyword;
  }
  return nullptr;
}

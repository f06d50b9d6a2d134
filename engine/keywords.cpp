// Matching the keyword table against the front of the input.
#include "keywords.h"

#include <cmath>

bool Engine::MatchKeyword(std::string_view word) {
  if (!InputText.view().starts_with(word)) return false;
  WorkEntry.name.Assign(word);
  InputText.begin = static_cast<std::uint16_t>(InputText.begin + word.size());
  return true;
}

// Tries the words in table order; the first match is the token. kError means no word matched.
TokenKind Engine::ReadKeyword() {
  const int letter = InputText.front() - '@';
  for (int i = 0; i < kKeywordsByLetter.count[letter]; ++i) {
    const Keyword& keyword = KeywordTable[kKeywordsByLetter.index[letter][i]];
    if (!MatchKeyword(keyword.word)) continue;
    switch (keyword.source) {
      case ConstantSource::kNone: break;
      case ConstantSource::kFixed: WorkEntry.value = keyword.value; break;
      case ConstantSource::kSqrt2: WorkEntry.value = Sqrt2; break;
      case ConstantSource::kSqrt3: WorkEntry.value = std::sqrt(3.0L); break;
    }
    return keyword.token;
  }
  return tkError;
}

// The words the lexer knows, in matching order: functions, pi, the operator words, the square
// roots of 2 and 3, and the currency words with their fixed euro rates.
#pragma once

#include <cstdint>
#include <string_view>

#include "evaluate.h"

// Where a constant word's value comes from: a fixed bit pattern, or a square root.
enum class ConstantSource : unsigned char { kNone, kFixed, kSqrt2, kSqrt3 };

struct Keyword {
  std::string_view word;
  TokenKind token;
  ConstantSource source;
  Ext80 value;  // for kFixed
};

inline constexpr int kKeywordCount = 51;

// ORDER KeywordTable: a word must stand before any word it begins with ("COSH" before "COS").
// clang-format off
inline constexpr Keyword KeywordTable[kKeywordCount] = {
  // word    token        value source              value (sign-and-exponent, significand)
  {"ABS",   tkFunction,  ConstantSource::kNone,   0},
  {"ASIN",  tkFunction,  ConstantSource::kNone,   0},
  {"ACOS",  tkFunction,  ConstantSource::kNone,   0},
  {"ATAN",  tkFunction,  ConstantSource::kNone,   0},
  {"ARC",   tkFunction,  ConstantSource::kNone,   0},
  {"COSH",  tkFunction,  ConstantSource::kNone,   0},
  {"COS",   tkFunction,  ConstantSource::kNone,   0},
  {"EXP",   tkFunction,  ConstantSource::kNone,   0},
  {"LN",    tkFunction,  ConstantSource::kNone,   0},
  {"ROUND", tkFunction,  ConstantSource::kNone,   0},
  {"RNDG",  tkFunction,  ConstantSource::kNone,   0},
  {"RND2",  tkFunction,  ConstantSource::kNone,   0},
  {"RND3",  tkFunction,  ConstantSource::kNone,   0},
  {"SINH",  tkFunction,  ConstantSource::kNone,   0},
  {"SIN",   tkFunction,  ConstantSource::kNone,   0},
  {"DEG",   tkFunction,  ConstantSource::kNone,   0},
  {"SQRT",  tkFunction,  ConstantSource::kNone,   0},
  {"SQR",   tkFunction,  ConstantSource::kNone,   0},
  {"FRAC",  tkFunction,  ConstantSource::kNone,   0},
  {"REG",   tkFunction,  ConstantSource::kNone,   0},
  {"TANH",  tkFunction,  ConstantSource::kNone,   0},
  {"TAN",   tkFunction,  ConstantSource::kNone,   0},
  {"LOG",   tkFunction,  ConstantSource::kNone,   0},
  {"GOL",   tkFunction,  ConstantSource::kNone,   0},
  {"SIGN",  tkFunction,  ConstantSource::kNone,   0},
  {"PLUS",  tkFunction,  ConstantSource::kNone,   0},
  {"INT",   tkFunction,  ConstantSource::kNone,   0},
  {"PI",    tkNumber,    ConstantSource::kFixed,  MakeExt80(0x4000, 0xC90FDAA22168C235)},
  {"AND",   tkAnd,       ConstantSource::kNone,   0},
  {"OR",    tkOr,        ConstantSource::kNone,   0},
  {"DIAG",  tkDiag,      ConstantSource::kNone,   0},
  {"RMOD",  tkRmod,      ConstantSource::kNone,   0},
  {"MOD",   tkMod,       ConstantSource::kNone,   0},
  {"PAR",   tkPar,       ConstantSource::kNone,   0},
  {"QAR",   tkQar,       ConstantSource::kNone,   0},
  {"REAL",  tkReal,      ConstantSource::kNone,   0},
  {"IMAG",  tkImag,      ConstantSource::kNone,   0},
  {"PHI",   tkPhi,       ConstantSource::kNone,   0},
  {"RT2",   tkNumber,    ConstantSource::kSqrt2,  0},
  {"RT3",   tkNumber,    ConstantSource::kSqrt3,  0},
  {"BEF",   tkNumber,    ConstantSource::kFixed,  MakeExt80(0x4004, 0xA15C0EBEDFA43FE6)},  // 40.3399
  {"LUF",   tkNumber,    ConstantSource::kFixed,  MakeExt80(0x4004, 0xA15C0EBEDFA43FE6)},  // 40.3399
  {"DEM",   tkNumber,    ConstantSource::kFixed,  MakeExt80(0x3FFF, 0xFA58A32F44912989)},  // 1.95583
  {"ESP",   tkNumber,    ConstantSource::kFixed,  MakeExt80(0x4006, 0xA662D0E560418937)},  // 166.386
  {"FRF",   tkNumber,    ConstantSource::kFixed,  MakeExt80(0x4001, 0xD1E7FF583A53B8E5)},  // 6.55957
  {"IEP",   tkNumber,    ConstantSource::kFixed,  MakeExt80(0x3FFE, 0xC99DCB5781C714FD)},  // 0.787564
  {"ITL",   tkNumber,    ConstantSource::kFixed,  MakeExt80(0x4009, 0xF208A3D70A3D70A4)},  // 1936.27
  {"NLG",   tkNumber,    ConstantSource::kFixed,  MakeExt80(0x4000, 0x8D0995AAF78FEEF6)},  // 2.20371
  {"ATS",   tkNumber,    ConstantSource::kFixed,  MakeExt80(0x4002, 0xDC2A305532617C1C)},  // 13.7603
  {"PTK",   tkNumber,    ConstantSource::kFixed,  MakeExt80(0x4006, 0xC87B645A1CAC0831)},  // 200.482
  {"FIM",   tkNumber,    ConstantSource::kFixed,  MakeExt80(0x4001, 0xBE436B8F9B13165D)},  // 5.94573
};
// clang-format on

// Prefix matching means an earlier word hides every later word it begins; only the four pairs
// where the longer word comes first may share a beginning.
constexpr bool NoWordIsHidden() {
  for (int later = 0; later < kKeywordCount; ++later)
    for (int earlier = 0; earlier < later; ++earlier)
      if (KeywordTable[later].word.starts_with(KeywordTable[earlier].word)) return false;
  return true;
}
static_assert(NoWordIsHidden(), "a keyword is hidden by an earlier word that begins it");

constexpr int PairsWhereOneWordBeginsAnother() {
  int pairs = 0;
  for (int a = 0; a < kKeywordCount; ++a)
    for (int b = 0; b < kKeywordCount; ++b)
      if (a != b && KeywordTable[a].word.starts_with(KeywordTable[b].word)) ++pairs;
  return pairs;
}
static_assert(PairsWhereOneWordBeginsAnother() == 4, "only COSH/COS, SINH/SIN, SQRT/SQR, TANH/TAN");

// For each first letter "@".."Z", the table positions of the words that begin with it, in
// table order, so the lexer tries only those.
struct KeywordsByLetter {
  static constexpr int kMostPerLetter = 10;
  std::uint8_t count[27] = {};
  std::uint8_t index[27][kMostPerLetter] = {};
  constexpr KeywordsByLetter() {
    for (int k = 0; k < kKeywordCount; ++k) {
      const int letter = KeywordTable[k].word[0] - '@';
      index[letter][count[letter]++] = static_cast<std::uint8_t>(k);
    }
  }
};
inline constexpr KeywordsByLetter kKeywordsByLetter;

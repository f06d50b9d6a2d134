// The words the lexer knows, in matching order: the 27 functions, pi, the operator words, the
// square roots of 2 and 3, and the currency words with their fixed euro rates.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/number/constants.h"
#include "engine/token.h"

// A word and what it stands for: a function, an operator, or a number.
struct Keyword {
  std::string_view Word;
  TokenKind Kind;
  Naming Names;  // a function's or an operator's word: what it names
  Ext80Slot Value;  // tkNumber
};

constexpr Keyword FunctionWord(std::string_view word, Function function) {
  return {word, tkFunction, {.Func = function}, {}};
}
constexpr Keyword OperatorWord(std::string_view word, TokenKind kind, Operator op) {
  return {word, kind, {.Op = op}, {}};
}
constexpr Keyword NumberWord(std::string_view word, Ext80 value) {
  return {word, tkNumber, {}, value};
}

inline constexpr int kKeywordCount = 51;

// ORDER KeywordTable: a word must stand before any word it begins with ("COSH" before "COS").
// The currency words give units of the national currency per euro; BEF and LUF share a rate,
// and the escudo's word is PTK.
// clang-format off
inline constexpr Keyword KeywordTable[kKeywordCount] = {
  FunctionWord("ABS",    Function::kAbs),
  FunctionWord("ASIN",   Function::kAsin),
  FunctionWord("ACOS",   Function::kAcos),
  FunctionWord("ATAN",   Function::kAtan),
  FunctionWord("ARC",    Function::kArc),
  FunctionWord("COSH",   Function::kCosh),
  FunctionWord("COS",    Function::kCos),
  FunctionWord("EXP",    Function::kExp),
  FunctionWord("LN",     Function::kLn),
  FunctionWord("ROUND",  Function::kRound),
  FunctionWord("RNDG",   Function::kRndg),
  FunctionWord("RND2",   Function::kRnd2),
  FunctionWord("RND3",   Function::kRnd3),
  FunctionWord("SINH",   Function::kSinh),
  FunctionWord("SIN",    Function::kSin),
  FunctionWord("DEG",    Function::kDeg),
  FunctionWord("SQRT",   Function::kSqrt),
  FunctionWord("SQR",    Function::kSqr),
  FunctionWord("FRAC",   Function::kFrac),
  FunctionWord("REG",    Function::kReg),
  FunctionWord("TANH",   Function::kTanh),
  FunctionWord("TAN",    Function::kTan),
  FunctionWord("LOG",    Function::kLog),
  FunctionWord("GOL",    Function::kGol),
  FunctionWord("SIGN",   Function::kSign),
  FunctionWord("PLUS",   Function::kPlus),
  FunctionWord("INT",    Function::kInt),
  NumberWord  ("PI",     Pi),
  OperatorWord("AND",    tkAnd,   Operator::kAnd),
  OperatorWord("OR",     tkOr,    Operator::kOr),
  OperatorWord("DIAG",   tkDiag,  Operator::kDiag),
  OperatorWord("RMOD",   tkRmod,  Operator::kRmod),
  OperatorWord("MOD",    tkMod,   Operator::kMod),
  OperatorWord("PAR",    tkPar,   Operator::kPar),
  OperatorWord("QAR",    tkQar,   Operator::kQar),
  OperatorWord("REAL",   tkReal,  Operator::kReal),
  OperatorWord("IMAG",   tkImag,  Operator::kImag),
  OperatorWord("PHI",    tkPhi,   Operator::kPhi),
  NumberWord  ("RT2",    Sqrt2),
  NumberWord  ("RT3",    Sqrt3),
  NumberWord  ("BEF",    MakeExt80(0x4004, 0xA15C0EBEDFA43FE6)),  // 40.3399
  NumberWord  ("LUF",    MakeExt80(0x4004, 0xA15C0EBEDFA43FE6)),  // 40.3399
  NumberWord  ("DEM",    MakeExt80(0x3FFF, 0xFA58A32F44912989)),  // 1.95583
  NumberWord  ("ESP",    MakeExt80(0x4006, 0xA662D0E560418937)),  // 166.386
  NumberWord  ("FRF",    MakeExt80(0x4001, 0xD1E7FF583A53B8E5)),  // 6.55957
  NumberWord  ("IEP",    MakeExt80(0x3FFE, 0xC99DCB5781C714FD)),  // 0.787564
  NumberWord  ("ITL",    MakeExt80(0x4009, 0xF208A3D70A3D70A4)),  // 1936.27
  NumberWord  ("NLG",    MakeExt80(0x4000, 0x8D0995AAF78FEEF6)),  // 2.20371
  NumberWord  ("ATS",    MakeExt80(0x4002, 0xDC2A305532617C1C)),  // 13.7603
  NumberWord  ("PTK",    MakeExt80(0x4006, 0xC87B645A1CAC0831)),  // 200.482
  NumberWord  ("FIM",    MakeExt80(0x4001, 0xBE436B8F9B13165D)),  // 5.94573
};
// clang-format on

// The function words stand first and in the order of Function, so that the enum and the table
// cannot drift apart.
constexpr bool FunctionWordsFollowTheirEnum() {
  for (int i = 0; i < kFunctionCount; ++i)
    if (KeywordTable[i].Kind != tkFunction || KeywordTable[i].Names.Func != Function(i))
      return false;
  for (int i = kFunctionCount; i < kKeywordCount; ++i)
    if (KeywordTable[i].Kind == tkFunction) return false;
  return true;
}
static_assert(FunctionWordsFollowTheirEnum(), "the 27 function words, in the order of Function");

// Prefix matching means an earlier word hides every later word it begins; only the four pairs
// where the longer word comes first may share a beginning.
constexpr bool NoWordIsHidden() {
  for (int later = 0; later < kKeywordCount; ++later)
    for (int earlier = 0; earlier < later; ++earlier)
      if (KeywordTable[later].Word.starts_with(KeywordTable[earlier].Word)) return false;
  return true;
}
static_assert(NoWordIsHidden(), "a keyword is hidden by an earlier word that begins it");

constexpr int PairsWhereOneWordBeginsAnother() {
  int pairs = 0;
  for (int a = 0; a < kKeywordCount; ++a)
    for (int b = 0; b < kKeywordCount; ++b)
      if (a != b && KeywordTable[a].Word.starts_with(KeywordTable[b].Word)) ++pairs;
  return pairs;
}
static_assert(PairsWhereOneWordBeginsAnother() == 4, "only COSH/COS, SINH/SIN, SQRT/SQR, TANH/TAN");

// The keyword that the text begins with, in table order, or nullptr. Only the words of the
// text's first letter are tried.
const Keyword* MatchKeyword(std::string_view text);

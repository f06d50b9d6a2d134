// The lexer: one table tells what each byte begins, and each kind of token has its reader.
#include "engine/lexer.h"

#include "engine/characters.h"
#include "engine/number/constants.h"
#include "engine/number/floating_point.h"
#include "engine/keywords.h"
#include "engine/number/number_reader.h"

namespace {

constexpr unsigned char kDegreeSign = 0xB0;
// Each the nearest Ext80 to its value.
// clang-format off
constexpr Ext80 kOneSixtieth = MakeExt80(0x3FF9, 0x8888888888888889);  // 1/60
constexpr Ext80 kOne3600th   = MakeExt80(0x3FF3, 0x91A2B3C4D5E6F809);  // 1/3600
constexpr Ext80Slot kOneQuarter  = MakeExt80(0x3FFD, 0x8000000000000000);  // 0.25
constexpr Ext80Slot kOneHalf     = MakeExt80(0x3FFE, 0x8000000000000000);  // 0.5
// clang-format on

// What a byte begins.
enum class Begins : std::uint8_t {
  kUnknown,     // no token: a syntax error with that one character (tabs too: only blanks
                // are skipped)
  kDigit,       // a number literal
  kWord,        // "@".."Z": a keyword, a cell reference or an unknown name
  kSign,        // a token by itself
  kLastResult,  // "$", and "," or "." where a token begins
  kQuarter,     // the byte BC: 0.25
  kHalf,        // the byte BD: 0.5
  kSquared,     // the byte B2: "^" and then the number 2
  kComment,     // ";": the end; the rest of the text is a comment
};

struct Sign {
  unsigned char Byte;
  TokenKind Kind;
  Operator Op = {};  // a sign of an operator shared by a rule
};

// clang-format off
constexpr Sign kSigns[] = {
  {'#',  tkPar,      Operator::kPar},
  {'%',  tkPercent,  Operator::kPercent},
  {'(',  tkLParen},
  {')',  tkRParen},
  {'*',  tkTimes},
  {'+',  tkPlus,     Operator::kAdd},
  {'-',  tkMinus},
  {'/',  tkDivide,   Operator::kDivide},
  {':',  tkColon},
  {'<',  tkLess,     Operator::kMin},
  {'>',  tkGreater,  Operator::kMax},
  {'\\', tkMod,      Operator::kMod},
  {'^',  tkPower},
  {'|',  tkOr,       Operator::kOr},
  {0xE8, tkPhi,      Operator::kPhi},   // è
  {0xE9, tkDiag,     Operator::kDiag},  // é
};
// clang-format on

struct ByteTable {
  Begins Of[256] = {};
  Sign SignOf[256] = {};
  constexpr ByteTable() {
    for (int c = '0'; c <= '9'; ++c) Of[c] = Begins::kDigit;
    for (int c = '@'; c <= 'Z'; ++c) Of[c] = Begins::kWord;
    for (const Sign& sign : kSigns) {
      Of[sign.Byte] = Begins::kSign;
      SignOf[sign.Byte] = sign;
    }
    for (const unsigned char c : {'$', ',', '.'}) Of[c] = Begins::kLastResult;
    Of[0xBC] = Begins::kQuarter;
    Of[0xBD] = Begins::kHalf;
    Of[0xB2] = Begins::kSquared;
    Of[static_cast<unsigned char>(';')] = Begins::kComment;
  }
};
constexpr ByteTable kBytes;

}  // namespace

void Lexer::Start(std::string_view expression, const LexerContext& context) {
  Context = context;
  CellRefSeen = false;
  expression = expression.substr(0, kInputLength);
  Begin = kSpare;
  End = static_cast<std::uint16_t>(kSpare + expression.size());
  for (std::size_t i = 0; i < expression.size(); ++i)
    InputText[kSpare + i] = UpperCase(expression[i]);
}

// token -> number | word | cellref | name | sign | end
const Token& Lexer::NextToken(const Ext80Slot& carried) {
  while (Begin < End && InputText[Begin] == ' ') ++Begin;
  if (Begin == End) {
    Give(tkEnd);
    return Current;
  }
  const unsigned char c = static_cast<unsigned char>(InputText[Begin]);
  switch (kBytes.Of[c]) {
    case Begins::kDigit: ReadNumber(carried); break;
    case Begins::kWord: ReadWord(); break;
    case Begins::kSign:
      ++Begin;
      Give(kBytes.SignOf[c].Kind);
      Current.Names.Op = kBytes.SignOf[c].Op;
      break;
    case Begins::kLastResult:
      ++Begin;
      GiveNumber(Context.LastResult);
      break;
    case Begins::kQuarter:
      ++Begin;
      GiveNumber(kOneQuarter);
      break;
    case Begins::kHalf:
      ++Begin;
      GiveNumber(kOneHalf);
      break;
    case Begins::kComment:
      ++Begin;
      Give(tkEnd);
      break;
    case Begins::kSquared:
      // "3²5" must read as 3 ^ 2 followed by 5: the blank keeps the 2 apart from a digit.
      if (++Begin != End) InputText[--Begin] = ' ';
      InputText[--Begin] = '2';
      if (End - Begin > kInputLength) End = static_cast<std::uint16_t>(Begin + kInputLength);
      Give(tkPower);
      break;
    case Begins::kUnknown:
      ++Begin;
      Errors.ReportSyntaxError(std::string_view(InputText + Begin - 1, 1));
      Give(tkError);
      break;
  }
  return Current;
}

// number -> digits [sep digits] [E [sign] digit{1..5}] [° [minutes and seconds]]
void Lexer::ReadNumber(const Ext80Slot& carried) {
  const Literal literal = ScanLiteral(Rest());
  if (!literal.Converted) {
    char quoted[kInputLength + 2];
    quoted[0] = '"';
    for (std::size_t i = 0; i < literal.Length; ++i) {
      const char c = InputText[Begin + i];
      quoted[1 + i] = c == ',' ? '.' : c;  // the text shows a decimal comma as a point
    }
    quoted[literal.Length + 1] = '"';
    Errors.ReportMathError(std::string_view(quoted, literal.Length + 2));
    GiveNumber(carried);
  } else if (literal.Value.Bits() == Ext80Bits{kExt80ExponentMask, kExt80IntegerBit}) {
    ThrowFloatingPointFault(kFaultOverflow);  // beyond the Ext80 range: an overflow like any other
  } else {
    GiveNumber(literal.Value);
  }
  Begin = static_cast<std::uint16_t>(Begin + literal.Length);

  if (Begin == End || static_cast<unsigned char>(InputText[Begin]) != kDegreeSign) return;
  ++Begin;
  if (!literal.HasSeparator && !literal.HasExponent) ReadMinutesAndSeconds();
  // In radian mode an angle written in degrees becomes radians; in degree mode it stays.
  if (Context.Angles == AngleMode::kRadians) Current.Value = Checked(Current.Value * DegToRad);
}

// minutes and seconds -> { digit{1,2} "'" } [ digit{1,2} '"' ], only while a mark is near
void Lexer::ReadMinutesAndSeconds() {
  for (;;) {
    const std::string_view rest = Rest();
    const std::size_t apostrophe = rest.find('\'');
    const std::size_t quote = rest.find('"');
    const std::size_t p = apostrophe == std::string_view::npos ? 0 : apostrophe + 1;
    const std::size_t q = quote == std::string_view::npos ? 0 : quote + 1;
    // Both marks count: "10°30'15\"+20°10'5\"" stops after the minutes (window sum 13).
    if (p + q < 1 || p + q > 11) return;

    std::size_t n = 0;
    int v = 0;
    while (n < rest.size() && IsDigit(rest[n])) {
      if (n < 3) v = v * 10 + (rest[n] - '0');
      ++n;
    }
    if (n == 0 || n > 2 || v > 60) {
      Errors.ReportMathError(message::kBadMinutes);
      return;
    }
    const char mark = n < rest.size() ? rest[n] : '\0';
    if (mark != '"' && mark != '\'') return;
    const Ext80 part = Checked(v * (mark == '"' ? kOne3600th : kOneSixtieth));
    Current.Value = Checked(Current.Value + part);
    Begin = static_cast<std::uint16_t>(Begin + n + 1);
    if (mark == '"') return;  // seconds end the angle; minutes may repeat
  }
}

// word -> keyword | cellref | name
void Lexer::ReadWord() {
  const std::string_view rest = Rest();
  if (const Keyword* keyword = MatchKeyword(rest)) {
    Begin = static_cast<std::uint16_t>(Begin + keyword->Word.size());
    Give(keyword->Kind);
    Current.Value = keyword->Value;
    Current.Names = keyword->Names;
    return;
  }
  if (rest.size() >= 2 && IsDigit(rest[1])) return ReadCellRef();
  // An unknown name: the run of letters, empty for "@", which then stays in the text.
  std::size_t n = 0;
  while (n < rest.size() && rest[n] >= 'A' && rest[n] <= 'Z') ++n;
  Begin = static_cast<std::uint16_t>(Begin + n);
  Errors.ReportSyntaxError(rest.substr(0, n));
  Give(tkError);
}

// cellref -> ("@" | letter) digit { digit }
void Lexer::ReadCellRef() {
  const std::string_view rest = Rest();
  std::size_t i = 1;
  std::int64_t row = 0;
  for (; i < rest.size() && IsDigit(rest[i]); ++i)
    if (i <= 15) row = row * 10 + (rest[i] - '0');  // the first 15 digits make the row
  if (row == 0 || row > 99) row = Context.CurrentRow;
  Give(tkCellRef);
  Current.Names.Cell = {rest[0] == '@' ? Context.CurrentColumn : rest[0],
                        static_cast<std::uint8_t>(row)};
  Begin = static_cast<std::uint16_t>(Begin + i);
  CellRefSeen = true;
}

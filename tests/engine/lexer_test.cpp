// The lexer on its own: the token kinds and payloads it gives for a text, and the errors it
// reports on the way.
#include <cfenv>
#include <vector>

#include "engine_test_support.h"

namespace {

struct Token {
  TokenKind kind;
  Ext80 value = 0;     // numbers
  char column = 0;     // cell references
  int row = 0;
  std::string name;    // functions

  friend bool operator==(const Token& a, const Token& b) {
    return a.kind == b.kind && SameBits(a.value, b.value) && a.column == b.column &&
           a.row == b.row && a.name == b.name;
  }
  friend std::ostream& operator<<(std::ostream& os, const Token& t) {
    os << "{kind " << t.kind;
    if (t.kind == tkNumber) os << " " << Describe(t.value);
    if (t.kind == tkCellRef) os << " col " << int(t.column) << " row " << t.row;
    if (!t.name.empty()) os << " " << t.name;
    return os << "}";
  }
};

Token N(Ext80 v) { return {tkNumber, v, 0, 0, ""}; }
Token K(TokenKind kind) { return {kind, 0, 0, 0, ""}; }
Token F(const char* name) { return {tkFunction, 0, 0, 0, name}; }
Token C(char column, int row) { return {tkCellRef, 0, column, row, ""}; }

constexpr Ext80 kLast = 7.25L;  // LastResult while lexing

struct LexResult {
  std::vector<Token> tokens;
  std::string error;
  std::string left;
};

// Reads tokens until the end or an unknown one; the end token itself is not listed.
LexResult Lex(std::string_view text, bool radians = false, char currentColumn = 0,
              int currentRow = 0) {
  Engine engine;
  engine.LastResult = kLast;
  engine.AngleFactor = radians ? 1.0L : DegToRad;
  engine.CurrentColumn = currentColumn;
  engine.CurrentRow = currentRow;
  engine.SetInput(text);
  std::feclearexcept(FE_ALL_EXCEPT);  // as Evaluate does: earlier faults leave their flags
  LexResult result;
  for (int guard = 0; guard < 300; ++guard) {
    const TokenKind kind = engine.NextToken();
    if (kind == tkEnd) break;
    Token t = K(kind);
    if (kind == tkNumber) t.value = engine.WorkEntry.value;
    if (kind == tkCellRef) t.column = engine.WorkEntry.column, t.row = engine.WorkEntry.row;
    if (kind == tkFunction) t.name.assign(engine.WorkEntry.name.view());
    result.tokens.push_back(t);
    if (kind == tkError) break;
  }
  result.error.assign(engine.ErrorText.view());
  result.left.assign(engine.InputText.view());
  return result;
}

// Minutes and seconds are added step by step, each step rounded in Ext80.
Ext80 Dms(Ext80 degrees, Ext80 minutes, Ext80 seconds) {
  Ext80 v = degrees;
  if (minutes != 0) v = v + minutes * (1.0L / 60.0L);
  if (seconds != 0) v = v + seconds * (1.0L / 3600.0L);
  return v;
}

struct LexCase {
  std::string name;
  std::string text;
  std::vector<Token> tokens;
  std::string error = "";
  bool radians = false;
};

class Lexer : public testing::TestWithParam<LexCase> {};

TEST_P(Lexer, GivesTokensAndErrors) {
  const LexCase& c = GetParam();
  const LexResult r = Lex(c.text, c.radians);
  EXPECT_EQ(r.tokens, c.tokens);
  EXPECT_EQ(r.error, c.error);
}

const Ext80 kBadMinutes = 0;  // marker only: the value stays the degrees read so far
const std::string kMinutesError = " n\xB0" "59'59\"";

INSTANTIATE_TEST_SUITE_P(
    Numbers, Lexer,
    testing::Values(
        LexCase{"BlanksAreSkipped", "1 + 2", {N(1), K(tkPlus), N(2)}},
        LexCase{"CommaIsADecimalPoint", "1,5", {N(1.5L)}},
        LexCase{"SecondSeparatorIsLastResult", "1,5,5", {N(1.5L), N(kLast), N(5)}},
        LexCase{"LeadingPointIsLastResult", ".5", {N(kLast), N(5)}},
        LexCase{"LeadingCommaIsLastResult", ",5", {N(kLast), N(5)}},
        LexCase{"DollarIsLastResult", "$", {N(kLast)}},
        LexCase{"TrailingPoint", "5.", {N(5)}},
        LexCase{"Exponent", "2E3", {N(2000)}},
        LexCase{"ExponentLowerCase", "2e3", {N(2000)}},
        LexCase{"ExponentKeepsFiveDigits", "1E-000012", {N(0.1L), N(2)}},
        LexCase{"ExponentWithoutDigits", "5E", {N(0)}, " \"5E\""},
        LexCase{"ExponentSignWithoutDigits", "5E+", {N(0)}, " \"5E+\""},
        LexCase{"ErrorShowsCommaAsPoint", "1,5e-", {N(0)}, " \"1.5E-\""},
        LexCase{"ExponentThenName", "2EXP(1)", {N(0), K(tkError)}, " \"2E\" XP"},
        LexCase{"BlankSplitsNumbers", "1 000", {N(1), N(0)}},
        LexCase{"DenormalLiteral", "1E-4940", {N(1e-4940L)}},
        LexCase{"BelowRangeIsZero", "1E-4960", {N(0)}}));

INSTANTIATE_TEST_SUITE_P(
    Angles, Lexer,
    testing::Values(
        LexCase{"DegreesMinutesSeconds", "45\xB0" "30'15\"", {N(Dms(45, 30, 15))}},
        LexCase{"InRadianMode", "45\xB0" "30'15\"", {N(Dms(45, 30, 15) * DegToRad)}, "", true},
        LexCase{"SecondsOnly", "45\xB0" "30\"", {N(Dms(45, 0, 30))}},
        LexCase{"MinutesRepeat", "10\xB0" "5'5'", {N(Dms(10, 5, 0) + 5 * (1.0L / 60.0L))}},
        LexCase{"SixtyMinutesAllowed", "10\xB0" "60'", {N(Dms(10, 60, 0))}},
        LexCase{"SixtyOneMinutesRefused", "10\xB0" "61'", {N(10), N(61), K(tkError)},
                kMinutesError + " '"},
        LexCase{"ThreeDigitMinutes", "10\xB0" "123'", {N(10), N(123), K(tkError)},
                kMinutesError + " '"},
        LexCase{"NoMinuteDigits", "10\xB0'", {N(10), K(tkError)}, kMinutesError + " '"},
        LexCase{"BlankIsNoDigit", "45\xB0 30'", {N(45), N(30), K(tkError)}, kMinutesError + " '"},
        LexCase{"DigitsWithoutMark", "45\xB0" "30", {N(45), N(30)}},
        LexCase{"SeparatorSkipsMinutes", "1.5\xB0" "30'", {N(1.5L), N(30), K(tkError)}, " '"},
        LexCase{"SeparatorAngleInRadians", "1.5\xB0", {N(1.5L * DegToRad)}, "", true},
        LexCase{"DegreeAfterLastResult", "$\xB0", {N(kLast), K(tkError)}, " \xB0"},
        LexCase{"MarksTooFarApart", "10\xB0" "30'15\"+20\xB0" "10'5\"",
                {N(Dms(10, 30, 0)), N(15), K(tkError)}, " \""}));

INSTANTIATE_TEST_SUITE_P(
    Characters, Lexer,
    testing::Values(
        LexCase{"Squared", "3\xB2", {N(3), K(tkPower), N(2)}},
        LexCase{"SquaredThenDigit", "3\xB2" "5", {N(3), K(tkPower), N(2), N(5)}},
        LexCase{"Half", "1\xBD", {N(1), N(0.5L)}},
        LexCase{"Quarter", "\xBC", {N(0.25L)}},
        LexCase{"OperatorBytes", "\xE8\xE9", {K(tkPhi), K(tkDiag)}},
        LexCase{"SingleCharacters", "#%()*+-/:<>\\^|",
                {K(tkPar), K(tkPercent), K(tkLParen), K(tkRParen), K(tkTimes), K(tkPlus),
                 K(tkMinus), K(tkDivide), K(tkColon), K(tkLess), K(tkGreater), K(tkMod),
                 K(tkPower), K(tkOr)}},
        LexCase{"Ampersand", "3&4", {N(3), K(tkError)}, " &"},
        LexCase{"AccentedLetter", "\xC4", {K(tkError)}, " \xC4"},
        LexCase{"TabIsNotABlank", "\t1", {K(tkError)}, " \t"},
        LexCase{"Semicolon", "1;2", {N(1)}}));

INSTANTIATE_TEST_SUITE_P(
    WordsAndCells, Lexer,
    testing::Values(
        LexCase{"LowerCaseWords", "sin(pi)",
                {F("SIN"), K(tkLParen), N(MakeExt80(0x4000, 0xC90FDAA22168C235)), K(tkRParen)}},
        LexCase{"NumberThenPi", "2PI", {N(2), N(MakeExt80(0x4000, 0xC90FDAA22168C235))}},
        LexCase{"PrefixMatch", "COSINE", {F("COS"), K(tkError)}, " INE"},
        LexCase{"CellReference", "A1", {C('A', 1)}},
        LexCase{"CurrentColumn", "@7", {C(0, 7)}},
        LexCase{"RowZeroIsCurrentRow", "B0", {C('B', 0)}},
        LexCase{"RowAbove99IsCurrentRow", "C100", {C('C', 0)}},
        LexCase{"LeadingZerosInRow", "A007", {C('A', 7)}},
        LexCase{"LongRowUsesFifteenDigits", "A0000000000000000007", {C('A', 0)}},
        LexCase{"LoneLetter", "X", {K(tkError)}, " X"},
        LexCase{"TwoLetters", "XY", {K(tkError)}, " XY"},
        LexCase{"LoneAt", "@", {K(tkError)}, " "},
        LexCase{"EOneIsACell", "E1", {C('E', 1)}}));

TEST(LexerState, CurrentCellFillsInColumnAndRow) {
  const LexResult r = Lex("@7+B0+C100", false, 'C', 5);
  EXPECT_EQ(r.tokens, (std::vector<Token>{C('C', 7), K(tkPlus), C('B', 5), K(tkPlus), C('C', 5)}));
}

TEST(LexerState, CommentIsLeftUnread) {
  EXPECT_EQ(Lex("1;2+?").left, "2+?");
  EXPECT_EQ(Lex("@").left, "@");  // an empty name removes nothing
}

TEST(LexerState, SquaredRewriteIsCutAt255) {
  const std::string text = "\xB2" + std::string(254, '1');
  Engine engine;
  engine.SetInput(text);
  EXPECT_EQ(engine.NextToken(), tkPower);
  EXPECT_EQ(engine.InputText.view(), "2 " + std::string(253, '1'));
}

TEST(LexerState, SixtyMinutesMakeElevenDegrees) {
  EXPECT_TRUE(Near(Lex("10\xB0" "60'").tokens.at(0).value, 11, 1e-18L));
}

}  // namespace

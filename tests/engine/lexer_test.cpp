// The lexer on its own: the token kinds and payloads it gives for a text, and the errors it
// reports on the way.
#include <algorithm>
#include <iterator>
#include <vector>

#include "tests/engine/engine_test_support.h"
#include "engine/lexer.h"

// Equal in the kind and in what the kind carries: the value bit for bit, the function, the
// operator, the cell. Beside the engine's types, where the comparisons of std::vector find them.
constexpr TokenKind kWithOperator[] = {tkPlus,   tkOr,  tkAnd,  tkGreater, tkLess,
                                       tkPar,    tkQar, tkDivide, tkMod,   tkDiag,
                                       tkPhi,    tkRmod, tkImag, tkReal,   tkPercent};

// Kinds such as tkMinus, tkTimes and tkPower are not in the list, so the operator in their tokens
// is neither compared nor printed.
static bool CarriesOperator(TokenKind kind) {
  return std::find(std::begin(kWithOperator), std::end(kWithOperator), kind) !=
         std::end(kWithOperator);
}

// Reads only the part of the token that its kind fills in, so what the other fields hold cannot
// make two tokens differ.
static bool operator==(const Token& a, const Token& b) {
  if (a.Kind != b.Kind) return false;
  if (CarriesOperator(a.Kind)) return a.Names.Op == b.Names.Op;
  switch (a.Kind) {
    case tkNumber: return SameBits(a.Value, b.Value);
    case tkFunction: return a.Names.Func == b.Names.Func;
    case tkCellRef:
      return a.Names.Cell.Column == b.Names.Cell.Column && a.Names.Cell.Row == b.Names.Cell.Row;
    // The remaining kinds, among them the parentheses, tkPower and tkError, are equal by kind
    // alone. What an unknown character or name was is therefore checked through the error text.
    default: return true;
  }
}

// Lets a failed comparison print its tokens in readable form, with the same choice of payload as
// the comparison above. The casts to int matter for the cell: column and row are character-sized
// and would otherwise print as characters.
static std::ostream& operator<<(std::ostream& os, const Token& t) {
  os << "{kind " << t.Kind;
  if (t.Kind == tkNumber) os << " " << Describe(t.Value);
  if (t.Kind == tkFunction) os << " function " << int(t.Names.Func);
  if (t.Kind == tkCellRef)
    os << " col " << int(t.Names.Cell.Column) << " row " << int(t.Names.Cell.Row);
  if (CarriesOperator(t.Kind)) os << " operator " << int(t.Names.Op);
  return os << "}";
}

namespace {

Token N(Ext80 v) { return {.Value = v, .Kind = tkNumber}; }
Token K(TokenKind kind, Operator op = {}) { return {.Kind = kind, .Names = {.Op = op}}; }
Token F(Function function) { return {.Kind = tkFunction, .Names = {.Func = function}}; }
// Column 0 or row 0 in an expected token stands for the current one when no current cell has been
// given to the lexer.
Token C(char column, int row) {
  return {.Kind = tkCellRef, .Names = {.Cell = {column, static_cast<std::uint8_t>(row)}}};
}

// Neither this value nor the carried one is written in any case text, so a token that holds it
// shows where it came from.
constexpr Ext80 kLast = 7.25L;    // LastResult while lexing
constexpr Ext80 kCarried = 3.5L;  // the value the evaluation carries into each token

struct LexResult {
  std::vector<Token> tokens;
  std::string error;
  std::string left;
};

// Reads tokens until the end or an unknown one; the end token itself is not listed.
LexResult Lex(std::string_view text, bool radians = false, char currentColumn = 0,
              int currentRow = 0) {
  ErrorSink errors;
  Lexer lexer(errors);
  const AngleMode angles = radians ? AngleMode::kRadians : AngleMode::kDegrees;
  // The text and the settings must be in place before the first token is asked for. Column 0 and
  // row 0, the defaults of this helper, mean that there is no current cell.
  lexer.Start(text, {kLast, angles, currentColumn, currentRow});
  ClearFloatingPointStatus();  // as Evaluate does: earlier faults leave their flags
  LexResult result;
  for (;;) {
    const Token t = lexer.NextToken(kCarried);
    if (t.Kind == tkEnd) break;
    // The token is stored before the check for an unknown one, so a tkError is the last entry of
    // the expected lists.
    result.tokens.push_back(t);
    // The limit of 300 ends the loop should the lexer ever stop making progress, so that the test
    // fails instead of hanging.
    if (t.Kind == tkError || result.tokens.size() > 300) break;
  }
  result.error.assign(errors.Messages().view());
  // Taken after the loop, so it shows what the lexer left unread, such as a comment after a
  // semicolon.
  result.left.assign(lexer.Rest());
  return result;
}

// Minutes and seconds are added step by step, each step rounded in Ext80.
Ext80 Dms(Ext80 degrees, Ext80 minutes, Ext80 seconds) {
  Ext80 v = degrees;
  // Multiplies by the rounded 1/60 instead of dividing by 60, because the two can differ in the
  // last bit and the tokens are compared bit for bit.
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

class Lexing : public testing::TestWithParam<LexCase> {};

TEST_P(Lexing, GivesTokensAndErrors) {
  const LexCase& c = GetParam();
  const LexResult r = Lex(c.text, c.radians);
  EXPECT_EQ(r.tokens, c.tokens);
  EXPECT_EQ(r.error, c.error);
}

// The literal is split after the degree byte because a hex escape takes in every hex digit that
// follows; unsplit, the 59 would become part of the escape. The same split appears in the angle
// cases below.
const std::string kMinutesError = " n\xB0" "59'59\"";

// An exponent takes at most five digits: 1E-000012 is read as 1E-00001, which is 0.1, and the 2
// left over becomes a number of its own. A number without exponent digits yields the carried value
// and quotes its text in capitals with a point. A second separator does not continue the number
// but stands for LastResult, so 1,5,5 gives 1.5, 7.25 and 5. 1E-4940 is still a denormal, while
// 1E-4960 is below the smallest one and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Lexing,
    testing::Values(
        LexCase{"BlanksAreSkipped", "1 + 2", {N(1), K(tkPlus, Operator::kAdd), N(2)}},
        LexCase{"CommaIsADecimalPoint", "1,5", {N(1.5L)}},
        LexCase{"SecondSeparatorIsLastResult", "1,5,5", {N(1.5L), N(kLast), N(5)}},
        LexCase{"LeadingPointIsLastResult", ".5", {N(kLast), N(5)}},
        LexCase{"LeadingCommaIsLastResult", ",5", {N(kLast), N(5)}},
        LexCase{"DollarIsLastResult", "$", {N(kLast)}},
        LexCase{"TrailingPoint", "5.", {N(5)}},
        LexCase{"Exponent", "2E3", {N(2000)}},
        LexCase{"ExponentLowerCase", "2e3", {N(2000)}},
        LexCase{"ExponentKeepsFiveDigits", "1E-000012", {N(0.1L), N(2)}},
        LexCase{"ExponentWithoutDigits", "5E", {N(kCarried)}, " \"5E\""},
        LexCase{"ExponentSignWithoutDigits", "5E+", {N(kCarried)}, " \"5E+\""},
        LexCase{"ErrorShowsCommaAsPoint", "1,5e-", {N(kCarried)}, " \"1.5E-\""},
        LexCase{"ExponentThenName", "2EXP(1)", {N(kCarried), K(tkError)}, " \"2E\" XP"},
        LexCase{"FailedAngleInRadians", "5E\xB0", {N(kCarried * DegToRad)}, " \"5E\"", true},
        LexCase{"BlankSplitsNumbers", "1 000", {N(1), N(0)}},
        LexCase{"DenormalLiteral", "1E-4940", {N(1e-4940L)}},
        LexCase{"BelowRangeIsZero", "1E-4960", {N(0)}}));

// In radian mode the whole sum of degrees, minutes and seconds is converted once, at the end. When
// the minutes are refused, the degrees stay a token, the digits become a plain number and the
// minute mark is unknown: 10, 61, then the error. After degrees with a decimal point no minutes
// are looked for, so 1.5 and 30 stay apart and only the mark is reported. Digits with no mark
// after them are simply the next number, without an error.
INSTANTIATE_TEST_SUITE_P(
    Angles, Lexing,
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

// The squared sign gives two tokens, a power and the number 2, and a digit after it does not join
// that 2: the case ends in 2 and 5, not 25. A half sign after 1 is likewise a separate 0.5. The
// signs < and > carry the operators kMin and kMax. A semicolon ends the text as if nothing
// followed.
INSTANTIATE_TEST_SUITE_P(
    Characters, Lexing,
    testing::Values(
        LexCase{"Squared", "3\xB2", {N(3), K(tkPower), N(2)}},
        LexCase{"SquaredThenDigit", "3\xB2" "5", {N(3), K(tkPower), N(2), N(5)}},
        LexCase{"Half", "1\xBD", {N(1), N(0.5L)}},
        LexCase{"Quarter", "\xBC", {N(0.25L)}},
        LexCase{"OperatorBytes", "\xE8\xE9",
                {K(tkPhi, Operator::kPhi), K(tkDiag, Operator::kDiag)}},
        LexCase{"SingleCharacters", "#%()*+-/:<>\\^|",
                {K(tkPar, Operator::kPar), K(tkPercent, Operator::kPercent), K(tkLParen),
                 K(tkRParen), K(tkTimes), K(tkPlus, Operator::kAdd), K(tkMinus),
                 K(tkDivide, Operator::kDivide), K(tkColon), K(tkLess, Operator::kMin),
                 K(tkGreater, Operator::kMax), K(tkMod, Operator::kMod), K(tkPower),
                 K(tkOr, Operator::kOr)}},
        LexCase{"Ampersand", "3&4", {N(3), K(tkError)}, " &"},
        LexCase{"AccentedLetter", "\xC4", {K(tkError)}, " \xC4"},
        LexCase{"TabIsNotABlank", "\t1", {K(tkError)}, " \t"},
        LexCase{"Semicolon", "1;2", {N(1)}}));

// Rows above 99 turn into 0, the current row. In the long row the 7 lies past the fifteenth digit,
// so the row is 0, yet the surplus digits are consumed and leave no number token. COSINE matches
// COS, and INE is then unknown. E1 shows that an E with no number before it is a column, not an
// exponent.
INSTANTIATE_TEST_SUITE_P(
    WordsAndCells, Lexing,
    testing::Values(
        LexCase{"LowerCaseWords", "sin(pi)",
                {F(Function::kSin), K(tkLParen), N(Pi), K(tkRParen)}},
        LexCase{"NumberThenPi", "2PI", {N(2), N(Pi)}},
        LexCase{"PrefixMatch", "COSINE", {F(Function::kCos), K(tkError)}, " INE"},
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

// With C5 as the current cell, @ takes column C and gives C7, row 0 gives B5, and row 100, being
// above 99, gives C5.
TEST(LexerState, CurrentCellFillsInColumnAndRow) {
  const LexResult r = Lex("@7+B0+C100", false, 'C', 5);
  EXPECT_EQ(r.tokens, (std::vector<Token>{C('C', 7), K(tkPlus, Operator::kAdd), C('B', 5),
                                           K(tkPlus, Operator::kAdd), C('C', 5)}));
}

TEST(LexerState, CommentIsLeftUnread) {
  // The semicolon itself is consumed, and the invalid ? after it is never read and so reports
  // nothing.
  EXPECT_EQ(Lex("1;2+?").left, "2+?");
  EXPECT_EQ(Lex("@").left, "@");  // an empty name removes nothing
}

TEST(LexerState, SquaredRewriteIsCutAt255) {
  // The text is 255 characters long. Taking the squared sign leaves 254 ones, and putting "2 "
  // before them makes 256, so the cut to 255 drops the last one and 253 remain. The blank keeps
  // the 2 from running into the ones.
  const std::string text = "\xB2" + std::string(254, '1');
  ErrorSink errors;
  Lexer lexer(errors);
  lexer.Start(text, {});
  EXPECT_EQ(lexer.NextToken(Ext80{0}).Kind, tkPower);
  EXPECT_EQ(lexer.Rest(), "2 " + std::string(253, '1'));
}

// Words give what they name: an operator word the same operator as its sign, a function word
// its function, a constant its value.
INSTANTIATE_TEST_SUITE_P(
    Words, Lexing,
    testing::Values(
        LexCase{"OperatorWords",
                "AND OR DIAG RMOD MOD PAR QAR REAL IMAG PHI",
                {K(tkAnd, Operator::kAnd), K(tkOr, Operator::kOr), K(tkDiag, Operator::kDiag),
                 K(tkRmod, Operator::kRmod), K(tkMod, Operator::kMod), K(tkPar, Operator::kPar),
                 K(tkQar, Operator::kQar), K(tkReal, Operator::kReal), K(tkImag, Operator::kImag),
                 K(tkPhi, Operator::kPhi)}},
        LexCase{"LongerWordFirst",
                "SINH SIN SQRT SQR TANH TAN COSH COS",
                {F(Function::kSinh), F(Function::kSin), F(Function::kSqrt), F(Function::kSqr),
                 F(Function::kTanh), F(Function::kTan), F(Function::kCosh), F(Function::kCos)}},
        LexCase{"Constants", "RT2 RT3 DEM", {N(Sqrt2), N(Sqrt3), N(1.95583L)}}));

TEST(LexerState, SixtyMinutesMakeElevenDegrees) {
  // The minutes add 60 times the rounded 1/60 to 10, so a small tolerance is allowed here instead
  // of an exact match. Using at() makes an empty token list fail with an exception instead of
  // reading past its end.
  EXPECT_TRUE(Near(Lex("10\xB0" "60'").tokens.at(0).Value, 11, 1e-18L));
}

}  // namespace

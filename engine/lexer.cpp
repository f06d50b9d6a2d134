// The lexer: takes one token at a time off the front of the upper-case input. It computes as it
// reads: literals become Ext80 values at once, degree-minute-second angles are folded into one
// value, and the squared sign is rewritten into "^ 2".
#include <cmath>
#include <cstring>

#include "evaluate.h"
#include "fp_status.h"
#include "number_reader.h"

namespace {

constexpr unsigned char kDegreeSign = 0xB0;
constexpr unsigned char kSquaredSign = 0xB2;
constexpr unsigned char kOneQuarter = 0xBC;
constexpr unsigned char kOneHalf = 0xBD;
constexpr unsigned char kPhiByte = 0xE8;   // è
constexpr unsigned char kDiagByte = 0xE9;  // é

constexpr Ext80 kOneSixtieth = 1.0L / 60.0L;  // nearest Ext80 to 1/60
constexpr Ext80 kOne3600th = 1.0L / 3600.0L;  // nearest Ext80 to 1/3600

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text of the minutes-and-seconds error: n, degree sign, 59'59 and a double quote.
constexpr char kBadMinutesText[] = "n\xB0" "59'59\"";

}  // namespace

// NextToken -> number | word | cellref | name | single character | end
TokenKind Engine::NextToken() {
  while (!InputText.empty() && InputText.front() == ' ') ++InputText.begin;
  if (InputText.empty()) return tkEnd;

  const unsigned char c = static_cast<unsigned char>(InputText.front());
  if (IsDigit(static_cast<char>(c))) return ReadNumber();
  if (c >= '@' && c <= 'Z') {
    const TokenKind word = ReadKeyword();
    return word != tkError ? word : ReadCellRefOrName();
  }

  ++InputText.begin;  // every single character removes itself; "²" puts text back
  switch (c) {
    case '#': return tkPar;
    case '$':
    case ',':
    case '.': WorkEntry.value = LastResult; return tkNumber;  // the last result
    case '%': return tkPercent;
    case '(': return tkLParen;
    case ')': return tkRParen;
    case '*': return tkTimes;
    case '+': return tkPlus;
    case '-': return tkMinus;
    case '/': return tkDivide;
    case ':': return tkColon;
    case ';': return tkEnd;  // the rest of the text is a comment, never lexed
    case '<': return tkLess;
    case '>': return tkGreater;
    case '\\': return tkMod;
    case '^': return tkPower;
    case '|': return tkOr;
    case kOneQuarter: WorkEntry.value = 0.25L; return tkNumber;
    case kOneHalf: WorkEntry.value = 0.5L; return tkNumber;
    case kPhiByte: return tkPhi;
    case kDiagByte: return tkDiag;
    case kSquaredSign: {
      // "3²5" must read as 3 ^ 2 followed by 5: the blank keeps the 2 apart from a digit.
      if (!InputText.empty()) InputText.bytes[--InputText.begin] = ' ';
      InputText.bytes[--InputText.begin] = '2';
      if (InputText.size() > 255) InputText.end = static_cast<std::uint16_t>(InputText.begin + 255);
      return tkPower;
    }
    default: {
      const char unknown = static_cast<char>(c);
      ReportSyntaxError(std::string_view(&unknown, 1));
      return tkError;
    }
  }
}

// number -> digits [sep digits] [E [sign] digit{1..5}] [° [minutes and seconds]]
TokenKind Engine::ReadNumber() {
  const std::string_view rest = InputText.view();
  char numberText[255 + 1];
  std::size_t length = 0;
  bool separatorTaken = false;
  std::size_t i = 0;
  for (; i < rest.size(); ++i) {
    const char c = rest[i];
    if (IsDigit(c)) {
      numberText[length++] = c;
    } else if ((c == ',' || c == '.') && !separatorTaken) {
      numberText[length++] = '.';  // a decimal comma reads as a point
      separatorTaken = true;
    } else {
      break;
    }
  }
  bool exponentTaken = false;
  bool exponentDigits = true;
  if (i < rest.size() && rest[i] == 'E') {
    exponentTaken = true;
    numberText[length++] = rest[i++];
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) numberText[length++] = rest[i++];
    int taken = 0;
    for (; taken < 5 && i < rest.size() && IsDigit(rest[i]); ++taken) numberText[length++] = rest[i++];
    exponentDigits = taken > 0;
  }
  const std::string_view number(numberText, length);
  InputText.begin = static_cast<std::uint16_t>(InputText.begin + length);

  if (!exponentDigits) {
    char quoted[255 + 2];
    quoted[0] = '"';
    std::memcpy(quoted + 1, numberText, length);
    quoted[length + 1] = '"';
    ReportMathError(std::string_view(quoted, length + 2));
    // The literal stands for 0 rather than for whatever the last token or call left behind, so
    // an evaluation never depends on the one before it.
    WorkEntry.value = 0;
  } else {
    const Ext80 value = ReadDecimal(number);
    // A literal beyond the Ext80 range is an overflow like any other.
    if (std::isinf(value)) ThrowFloatingPointFault(FE_OVERFLOW);
    WorkEntry.value = value;
  }

  if (InputText.empty() || static_cast<unsigned char>(InputText.front()) != kDegreeSign)
    return tkNumber;
  ++InputText.begin;
  if (!separatorTaken && !exponentTaken) ReadMinutesAndSeconds();
  // In radian mode an angle written in degrees becomes radians; in degree mode it stays.
  if (AngleFactor > 0.5L) WorkEntry.value = Checked(WorkEntry.value * DegToRad);
  return tkNumber;
}

// minutes and seconds -> { digit{1,2} "'" } [ digit{1,2} '"' ], only while a mark is near
void Engine::ReadMinutesAndSeconds() {
  for (;;) {
    const std::string_view rest = InputText.view();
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
      ReportMathError(kBadMinutesText);
      return;
    }
    const char mark = n < rest.size() ? rest[n] : '\0';
    if (mark == '"') {
      WorkEntry.value = Checked(WorkEntry.value + Checked(v * kOne3600th));
      InputText.begin = static_cast<std::uint16_t>(InputText.begin + n + 1);
      return;
    }
    if (mark != '\'') return;
    WorkEntry.value = Checked(WorkEntry.value + Checked(v * kOneSixtieth));
    InputText.begin = static_cast<std::uint16_t>(InputText.begin + n + 1);
  }
}

// cellref -> ("@" | letter) digit { digit }        name -> letter { letter }
TokenKind Engine::ReadCellRefOrName() {
  const std::string_view rest = InputText.view();
  if (rest.size() >= 2 && IsDigit(rest[1])) {
    WorkEntry.column = rest[0] == '@' ? CurrentColumn : rest[0];
    std::size_t i = 1;
    std::int64_t row = 0;
    for (; i < rest.size() && IsDigit(rest[i]); ++i)
      if (i <= 15) row = row * 10 + (rest[i] - '0');  // the first 15 digits make the row
    if (row == 0 || row > 99) row = CurrentRow;
    WorkEntry.row = static_cast<std::uint8_t>(row);
    InputText.begin = static_cast<std::uint16_t>(InputText.begin + i);
    CellRefSeen = true;
    return tkCellRef;
  }
  // An unknown name: the run of letters, empty for "@", which then stays in the text.
  std::size_t n = 0;
  while (n < rest.size() && rest[n] >= 'A' && rest[n] <= 'Z') ++n;
  InputText.begin = static_cast<std::uint16_t>(InputText.begin + n);
  ReportSyntaxError(rest.substr(0, n));
  return tkError;
}

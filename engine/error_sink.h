// How every stage of the engine reports an error, and the texts it reports. A syntax error ends
// the parse after the step in progress; a math error lets it run on and discards the value.
#pragma once

#include <string_view>

#include "engine/short_string.h"

// The messages the rules and the parser report. A failing operation names the operation that
// failed, not the word the user wrote: GOL and SINH report EXP, ACOS reports ASIN.
namespace message {
inline constexpr std::string_view kParentheses = "parentheses";  // every grammar error
inline constexpr std::string_view kStackOverrun = "eval stack overrun";
inline constexpr std::string_view kInteger = "Integer";  // an operand of AND, OR or MOD
inline constexpr std::string_view kDivideByZero = "/0";
inline constexpr std::string_view kPar = "PAR";
inline constexpr std::string_view kPower = "^";
inline constexpr std::string_view kInt = "INT";
inline constexpr std::string_view kSqr = "SQR";
inline constexpr std::string_view kSqrtOfNegative = "SQRT(<0)";
inline constexpr std::string_view kExp = "EXP";
inline constexpr std::string_view kLogOfNonPositive = "Log0";
inline constexpr std::string_view kTan = "TAN";
inline constexpr std::string_view kAsin = "ASIN";
inline constexpr std::string_view kBadMinutes =
    "n\xB0"
    "59'59\"";  // n°59'59"
}  // namespace message

// The errors of one evaluation. The two reporters alone write the text: each appends one blank
// and its message, cut at 255 characters, and marks its kind; neither clears anything.
class ErrorSink {
 public:
  void Clear() {
    ErrorText.Clear();
    SyntaxErrorSeen = false;
    MathErrorSeen = false;
  }
  void ReportSyntaxError(std::string_view text) {
    SyntaxErrorSeen = true;
    Append(text);
  }
  void ReportMathError(std::string_view text) {
    MathErrorSeen = true;
    Append(text);
  }

  const Text255& Messages() const { return ErrorText; }
  bool HasSyntaxError() const { return SyntaxErrorSeen; }
  bool HasMathError() const { return MathErrorSeen; }

 private:
  void Append(std::string_view text) {
    ErrorText.Append(' ');
    ErrorText.Append(text);
  }

  Text255 ErrorText;
  bool SyntaxErrorSeen = false;
  bool MathErrorSeen = false;
};

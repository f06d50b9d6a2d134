// The lexer: owns the upper-case copy of the expression and takes one token at a time off its
// front. It computes as it reads: literals become Ext80 values at once, angles in degrees,
// minutes and seconds fold into one value, words arrive as what they name, and the squared
// sign is rewritten into "^ 2".
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/angle_mode.h"
#include "engine/error_sink.h"
#include "engine/number/ext80.h"
#include "engine/token.h"

// What the host set before the call and the lexer reads.
struct LexerContext {
  Ext80Slot LastResult;         // "$", and "," or "." at the start of a token (0 at first)
  AngleMode Angles = AngleMode::kRadians;  // radians: an angle in degrees becomes radians
  char CurrentColumn = 0;       // stands for "@"
  std::int32_t CurrentRow = 0;  // stands for row 0 or a row above 99
};

class Lexer {
 public:
  explicit Lexer(ErrorSink& errors) : Errors(errors) {}

  // InputText := the upper-case copy of the expression's first 255 characters.
  void Start(std::string_view expression, const LexerContext& context);

  // Takes the next token off InputText; the end of the text and ";" give tkEnd. A literal
  // whose exponent has no digit reports a math error and writes no value of its own: it stands
  // for carried, the value the evaluation carries. The token stays the lexer's: the next call
  // overwrites it.
  const Token& NextToken(const Ext80Slot& carried);

  // What is left of InputText: after a ";", the comment, which is never lexed.
  std::string_view Rest() const { return {InputText + Begin, std::size_t(End - Begin)}; }
  bool SawCellRef() const { return CellRefSeen; }

 private:
  void ReadNumber(const Ext80Slot& carried);
  void ReadMinutesAndSeconds();
  void ReadWord();
  void ReadCellRef();
  void Give(TokenKind kind) { Current.Kind = kind; }
  void GiveNumber(const Ext80Slot& value) {
    Current.Kind = tkNumber;
    Current.Value = value;
  }

  ErrorSink& Errors;
  Token Current;  // the token just read
  LexerContext Context;
  bool CellRefSeen = false;
  // The characters of an expression that count, as many as a short string holds.
  static constexpr int kInputLength = 255;
  // The upper-case expression, consumed from the front. Two spare places before the text let
  // the rewrite of a squared sign put "2 " in front of the rest.
  static constexpr int kSpare = 2;
  char InputText[kSpare + kInputLength] = {};
  std::uint16_t Begin = kSpare;  // first unread byte
  std::uint16_t End = kSpare;    // one past the last byte
};

// The expression engine: one line of text in, one Ext80 value, a status and an error text out.
// All of the engine's state lives in one Engine object; the program uses TheEngine().
#pragma once

#include <cstdint>
#include <exception>

#include "cells.h"
#include "ext80.h"
#include "short_string.h"

// ORDER TokenKind: the codes are fixed; 11, 17..20 and 29 are never produced by the lexer.
enum TokenKind : std::uint16_t {
  tkPlus = 0,
  tkMinus = 1,
  tkTimes = 2,
  tkDivide = 3,
  tkPower = 4,
  tkColon = 5,
  tkLParen = 6,
  tkRParen = 7,
  tkNumber = 8,
  tkCellRef = 9,
  tkFunction = 10,
  /* 11 unused */
  tkOr = 12,
  tkAnd = 13,
  tkGreater = 14,
  tkLess = 15,
  tkMod = 16,
  /* 17..20 unused */
  tkPar = 21,
  tkDiag = 22,
  tkPhi = 23,
  tkRmod = 24,
  tkImag = 25,
  tkReal = 26,
  tkPercent = 27,
  tkQar = 28,
  /* 29 unused */
  tkEnd = 30,
  tkError = 31,
};
inline constexpr int kTokenKinds = 32;

// Status of Evaluate: 0 syntax failure, 1 a value, 2 a value from a text with a cell reference;
// 8 is added when a math error discarded the value (9, 10).
using EvalStatus = std::uint16_t;

// A floating-point fault that no rule tests for beforehand ends the evaluation as this
// exception; Evaluate does not catch it. It is the one exception that leaves the engine.
class FloatingPointFault : public std::exception {
 public:
  enum Kind { kOverflow, kZeroDivide, kInvalid };
  explicit FloatingPointFault(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  const char* what() const noexcept override;

 private:
  Kind kind_;
};

struct StackEntry {
  char column = 0;        // cell column letter of a cell-reference entry
  std::uint8_t row = 0;   // cell row of a cell-reference entry
  Ext80 value = 0;        // a literal's value or a reduction's result
  std::uint8_t state = 0; // parser state entered when the entry was pushed
  Name5 name;             // a function's keyword, or the OperatorCode of an operator entry
};

inline constexpr int kParseStackSize = 200;

// pi/180 and pi/2 as the nearest Ext80, fixed by their bit patterns.
inline constexpr Ext80 DegToRad = MakeExt80(0x3FF9, 0x8EFA351294E9C8AEull);
inline constexpr Ext80 HalfPi = MakeExt80(0x3FFF, 0xC90FDAA22168C235ull);

class Engine {
 public:
  Engine();  // the start-up: constants, degree mode, no cells, LastResult 0

  // ExprText is replaced by the text after the ";" on success; AuxText comes back as it went
  // in; Status is written once at the end; a cell lookup may clear CellsReady.
  Ext80 Evaluate(TextRef ExprText, TextRef AuxText, EvalStatus& Status, bool& CellsReady);

  // --- Shared with the host, read and written between calls ---
  Ext80 AngleFactor;             // DegToRad in degree mode, 1 in radian mode
  Ext80 LastResult = 0;          // the last value the host accepted
  std::int32_t EmptyCellCount = 0;  // lookups that found no cell or an empty one; never reset
  Text255 ErrorText;             // the messages of the last call, each behind one blank
  Ext80 Sqrt2;                   // square root of 2, computed at start-up
  const CellTable* CellGrid = nullptr;  // the host's cells, or none
  std::int32_t CurrentRow = 0;   // row of the host's current cell
  char CurrentColumn = 0;        // column of the host's current cell

  // --- The working state of one call; public so that tests can look inside ---
  StackEntry ParseStack[kParseStackSize];
  StackEntry WorkEntry;          // the token just read, and the result being built
  std::uint16_t StackCount = 0;  // entries in use, top is ParseStack[StackCount - 1]
  TokenKind Lookahead = tkEnd;
  bool MathErrorSeen = false;
  bool SyntaxErrorSeen = false;
  bool CellRefSeen = false;
  Text255 AuxCopy;
  bool* CellsReadyFlag = nullptr;  // the caller's CellsReady during a call

  // The upper-case expression, consumed from the front by the lexer. Two spare places
  // before the text let the rewrite of a squared sign put "2 " in front of the rest.
  struct InputBuffer {
    static constexpr int kSpare = 2;
    char bytes[kSpare + 255];
    std::uint16_t begin = kSpare;  // first unread byte
    std::uint16_t end = kSpare;    // one past the last byte
    std::string_view view() const { return {bytes + begin, std::size_t(end - begin)}; }
    bool empty() const { return begin == end; }
    char front() const { return bytes[begin]; }
    std::size_t size() const { return end - begin; }
  } InputText;

  // Fills InputText with the upper-case copy of an expression (a..z only; the rest as it is).
  void SetInput(std::string_view expression);

  // Reporters: each appends a blank and the message to ErrorText, cut at 255 characters.
  void ReportSyntaxError(std::string_view message);
  void ReportMathError(std::string_view message);

  // Lexer
  TokenKind NextToken();
  bool MatchKeyword(std::string_view word);

  // Parser
  void PushEntry(const StackEntry& entry);
  void PopEntry(StackEntry& into);
  void Shift(std::uint8_t state);
  void ShiftCoded(std::uint8_t state, char code);
  void MulOrReduce(std::uint8_t rule);
  void Reduce(std::uint8_t rule);
  bool ParseStep();  // one action; true when the parse is accepted
  void Parse();      // steps until accepted or a syntax error

  // Reduction rules that compute
  void ReduceAdditive(char code, Ext80 L, Ext80 R);        // rule 1
  void ReduceMultiplicative(char code, Ext80 L, Ext80 R);  // rule 5
  Ext80 Power(Ext80 L, Ext80 R);                                      // rule 7
  std::int32_t ToInteger(Ext80 x);
  Ext80 ApplyFunction(std::string_view word, Ext80 X);                // rule 16
  Ext80 ArcSine(Ext80 x);
  Ext80 Hyperbolic(int kind, Ext80 x);

  // Cells
  Ext80 CellValue(char column, std::uint8_t row);
  void RangeSum(const StackEntry& first, const StackEntry& second);

 private:
  TokenKind ReadKeyword();
  TokenKind ReadNumber();
  TokenKind ReadCellRefOrName();
  void ReadMinutesAndSeconds();
};

// Sets the processor's floating-point unit as the engine expects it; a host calls it at start.
void SetUpFloatingPointUnit();

// The program-wide engine.
Engine& TheEngine();

// Shared numeric routines (also used by the cells' range sum and by tests).
Ext80 RoundWhole(Ext80 x);
Ext80 RoundCents(Ext80 x);
Ext80 RoundThousandths(Ext80 x);
Ext80 ChebyshevSum(const Ext80* coefficients, int n, Ext80 t);

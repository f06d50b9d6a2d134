// What the lexer gives the parser: a token's kind and what it carries.
#pragma once

#include <cstdint>

#include "engine/cells.h"
#include "engine/number/ext80.h"
#include "engine/functions.h"
#include "engine/operators.h"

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

// What a token or a stack entry names, by its kind: a function, an operator or a cell. They
// share two bytes, written and copied whole: a copy wider than the store before it would make
// the processor wait for that store.
union Naming {
  Function Func;  // tkFunction: the function its keyword names
  Operator Op;    // an operator shared by a rule: the one its keyword or sign names
  CellRef Cell;   // tkCellRef: column and row
};

// A token writes only what its kind uses; the rest keeps what an earlier token left there,
// which nothing reads.
struct Token {
  Ext80Slot Value = {};  // tkNumber: the number (0 until a number is read)
  TokenKind Kind = tkEnd;
  Naming Names = {};
};
static_assert(sizeof(Token) <= 32);  // 24 on the x87 unit, 32 with the portable number
static_assert(sizeof(Naming) == 2 && sizeof(Function) == 2 && sizeof(Operator) == 2);

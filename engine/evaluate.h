// The expression engine: one line of text in, one Ext80 value, a status and an error text out.
// A host owns an Engine, sets the shared values between calls and calls Evaluate; the lexer,
// the parser and the rules behind it are the engine's own.
#pragma once

#include <cstdint>

#include "cells.h"
#include "constants.h"
#include "error_sink.h"
#include "ext80.h"
#include "floating_point.h"
#include "lexer.h"
#include "parser.h"
#include "short_string.h"

// Status of Evaluate: 0 syntax failure, 1 a value, 2 a value from a text with a cell reference;
// 8 is added when a math error discarded the value (9, 10).
using EvalStatus = std::uint16_t;

class Engine {
  // First, so that ErrorText below can name its text.
  ErrorSink Errors;

 public:
  Engine();  // the start-up: degree mode, no cells, LastResult 0
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // exprText is replaced by the text after the ";" (upper-cased, cut to its capacity) on
  // success and left alone otherwise; auxText comes back as it went in; status is written once
  // at the end; a cell lookup may clear cellsReady. Gives the value for status 1 and 2, else 0.
  // A fault that no rule tests for leaves as FloatingPointFault, and nothing is written.
  Ext80 Evaluate(TextRef exprText, TextRef auxText, EvalStatus& status, bool& cellsReady);

  // --- Shared with the host, read and written between calls ---
  Ext80 AngleFactor = DegToRad;         // DegToRad in degree mode, 1 in radian mode
  Ext80 LastResult = 0;                 // the last value the host accepted
  std::int32_t EmptyCellCount = 0;      // lookups that found no cell or an empty one; never reset
  const Text255& ErrorText;             // the messages of the last call, each behind one blank
  const CellTable* CellGrid = nullptr;  // the host's cells, or none
  std::int32_t CurrentRow = 0;          // row of the host's current cell
  char CurrentColumn = 0;               // column of the host's current cell

 private:
  Lexer InputLexer{Errors};
  Parser ExprParser{Errors};
};


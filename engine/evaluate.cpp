// The engine's entry: Evaluate, the two error reporters and the engine's start-up.
#include "evaluate.h"

#include <cmath>

#include "fp_status.h"
#include "number_reader.h"

const char* FloatingPointFault::what() const noexcept {
  switch (kind_) {
    case kOverflow: return "floating-point overflow";
    case kZeroDivide: return "floating-point division by zero";
    case kInvalid: break;
  }
  return "invalid floating-point operation";
}

void ThrowFloatingPointFault(int raisedFlags) {
  // Invalid first: an invalid operation may raise other flags on the way.
  if (raisedFlags & FE_INVALID) throw FloatingPointFault(FloatingPointFault::kInvalid);
  if (raisedFlags & FE_DIVBYZERO) throw FloatingPointFault(FloatingPointFault::kZeroDivide);
  throw FloatingPointFault(FloatingPointFault::kOverflow);
}

void SetUpFloatingPointUnit() {
  // 64-bit significand, rounding to nearest, every fault masked: faults are read from the flags.
  const std::uint16_t controlWord = 0x037F;
  asm volatile("fldcw %0" : : "m"(controlWord));
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

Engine::Engine() : AngleFactor(DegToRad), Sqrt2(std::sqrt(2.0L)) { PrepareNumberReader(); }

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

void Engine::ReportSyntaxError(std::string_view message) {
  SyntaxErrorSeen = true;
  ErrorText.Append(' ');
  ErrorText.Append(message);
}

void Engine::ReportMathError(std::string_view message) {
  MathErrorSeen = true;
  ErrorText.Append(' ');
  ErrorText.Append(message);
}

void Engine::SetInput(std::string_view expression) {
  expression = expression.substr(0, 255);
  InputText.begin = InputBuffer::kSpare;
  InputText.end = static_cast<std::uint16_t>(InputBuffer::kSpare + expression.size());
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    InputText.bytes[InputBuffer::kSpare + i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
}

Ext80 Engine::Evaluate(TextRef ExprText, TextRef AuxText, EvalStatus& Status, bool& CellsReady) {
  SyntaxErrorSeen = false;
  MathErrorSeen = false;
  ErrorText.Clear();
  AuxCopy.Assign(AuxText.view());
  CellRefSeen = false;
  CellsReadyFlag = &CellsReady;

  SetInput(ExprText.view());

  StackCount = 0;
  PushEntry(StackEntry{});  // the bottom entry: state 0, value 0
  ClearFloatingPointStatus();
  Lookahead = NextToken();
  Parse();  // the first step is taken even when the first token already failed

  AuxText.Assign(AuxCopy.view());
  if (SyntaxErrorSeen) {
    Status = 0;
    return 0;
  }
  Status = CellRefSeen ? 2 : 1;
  if (MathErrorSeen) {
    Status = static_cast<EvalStatus>(Status + 8);
    return 0;
  }
  ExprText.Assign(InputText.view());
  return ParseStack[StackCount - 1].value;
}

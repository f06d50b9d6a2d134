// Fuzzes Engine::Evaluate: any text, angle mode, last result (every 80-bit pattern) and lent
// cells. The engine must answer with a valid status or its one exception, make no heap
// allocation on any path that returns, and leave itself ready for the next call.
// Allocations are counted by the sanitizer's allocator hooks under libFuzzer and in the
// sanitizer builds, and by the tests' interposed malloc where the corpus is replayed without a
// sanitizer (VELKARO_FUZZ_ALLOC_COUNTER).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/evaluate.h"
#include "fuzz/fuzz_support.h"

#if VELKARO_FUZZ_ALLOC_COUNTER
#include "testkit/alloc_counter.h"
#else
// The sanitizers' allocator interface, declared here: GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

// Input: one byte of flags, ten bytes of the last result's bit pattern (significand first),
// two bytes choosing the current cell, then the text (a 255-character field keeps the first 255).
namespace {

// Allocations made by this thread while counting is on. The hooks see every malloc and
// operator new of the sanitizer's allocator; libFuzzer's own threads are left out. The
// interposed malloc counts the whole process, which replays on one thread.
#if VELKARO_FUZZ_ALLOC_COUNTER
std::size_t countedBefore = 0;
void StartCounting() { countedBefore = AllocationCount(); }
std::size_t StopCounting() { return AllocationCount() - countedBefore; }
void InstallAllocationHooks() {}
#else
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

void MallocHook(const volatile void*, std::size_t) {
  if (counting) ++allocations;
}
void FreeHook(const volatile void*) {}
void StartCounting() {
  allocations = 0;
  counting = true;
}
std::size_t StopCounting() {
  counting = false;
  return allocations;
}
void InstallAllocationHooks() { __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook); }
#endif

// The lent cells: plain, empty, not ready, rounding flags on the current cell, huge values.
CellRecord cellRecords[] = {
    {1, 0, 0, 1, 1.5L},   {0, 0, 0, 1, 7.0L},    {2, 0, 0, 0, -2.25L},
    {2, 3, 0, 1, 0.125L}, {1, 1, 0, 1, 1e4931L}, {1, 2, 0, 1, -1e-4940L},
};
CellTable cellTable{};

// The x87 control word where there is an x87 unit; elsewhere the value it must have.
std::uint16_t ControlWord() {
  std::uint16_t word = 0x037F;
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("fnstcw %0" : "=m"(word));
#endif
  return word;
}

struct Result {
  bool Fault = false;
  std::uint16_t ControlWordAfter = 0;  // the x87 control word after the call
  EvalStatus Status = 0xFFFF;
  Ext80 Value = 0;
  std::string Error;
  std::string ExprAfter;
  std::size_t Allocations = 0;
};

Result Run(Engine& engine, std::string_view text) {
  Result r;
  Text255 expr(text);
  bool cellsReady = true;
  StartCounting();
  try {
    r.Value = engine.Evaluate(expr.Ref(), r.Status, cellsReady);
  } catch (const FloatingPointFault&) {
    r.Fault = true;  // the exception object itself may be allocated
  }
  r.Allocations = StopCounting();
  r.ControlWordAfter = ControlWord();
  r.Error.assign(engine.ErrorText().view());
  r.ExprAfter.assign(expr.view());
  return r;
}

bool SameBits(Ext80 a, Ext80 b) {
  return SignExponentOf(a) == SignExponentOf(b) && SignificandOf(a) == SignificandOf(b);
}

std::string Upper(std::string_view text) {
  std::string copy(text);
  for (char& c : copy)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return copy;
}

// What a successful evaluation leaves of the text: the comment after the first ";", which the
// lexer never reads, upper-cased. Each squared sign before it is rewritten into "2 " and the
// rest, one byte longer; where that runs past 255 bytes, the end of the text is cut.
std::string CommentLeft(std::string_view kept) {
  const std::size_t semicolon = kept.find(';');
  if (semicolon == std::string_view::npos) return "";
  std::size_t end = kept.size();
  for (std::size_t p = 0; p < semicolon && p < end; ++p)
    if (static_cast<unsigned char>(kept[p]) == 0xB2) end = std::min(end, p + 254);
  return semicolon < end ? Upper(kept.substr(semicolon + 1, end - semicolon - 1)) : "";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetUpFloatingPointUnit();
  InstallAllocationHooks();
  const int columns[] = {'A', 'B', 'C', 'D', 'Y', 'Z'};
  const int rows[] = {1, 2, 3, 12, 98, 99};
  for (int k = 0; k < 6; ++k) cellTable[CellSlot(char(columns[k]), rows[k])] = &cellRecords[k];
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const std::uint8_t flags = in.Byte();
  const std::uint64_t significand = in.Bytes(8);
  const auto signExponent = static_cast<std::uint16_t>(in.Bytes(2));
  const std::uint8_t column = in.Byte();
  const std::uint8_t row = in.Byte();
  const std::string_view text = in.Rest().substr(0, 300);
  const std::string_view kept = text.substr(0, 255);

  static Engine engine;
  engine.SetAngleMode(flags & 1 ? AngleMode::kRadians : AngleMode::kDegrees);
  engine.SetLastResult(MakeExt80(signExponent, significand));
  engine.LendCells((flags & 2) ? &cellTable : nullptr,
                   static_cast<char>('A' + column % kCellColumns), 1 + row % kCellRows);

  const Result first = Run(engine, text);
  Require(first.ControlWordAfter == 0x037F, "precision, rounding and masks stay as they were set");
  if (first.Fault) {
    Require(first.ExprAfter == kept, "a fault leaves the expression text alone");
  } else {
    const EvalStatus s = first.Status;
    Require(s == 0 || s == 1 || s == 2 || s == 9 || s == 10, "status is 0, 1, 2, 9 or 10");
    Require(first.Allocations == 0, "an evaluation that returns allocates nothing");
    const bool success = s == 1 || s == 2;
    Require(success == first.Error.empty(), "an error text exactly when the status says so");
    Require(success || first.Error[0] == ' ', "each message stands behind one blank");
    Require(success || SameBits(first.Value, 0.0L), "a failed evaluation gives +0");
    if (success) {
      Require(first.ExprAfter == CommentLeft(kept),
              "a successful evaluation leaves exactly the comment after the ';'");
    } else {
      Require(first.ExprAfter == kept, "a failed evaluation leaves the expression text alone");
    }
  }

  // The same call again gives the same answer: no state of the last call leaks into the next.
  const Result again = Run(engine, text);
  Require(again.Fault == first.Fault && again.Status == first.Status &&
              SameBits(again.Value, first.Value) && again.Error == first.Error &&
              again.ExprAfter == first.ExprAfter,
          "the same call twice gives the same answer");

  const Result fresh = Run(engine, "1+2");
  Require(!fresh.Fault && fresh.Status == 1 && SameBits(fresh.Value, 3.0L) && fresh.Error.empty() &&
              fresh.ExprAfter.empty(),
          "the next call after any input evaluates 1+2 to 3");
  return 0;
}

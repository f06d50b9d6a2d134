// Fuzzes the CSV table that --cells lends the engine: any bytes either parse or give a reason;
// the same bytes fed in pieces give the same table or the same reason; feeding them again and
// again allocates nothing more (the memory of a file does not grow with it); a parsed table
// only points at its own records, holds finite numbers, names its text fields in slot order,
// and every cell of it can be summed by the engine; a field of plain digits reads as the
// engine's literal does; the cells an expression names lie in the table, each once.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "cli/cell_sheet.h"
#include "engine/evaluate.h"
#include "engine/number/number_reader.h"
#include "fuzz/fuzz_support.h"

#if VELKARO_FUZZ_ALLOC_COUNTER
#include "testkit/alloc_counter.h"
#else
// The sanitizers' allocator interface, declared here: GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// What the heap holds now: bytes where a sanitizer owns malloc (libFuzzer, the sanitizer
// builds), else allocations counted by the tests' interposed malloc (the plain replay); either
// way a file read on must not make it grow with the file.
#if VELKARO_FUZZ_ALLOC_COUNTER
std::size_t HeapNow() { return AllocationCount() * 256; }
#else
std::size_t HeapNow() { return __sanitizer_get_current_allocated_bytes(); }
#endif

// The first byte picks the locale's separators the fields are read with, the separator asked
// for and the size of the pieces.
struct Separators {
  const char* Decimal;
  const char* Thousands;
};
constexpr Separators kSeparators[] = {
    {".", ","}, {",", "."}, {",", "\u202F"}, {".", "\u2019"}, {".", ""}};
constexpr char kAsked[] = {0, 0, ',', ';', '\t'};
constexpr std::size_t kPieces[] = {1, 2, 3, 7, 64, 4096};

bool SameValue(Ext80 a, Ext80 b) {
  return SignExponentOf(a) == SignExponentOf(b) && SignificandOf(a) == SignificandOf(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Separators& separators = kSeparators[data[0] % std::size(kSeparators)];
  const char asked = kAsked[(data[0] / 5) % std::size(kAsked)];
  const std::size_t piece = kPieces[(data[0] / 25) % std::size(kPieces)];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  auto result = ParseCellSheet(bytes, separators.Decimal, separators.Thousands, asked);
  CellSheet* sheet = std::get_if<CellSheet>(&result);
  const CellsError* error = std::get_if<CellsError>(&result);

  // In pieces: the very same outcome.
  {
    CellSheetReader reader(separators.Decimal, separators.Thousands, asked);
    for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
    const auto piecesResult = reader.Finish();
    const CellSheet* pieces = std::get_if<CellSheet>(&piecesResult);
    const CellsError* piecesError = std::get_if<CellsError>(&piecesResult);
    Require((pieces == nullptr) == (sheet == nullptr), "pieces parse as the whole does");
    Require(piecesError == nullptr || piecesError->Message == error->Message,
            "pieces give the whole's reason");
    if (pieces) {
      Require(pieces->Separator == sheet->Separator, "pieces find the whole's separator");
      Require(pieces->Clipped == sheet->Clipped, "pieces clip as the whole does");
      Require(pieces->Texts.size() == sheet->Texts.size(), "pieces keep the whole's texts");
      for (int slot = 0; slot < kCellColumns * kCellRows; ++slot) {
        const CellRecord* a = sheet->Grid[slot];
        const CellRecord* b = pieces->Grid[slot];
        Require((a == nullptr) == (b == nullptr), "pieces lend the whole's cells");
        if (a != nullptr)
          Require(a->Kind == b->Kind && SameValue(a->Value, b->Value),
                  "pieces read the whole's numbers");
      }
    }
  }

  // The same bytes again and again, as a file many times larger: nothing more is allocated
  // than the reasons of a refusal (and the bytes of the first piece, when the byte-order mark is
  // still being told).
  if (!bytes.empty()) {
    CellSheetReader reader(separators.Decimal, separators.Thousands, asked);
    reader.Feed(bytes);
    const std::size_t before = HeapNow();
    for (int round = 0; round < 16; ++round) reader.Feed(bytes);
    Require(HeapNow() <= before + 4096, "reading more of a file allocates nothing");
  }

  if (sheet == nullptr) {
    Require(!error->Message.empty(), "a refused file has a reason");
    return 0;
  }
  Require(sheet->Records.size() <= std::size_t{kCellColumns * kCellRows},
          "at most one record a cell");
  for (const CellRecord* record : sheet->Grid) {
    if (record == nullptr) continue;
    Require(record >= sheet->Records.data() &&
                record < sheet->Records.data() + sheet->Records.size(),
            "the table points into its own records");
    // By its bits, on either back end: the exponent of an infinity or a not-a-number is all ones.
    Require(BiasedExponentOf(record->Value) != kExt80ExponentMask, "a cell holds a finite number");
  }
  int previous = -1;
  for (const CellText& text : sheet->Texts) {
    Require(text.Slot > previous, "texts in slot order, each once");
    previous = text.Slot;
    Require(text.Text.size() <= kCellTextShown, "a text is kept short");
    Require(text.Problem != NumberProblem::kNone, "a text has a reason");
    const CellRecord* record = sheet->Grid[text.Slot];
    Require(record != nullptr && record->Kind == 0, "a text is an empty cell");
    Require(sheet->TextOf(static_cast<char>('A' + text.Slot / kCellRows),
                          text.Slot % kCellRows + 1) == &text,
            "a text is found at its cell");
  }
  if (asked != 0) Require(sheet->Separator == asked, "the separator asked for is used");
  sheet->RoundRangesToCents({'B', 2});

  Engine engine;
  engine.LendCells(&sheet->Grid, 'B', 2);
  Text255 expression("A1:Z99+@0");
  EvalStatus status = 0;
  bool ready = true;
  try {
    (void)engine.Evaluate(expression.Ref(), status, ready);
    Require(status == 2, "a sum over cells is a value from cells");
  } catch (const FloatingPointFault&) {
    // Many huge cells may overflow the sum: the host reports that like any other fault.
  }

  // A field of digits alone is exactly the engine's literal.
  const std::string_view digits = bytes.substr(0, 40);
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
    const auto value = ReadCellNumber(digits, separators.Decimal, separators.Thousands);
    Require(value && *value == ReadDecimal(digits), "digits read as the engine reads them");
  }

  // The bytes as an expression: the cells it looked up lie in the table, each once.
  Text255 named(bytes.substr(0, 255));
  try {
    (void)engine.Evaluate(named.Ref(), status, ready);
  } catch (const FloatingPointFault&) {
  }
  bool seen[kCellColumns * kCellRows] = {};
  for (const int slot : engine.LookedUpCells().InOrder()) {
    Require(slot >= 0 && slot < kCellColumns * kCellRows, "a looked-up cell lies in the table");
    Require(!seen[slot], "a cell is looked up once");
    seen[slot] = true;
  }
  return 0;
}

// Fuzzes the CSV table that --cells lends the engine: any bytes either parse or give a reason;
// a parsed table only points at its own records, holds finite numbers, and every cell of it
// can be summed by the engine; a field of plain digits reads as the engine's literal does.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/cell_sheet.h"
#include "engine/evaluate.h"
#include "engine/number_reader.h"
#include "fuzz_support.h"

namespace {

// The first byte picks the locale's separators the fields are read with.
struct Separators {
  const char* Decimal;
  const char* Thousands;
};
constexpr Separators kSeparators[] = {
    {".", ","}, {",", "."}, {",", "\u202F"}, {".", "\u2019"}, {".", ""}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Separators& separators = kSeparators[data[0] % std::size(kSeparators)];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string error;
  auto sheet = ParseCellSheet(bytes, separators.Decimal, separators.Thousands, error);
  if (!sheet) {
    Require(!error.empty(), "a refused file has a reason");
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
  sheet->RoundRangesToCents({'B', 2});

  Engine engine;
  engine.CellGrid = &sheet->Grid;
  engine.CurrentColumn = 'B';
  engine.CurrentRow = 2;
  Text255 expression("A1:Z99+@0");
  Text255 aux;
  EvalStatus status = 0;
  bool ready = true;
  try {
    (void)engine.Evaluate(expression.Ref(), aux.Ref(), status, ready);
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
  return 0;
}

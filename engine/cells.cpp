// Cell references and ranges over the table a host lends the engine.
#include "engine/cells.h"

#include <algorithm>

#include "engine/number/floating_point.h"
#include "engine/functions.h"

namespace {

bool InsideTable(unsigned char column, int row) {
  return column >= 'A' && column <= 'Z' && row >= 1 && row <= kCellRows;
}

}  // namespace

Ext80 CellValue(CellLookup& cells, CellRef cell) {
  if (cells.Grid == nullptr) return 0;
  // "@" or row 0 with no current cell set can name a position outside the table: nothing is
  // read there, and it counts as a missing cell.
  const CellRecord* record = nullptr;
  if (InsideTable(static_cast<unsigned char>(cell.Column), cell.Row)) {
    const int slot = CellSlot(cell.Column, cell.Row);
    cells.LookedUp.Add(slot);
    record = (*cells.Grid)[slot];
  }
  if (record == nullptr) {
    ++cells.EmptyCellCount;
    return 0;
  }
  if (record->Kind == 0) ++cells.EmptyCellCount;
  if (record->Kind == 2 && record->Ready == 0) cells.CellsReady = false;
  return record->Value;
}

Ext80 RangeSum(CellLookup& cells, CellRef first, CellRef second) {
  bool roundCents = false;
  if (cells.Grid != nullptr &&
      InsideTable(static_cast<unsigned char>(cells.CurrentColumn), cells.CurrentRow)) {
    const CellRecord* current = (*cells.Grid)[CellSlot(cells.CurrentColumn, cells.CurrentRow)];
    roundCents = current != nullptr && (current->Flags & 3) != 0;
  }
  const int columnA = static_cast<unsigned char>(first.Column);
  const int columnB = static_cast<unsigned char>(second.Column);
  const int lowColumn = std::min(columnA, columnB), highColumn = std::max(columnA, columnB);
  const int lowRow = std::min(first.Row, second.Row), highRow = std::max(first.Row, second.Row);
  Ext80 sum = 0;
  for (int column = lowColumn; column <= highColumn; ++column) {
    for (int row = lowRow; row <= highRow; ++row) {
      Ext80 v = CellValue(cells, {static_cast<char>(column), static_cast<std::uint8_t>(row)});
      if (roundCents) v = RoundCents(v);
      sum = Checked(v + sum);
    }
  }
  return sum;
}

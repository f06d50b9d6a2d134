// Cell references and ranges over the table a host lends the engine.
#include "cells.h"

#include <algorithm>

#include "evaluate.h"
#include "fp_status.h"

namespace {

bool InsideTable(unsigned char column, int row) {
  return column >= 'A' && column <= 'Z' && row >= 1 && row <= kCellRows;
}

}  // namespace

Ext80 Engine::CellValue(char column, std::uint8_t row) {
  if (CellGrid == nullptr) return 0;
  // "@" or row 0 with no current cell set can name a position outside the table: nothing is
  // read there, and it counts as a missing cell.
  const CellRecord* record =
      InsideTable(static_cast<unsigned char>(column), row) ? (*CellGrid)[CellSlot(column, row)]
                                                           : nullptr;
  if (record == nullptr) {
    ++EmptyCellCount;
    return 0;
  }
  if (record->Kind == 0) ++EmptyCellCount;
  if (record->Kind == 2 && record->Ready == 0) *CellsReadyFlag = false;
  return record->Value;
}

// Sums the rectangle column by column; the corners may come in any order.
void Engine::RangeSum(const StackEntry& first, const StackEntry& second) {
  bool roundCents = false;
  if (CellGrid != nullptr && InsideTable(static_cast<unsigned char>(CurrentColumn), CurrentRow)) {
    const CellRecord* current = (*CellGrid)[CellSlot(CurrentColumn, CurrentRow)];
    roundCents = current != nullptr && (current->Flags & 3) != 0;
  }
  const int columnA = static_cast<unsigned char>(first.column);
  const int columnB = static_cast<unsigned char>(second.column);
  const int lowColumn = std::min(columnA, columnB), highColumn = std::max(columnA, columnB);
  const int lowRow = std::min(first.row, second.row), highRow = std::max(first.row, second.row);
  WorkEntry.value = 0;
  for (int column = lowColumn; column <= highColumn; ++column) {
    for (int row = lowRow; row <= highRow; ++row) {
      Ext80 v = CellValue(static_cast<char>(column), static_cast<std::uint8_t>(row));
      if (roundCents) v = RoundCents(v);
      WorkEntry.value = Checked(v + WorkEntry.value);
    }
  }
}

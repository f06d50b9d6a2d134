// The cell interface: how a host program lends the engine a table of numbers, so that a
// reference such as B12 stands for a cell and A1:C3 for the sum of a rectangle of cells.
//
// Contract for a host that lends cells, set on the Engine (LendCells) before each call of
// Evaluate:
//   - CellGrid points to the host's CellTable (nullptr: references give 0);
//   - CurrentColumn is a letter 'A'..'Z' and CurrentRow is 1..99, the cell whose expression is
//     being evaluated ("@" and row numbers 0 or above 99 stand for them);
//   - the CellsReady flag passed to Evaluate is true; the host reads it afterwards;
//   - EmptyCellCount counts lookups that found no record or an empty one; the engine only adds
//     to it, and a host counts one call's lookups as the difference over it;
//   - after the call, the engine's LookedUpCells names the cells of the table it looked up.
// Every slot of the table stays either null or pointing at a valid CellRecord during the call.
// A position outside A..Z and 1..99 is never read: it counts as a missing cell.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

#include "engine/number/ext80.h"

struct CellRecord {
  std::uint8_t Kind = 1;      // 0 an empty cell; 2 a cell whose Ready byte counts; else plain
  std::uint8_t Flags = 0;     // of the current cell: bit 0 or 1 makes ranges round to cents
  std::uint8_t HostByte = 0;  // the host's own; the engine does not read it
  std::uint8_t Ready = 1;     // with Kind 2: 0 means the cell is not ready yet
  Ext80 Value = 0;            // the cell's number
};

inline constexpr int kCellColumns = 26;  // 'A'..'Z'
inline constexpr int kCellRows = 99;     // 1..99

// Column by column: the slot of column letter c and row r is (c - 'A') * 99 + (r - 1).
using CellTable = std::array<const CellRecord*, kCellColumns * kCellRows>;

constexpr int CellSlot(char column, int row) { return (column - 'A') * kCellRows + (row - 1); }
constexpr char CellSlotColumn(int slot) { return static_cast<char>('A' + slot / kCellRows); }
constexpr int CellSlotRow(int slot) { return slot % kCellRows + 1; }

// A cell reference as the lexer reads it: "@" and out-of-range rows already replaced.
struct CellRef {
  char Column = 0;
  std::uint8_t Row = 0;
};

// The cells of the table one evaluation looked up, each once, in the order first looked up (a
// range's column by column), so that a host can say which of them held no number. Fixed
// memory: a lookup adds to it without allocating, whatever the expression names.
class CellsLookedUp {
 public:
  void Clear() {
    for (int i = 0; i < Count; ++i) Seen.reset(Slots[static_cast<std::size_t>(i)]);
    Count = 0;
  }
  void Add(int slot) {
    if (Seen.test(static_cast<std::size_t>(slot))) return;
    Seen.set(static_cast<std::size_t>(slot));
    Slots[static_cast<std::size_t>(Count++)] = static_cast<std::uint16_t>(slot);
  }
  std::span<const std::uint16_t> InOrder() const {
    return {Slots.data(), static_cast<std::size_t>(Count)};
  }

 private:
  std::array<std::uint16_t, kCellColumns * kCellRows> Slots{};  // CellSlot values, first Count
  std::bitset<kCellColumns * kCellRows> Seen;                   // by slot: among the first Count
  int Count = 0;
};

// The host's cells as one evaluation sees them, and the three things a lookup reports back.
struct CellLookup {
  const CellTable* Grid;  // nullptr: every reference gives 0, counts nothing, records nothing
  char CurrentColumn;
  std::int32_t CurrentRow;
  std::int32_t& EmptyCellCount;  // += 1 for a missing or empty cell
  bool& CellsReady;              // cleared by a cell that is not ready
  CellsLookedUp& LookedUp;       // every cell of the table looked up
};

Ext80 CellValue(CellLookup& cells, CellRef cell);

// The sum of the rectangle, column by column; the corners may come in any order. With bit 0 or
// 1 in the current cell's flags each cell is rounded to cents first.
Ext80 RangeSum(CellLookup& cells, CellRef first, CellRef second);

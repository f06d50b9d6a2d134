// What the CSV table's tests share: a cell as a short text, and a file's bytes read whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "cli/cell_sheet.h"
#include "testkit/host_long_double.h"

// A cell's value, or a mark for a missing (no record) or an empty (text) cell.
inline std::string Cell(const CellSheet& sheet, char column, int row) {
  const CellRecord* record = sheet.Grid[CellSlot(column, row)];
  if (record == nullptr) return "missing";
  if (record->Kind == 0) return "text";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6Lg", AsLongDouble(record->Value));
  return buffer;
}

// The reason of a result that is no table; empty for a table.
inline std::string ErrorOf(const std::variant<CellSheet, CellsError>& result) {
  const auto* error = std::get_if<CellsError>(&result);
  return error != nullptr ? error->Message : "";
}

inline CellSheet Parse(std::string_view bytes, const char* decimal = ".",
                       const char* thousands = ",", char separator = 0) {
  auto result = ParseCellSheet(bytes, decimal, thousands, separator);
  CellSheet* sheet = std::get_if<CellSheet>(&result);
  EXPECT_NE(sheet, nullptr) << ErrorOf(result);
  return sheet != nullptr ? std::move(*sheet) : CellSheet{};
}

// How the refusal of a file in which the comma could be either begins.
inline const std::string kCommaAmbiguous = "the comma may separate fields or be a decimal mark";

// The command line of velkaro2-cli.
#pragma once

#include <string>
#include <vector>

#include "cli/cell_sheet.h"
#include "display/number_settings.h"

struct CliOptions {
  bool help = false;
  bool version = false;
  bool json = false;
  bool radians = false;
  bool swapCommas = false;
  bool noColour = false;       // NO_COLOR is set, or the terminal shows no colour
  int displayItem = 0;         // 0 "--", 1 "ex", 2 "fx", 3 "nu", 4 "cu"
  std::string digitsText = "18";  // one the digits box accepts
  NumberSettings settings;     // the locale's, with the overrides applied
  std::string cellsFile;       // --cells: the CSV table lent to the engine, or none
  CellName currentCell;        // --current: the cell "@" and rows 0 or above 99 stand for
  bool roundRangesToCents = false;  // --cents
  std::vector<std::string> expressions;
};

// Fills options from argv; on a usage error returns false with the reason.
bool ParseOptions(int argc, char** argv, CliOptions& options, std::string& error);

extern const char kHelpText[];

// The help window's fixed text as plain data: the usage notes line by line, then the maker's
// contact lines.
#pragma once

#include <array>
#include <string>
#include <string_view>

inline constexpr std::size_t kHelpLineCount = 88;

// Each line as it shows, in UTF-8, without its line end; several lines end in a blank.
extern const std::array<std::string_view, kHelpLineCount> kHelpLines;

// The lines joined by "\n", with no line end after the last.
std::string HelpText();

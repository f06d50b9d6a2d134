// A result copied from the result line and pasted back into the entry line: the number and
// currency layouts write grouping marks, currency symbols and signs in parentheses, which the
// expression language reads as something else, so such a text goes in as its plain number.
#pragma once

#include <string>
#include <string_view>

#include "display/number_settings.h"
#include "display/result_display.h"

// The text that a paste of `pasted` (UTF-8) puts into the entry line. It is the plain number
// ("-1234.50") when `pasted`, blanks around it aside, is an error as an expression and is exactly
// one number as the result line writes it: in `layout` (the display layout the result line was
// last written in), or in the general layout that the number and currency
// layouts fall back to for large values, with `settings`' separators and currency order, and
// commas and dots exchanged when `swapCommas` is set. Anything else, a valid expression such as
// "1,234" (which reads as 1.234) included, comes back as it is.
std::string PastedEntryText(std::string_view pasted, const NumberSettings& settings,
                            DisplayLayout layout, bool swapCommas);

// How much of an expression one Enter takes, in Windows-1252 characters (one byte each). Every
// host measures its input here, so the window and the command line cut and refuse alike.
#pragma once

#include <cstddef>

// What the entry line holds: typing stops there, and the command line refuses a longer line
// whole rather than evaluate a part the window could never have held.
inline constexpr std::size_t kEntryLineLength = 250;

// What an Enter reads of the entry line's text: it is fetched through a buffer of 254 bytes, the
// last for the terminating zero. A different limit from the line's own: it cuts only a text that
// reached the Enter some other way, and it bounds the items of the history this program writes.
inline constexpr std::size_t kEntryReadLength = 253;
static_assert(kEntryLineLength <= kEntryReadLength);

// The code-page boundary: hosts speak UTF-8, the engine and the history file speak
// Windows-1252 bytes. Every host converts here and nowhere else.
#pragma once

#include <string>
#include <string_view>

// Each character Windows-1252 cannot hold, and each byte of invalid UTF-8, becomes "?".
std::string Utf8ToCp1252(std::string_view utf8);
// The same into out, whose memory a caller converting line after line keeps.
void Utf8ToCp1252(std::string_view utf8, std::string& out);

// Every byte has a character; the five bytes Windows-1252 leaves undefined become U+0081,
// U+008D, U+008F, U+0090 and U+009D.
std::string Cp1252ToUtf8(std::string_view bytes);

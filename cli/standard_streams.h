// What velkaro2-cli makes of its standard streams and arguments before anything else, as each
// platform needs it.
#pragma once

#include <string>
#include <vector>

// Called first: afterwards the three streams carry bytes as they are and can be used safely.
void SetUpStandardStreams();

// The arguments after the program's name, in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

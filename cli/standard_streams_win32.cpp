// velkaro2-cli's standard streams on Windows: bytes in and out as they are, UTF-8 on a console,
// and the arguments from the wide command line, since main's are in the ANSI code page.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "cli/standard_streams.h"
#include "text/utf16_win32.h"

void SetUpStandardStreams() {
  // The C runtime's text mode would write CR LF for each LF and stop reading at a Ctrl-Z.
  for (std::FILE* stream : {stdin, stdout, stderr}) (void)_setmode(_fileno(stream), _O_BINARY);
  // A console shows the result lines' UTF-8 as text, and hands typed lines over as UTF-8.
  if (_isatty(_fileno(stdout)) || _isatty(_fileno(stderr))) ::SetConsoleOutputCP(CP_UTF8);
  if (_isatty(_fileno(stdin))) ::SetConsoleCP(CP_UTF8);
}

std::vector<std::string> Utf8Arguments(int, char**) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    std::string argument = WideToUtf8(wide[i]);
    arguments.push_back(std::move(argument));
  }
  ::LocalFree(wide);
  return arguments;
}

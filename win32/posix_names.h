// The POSIX names the shared libraries use that MinGW-w64's C runtime lacks, given to every
// translation unit of the Windows build (-include, top CMakeLists.txt); history/own_files_win32.cpp
// defines the functions.
#pragma once

#include <fcntl.h>
#include <direct.h>
#include <io.h>
#include <sys/types.h>

#ifdef __cplusplus
// The user a file must belong to. Windows tells users by SID, which no integer holds: every id
// stands for the user of the process token, and own_files_win32.cpp compares owner SIDs with
// that token's. geteuid() is never 0, the administrator being no owner of the system's folders.
using uid_t = unsigned int;
uid_t geteuid();

// openat(folder, name, flags): the name inside a folder reached by ReachFolder. O_NOFOLLOW opens a
// reparse point (a symbolic link, a junction) as ELOOP instead of going through it.
int openat(int folder, const char* name, int flags, ...);

// mkdtemp for the tests' fresh folders: the CRT's _mktemp fills in the X's, _mkdir makes it.
inline char* mkdtemp(char* pattern) {
  if (_mktemp(pattern) == nullptr || _mkdir(pattern) != 0) return nullptr;
  return pattern;
}
#endif

// Never a text mode: the CRT's would turn LF into CR LF and stop reading at Ctrl-Z.
#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)
// No open of a Windows file waits for a writer, as a FIFO's does.
#define O_NONBLOCK 0
// Only for openat; the C runtime's own open never sees it.
#define O_NOFOLLOW 0x01000000

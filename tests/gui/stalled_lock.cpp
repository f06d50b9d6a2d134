// A folder lock that never comes, loaded into the window with LD_PRELOAD: every flock waits
// for good, as a save on a hung disk would, so that only the time limit can end it.
#include <unistd.h>

// The C library's name, seen from outside the library whatever the build hides by default.
extern "C" __attribute__((visibility("default"))) int flock(int, int) {
  for (;;) ::pause();
}

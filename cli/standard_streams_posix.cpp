// velkaro2-cli's standard streams on POSIX systems: arguments are bytes already, closed streams
// are taken, a reader that goes away ends the program, and a file-size limit fails a write.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "cli/standard_streams.h"

void SetUpStandardStreams() {
  // A standard stream the program was started without is taken by /dev/null, opened the wrong
  // way round: reading and writing it still fail as on a closed descriptor, but no file the
  // program opens later (the prompt history) can take its number and receive its lines.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int taken = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (taken != fd && taken >= 0) close(taken);
  }
  // A reader that goes away (| head) ends the program quietly, as it ends any other filter,
  // even when the parent started it with SIGPIPE ignored.
  std::signal(SIGPIPE, SIG_DFL);
  // Under a file-size limit (ulimit -f) a write then fails with EFBIG and is reported like a
  // full disk, instead of the signal killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

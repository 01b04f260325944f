/*
 * Occupies missing standard descriptors and turns a failed flush of standard output into one line
 * of text.
 */
#include "cli/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace tonelark {

void HoldClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
      continue;
    }
    // open returns the lowest free number and the loop runs upwards, so held is normally fd
    // already and dup2 is only a fallback.
    const int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

std::string StdoutFailure(int error) {
  return std::string("cannot write to standard output: ") + std::strerror(error != 0 ? error : EIO);
}

std::optional<std::string> FlushStdout() {
  const int earlier = errno;  // perhaps that of a write that failed before
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  // This flush's own error wins; the saved one explains a stream that failed earlier.
  const int error = errno != 0 ? errno : earlier;
  if (flushed && std::ferror(stdout) == 0 && !std::cout.fail()) {
    return std::nullopt;
  }
  return StdoutFailure(error);
}

}  // namespace tonelark

// Sends fd 2 to /dev/null while alive: sound libraries print their probing
// of devices there, and the terminal belongs to the screen.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tonelark {

// libpulse (ours, or the one ALSA's plugin loads) writes its own errors to
// stderr, which is the terminal, also long after an open: into a log of
// nothing instead, unless the learner chose where its log goes.
inline void RouteLibraryLogAway() {
  if (std::getenv("PULSE_LOG_FILE") == nullptr && std::getenv("PULSE_LOG_SYSLOG") == nullptr &&
      std::getenv("PULSE_LOG_JOURNAL") == nullptr) {
    setenv("PULSE_LOG_FILE", "/dev/null", 0);
  }
}

class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) {
      dup2(null, STDERR_FILENO);
    }
    if (null >= 0) {
      close(null);
    }
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace tonelark

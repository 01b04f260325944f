/*
 * Puts text on standard output, flushing after every write, and takes answers from standard input
 * through a buffer. One read may bring several lines, so Ask serves what pending_ already holds
 * before it waits for more.
 */
#include "cli/plain_lines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/standard_output.h"
#include "cli/stop_signals.h"
#include "cli/subcommand.h"

namespace tonelark {

namespace {

// How long a wait for input lasts before it looks for a stop signal.
constexpr int kInputSliceMs = 50;

void Write(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw CommandFailure(StdoutFailure(errno));
  }
}

}  // namespace

void StdioLines::Say(std::string_view line) {
  Write(line);
  Write("\n");
}

void StdioLines::SayPart(std::string_view text) { Write(text); }

std::optional<std::string> StdioLines::Ask(std::string_view prompt) {
  Write(prompt);
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    // Once input has ended, an unfinished last line still counts as an answer: "ab\ncd" gives
    // "ab", then "cd", then nullopt.
    if (ended_) {
      if (pending_.empty()) {
        return std::nullopt;
      }
      std::string line;
      line.swap(pending_);
      return line;
    }
    StopSignals::ThrowIfPending();
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, kInputSliceMs) <= 0) {
      continue;
    }
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      pending_.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      // An interrupted read is tried again; end of file or another error ends input for good.
      ended_ = true;
    }
  }
}

}  // namespace tonelark

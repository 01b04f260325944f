// PlainLines on the standard streams: lines said to standard output at
// once, answers read from standard input a line at a time, in the
// terminal's own line editing and echo. A stop signal ends a wait for input
// as it ends the clock's waits (ProgramStop).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/plain_mode.h"

namespace tonelark {

class StdioLines final : public PlainLines {
 public:
  void Say(std::string_view line) override;
  void SayPart(std::string_view text) override;
  // Raises CommandFailure when standard output takes no more.
  std::optional<std::string> Ask(std::string_view prompt) override;

 private:
  std::string pending_;  // read but not yet a whole line
  bool ended_ = false;
};

}  // namespace tonelark

/*
 * Reads text as lines of raw bytes and keys them. TextInput splits the lines and lets a stop
 * signal end a blocked read; TextKeyer decodes a line, sends its characters one by one and adds a
 * blank that is echoed as a line end.
 */
#include "cli/text_keying.h"

#include <cerrno>
#include <cstring>

#include "cli/stop_signals.h"
#include "cli/subcommand.h"
#include "text/file_text.h"

namespace tonelark {

TextInput::TextInput(const std::string& name) {
  if (name == "-") {
    name_ = "standard input";
    file_ = stdin;
    return;
  }
  name_ = name;
  file_ = std::fopen(name.c_str(), "rb");
  if (file_ == nullptr) {
    Fail();
  }
  owned_ = true;
}

TextInput::~TextInput() {
  if (owned_) {
    std::fclose(file_);
  }
}

void TextInput::Fail() const {
  const std::string shown = file_ == stdin ? name_ : "'" + name_ + "'";
  throw CommandFailure("cannot read " + shown + ": " + std::strerror(errno));
}

bool TextInput::NextLine(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    const int byte = std::fgetc(file_);
    if (byte == EOF) {
      if (std::ferror(file_)) {
        // A signal cut the read short. The error flag must be cleared before trying again; the
        // bytes already in line are kept.
        if (errno == EINTR) {
          std::clearerr(file_);
          StopSignals::ThrowIfPending();
          continue;
        }
        Fail();
      }
      // A last line without a line end still counts: "a\nb" gives "a", "b", then false.
      return any;
    }
    any = true;
    if (byte == '\n') {
      return true;
    }
    if (byte == '\r') {
      const int next = std::fgetc(file_);
      // A lone CR ends the line too, so the byte after it goes back for the next line.
      if (next != '\n' && next != EOF) {
        std::ungetc(next, file_);
      }
      return true;
    }
    line += static_cast<char>(byte);
  }
}

TextKeyer::TextKeyer(Speaker& speaker, Keying keying, Echo echo)
    : keying_(keying),
      echo_(std::move(echo)),
      keyer_(speaker, tables_, [this](std::string_view text) { echo_(at_line_end_ ? "\n" : text); }) {}

void TextKeyer::KeyLine(std::string_view bytes) {
  for (char ch : FileLineToSend(bytes)) {
    keyChar_ = std::string(1, ch);
    keyer_.SendChar(keyChar_, keying_);
  }
  // While this is set, the echo callback puts "\n" in place of the blank's own text.
  at_line_end_ = true;
  keyChar_ = " ";
  keyer_.SendChar(keyChar_, keying_);
  at_line_end_ = false;
}

}  // namespace tonelark

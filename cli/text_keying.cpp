/*
 * Reads text a line at a time and keys it. Stream wraps a FILE, and a byte-order mark reader is
 * put over it; NextLine draws its lines through that, while consumed() asks the Stream directly.
 * TextKeyer passes each character of a line to its Keyer, whose echo comes back through a lambda
 * that reads the at_line_end_ flag.
 */
#include "cli/text_keying.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/stop_signals.h"
#include "cli/subcommand.h"
#include "shell/text_lines.h"
#include "text/file_text.h"

namespace tonelark {

// The bytes of a FILE as an InFile, a read interrupted by a stop signal
// raising ProgramStop, any other failure CommandFailure naming the input.
class TextInput::Stream final : public InFile {
 public:
  Stream(std::FILE* file, bool owned, std::string shown)
      : file_(file), owned_(owned), shown_(std::move(shown)) {}
  ~Stream() override {
    if (owned_) {
      std::fclose(file_);
    }
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // The byte goes back with ungetc and is not added to consumed_, so a peek followed by Get counts
  // it once.
  int Peek() override {
    const int byte = Next();
    if (byte != EOF) {
      std::ungetc(byte, file_);
    }
    return byte == EOF ? -1 : byte;
  }
  int Get() override {
    const int byte = Next();
    if (byte == EOF) {
      return -1;
    }
    ++consumed_;
    return byte;
  }
  std::size_t consumed() const { return consumed_; }

 private:
  int Next() {
    for (;;) {
      const int byte = std::fgetc(file_);
      if (byte != EOF || !std::ferror(file_)) {
        return byte;
      }
      if (errno != EINTR) {
        throw CommandFailure("cannot read " + shown_ + ": " + std::strerror(errno));
      }
      // Without clearing the error mark, a real end of input after the retry would still look like
      // a failure.
      std::clearerr(file_);
      StopSignals::ThrowIfPending();
    }
  }

  std::FILE* file_;
  bool owned_;
  std::string shown_;
  std::size_t consumed_ = 0;
};

TextInput::TextInput(const std::string& name) {
  std::FILE* file = stdin;
  std::string shown = "standard input";
  name_ = shown;
  if (name != "-") {
    name_ = name;
    shown = "'" + name + "'";
    file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
      throw CommandFailure("cannot read " + shown + ": " + std::strerror(errno));
    }
  }
  struct stat status {};
  // A pipe or a terminal is not a regular file, so size_ stays empty for it.
  if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
    size_ = static_cast<std::size_t>(status.st_size);
  }
  auto stream = std::make_unique<Stream>(file, file != stdin, shown);
  // Taken before the move, because the unique_ptr is empty afterwards.
  stream_ = stream.get();
  in_ = WithoutByteOrderMark(std::move(stream));
}

TextInput::~TextInput() = default;

bool TextInput::NextLine(std::string& line) { return ReadLine(*in_, line); }

std::size_t TextInput::consumed() const { return stream_->consumed(); }

TextKeyer::TextKeyer(Speaker& speaker, Keying keying, Echo echo)
    : keying_(keying),
      echo_(std::move(echo)),
      keyer_(speaker, tables_, [this](std::string_view text) { echo_(at_line_end_ ? "\n" : text); }) {}

void TextKeyer::KeyLine(std::string_view bytes) {
  KeyFileLine(bytes, [this](std::string_view keyChar, bool line_end) {
    // The echo lambda reads the flag during SendChar, so it is set before the call and cleared
    // after it.
    at_line_end_ = line_end;
    keyer_.SendChar(keyChar, keying_);
    at_line_end_ = false;
  });
}

}  // namespace tonelark

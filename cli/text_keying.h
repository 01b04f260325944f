// Keys text the way the trainer sends a text file, through the same line
// reader (shell/text_lines.h) and the same keying of a line
// (KeyFileLine, text/file_text.h): each character through the code table
// (lower case as capitals, the prosign substitutes as BT SK AR KN, anything
// else a blank's gap), then the blank that ends the line. The input is read
// as it is keyed, a line at a time, so memory stays flat for any input.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/code_table.h"
#include "engine/keyer.h"
#include "engine/timing.h"
#include "platform/pc.h"

namespace tonelark {

// The text to key: a file, or standard input for "-".
class TextInput {
 public:
  // Raises CommandFailure naming the file when it cannot be opened.
  explicit TextInput(const std::string& name);
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // The next line as ReadLine gives it; false at the end of the input.
  // Raises CommandFailure naming the input when reading fails, and
  // ProgramStop when a stop signal cuts a wait for input short.
  bool NextLine(std::string& line);

  // "notes.txt", or "standard input".
  const std::string& name() const { return name_; }
  // The input's size in bytes when it is a regular file.
  std::optional<std::size_t> size() const { return size_; }
  // The bytes read so far.
  std::size_t consumed() const;

 private:
  class Stream;

  std::string name_;
  std::optional<std::size_t> size_;
  Stream* stream_ = nullptr;  // owned by in_, below any byte-order mark reader
  std::unique_ptr<InFile> in_;
};

class TextKeyer {
 public:
  // Gets each echo as it is keyed, before its sound: a character, a
  // prosign's label (" BT "), a blank for a character the table lacks, and
  // "\n" for the blank that ends a line.
  using Echo = std::function<void(std::string_view)>;

  // `speaker` must outlive the keyer.
  TextKeyer(Speaker& speaker, Keying keying, Echo echo);

  // Keys one line of file bytes and its line end (KeyFileLine). Raises
  // error 5 (BasicError) when the tone service refuses the pitch.
  void KeyLine(std::string_view bytes);

 private:
  CodeTables tables_;
  Keying keying_;
  Echo echo_;
  bool at_line_end_ = false;
  Keyer keyer_;
};

}  // namespace tonelark

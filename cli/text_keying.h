// Keys text the way the trainer sends a text file: line by line, each
// character of a line through the code table (lower case as capitals, the
// prosign substitutes as BT SK AR KN, anything else a blank's gap), then a
// blank that ends the line, so the last word of a line and the first of the
// next never run together. Lines end at CR LF, CR or LF, as in the trainer's
// files, and each is read as UTF-8 when it is valid UTF-8, else as CP437.
#pragma once

#include <cstdio>
#include <functional>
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

  // The next line's bytes without its line end; false at the end of the
  // input. Raises CommandFailure naming the input when reading fails, and
  // ProgramStop when a stop signal cuts a wait for input short.
  bool NextLine(std::string& line);

  // "notes.txt", or "standard input".
  const std::string& name() const { return name_; }

 private:
  [[noreturn]] void Fail() const;

  std::string name_;
  std::FILE* file_ = nullptr;
  bool owned_ = false;
};

class TextKeyer {
 public:
  // Gets each echo as it is keyed, before its sound: a character, a
  // prosign's label (" BT "), a blank for a character the table lacks, and
  // "\n" for the blank that ends a line.
  using Echo = std::function<void(std::string_view)>;

  // `speaker` must outlive the keyer.
  TextKeyer(Speaker& speaker, Keying keying, Echo echo);

  // Keys one line of file bytes and its line end. Raises error 5 (BasicError)
  // when the tone service refuses the pitch.
  void KeyLine(std::string_view bytes);

 private:
  CodeTables tables_;
  Keying keying_;
  Echo echo_;
  bool at_line_end_ = false;
  Keyer keyer_;
  std::string keyChar_;
};

}  // namespace tonelark

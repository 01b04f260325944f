// Sequential text files by number, as the program opens them: one reading
// or writing file per number, read as items or whole lines, written as lines
// ended by CR LF. Failures raise numbered errors naming the file.
//
// Names are the PC's (code page 437, "\" or "/" between folders); the disk
// is given them in UTF-8 with "/".
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/pc.h"
#include "shell/text_lines.h"

namespace tonelark {

// kLongestLine (shell/text_lines.h) is the most bytes one read of a line or
// an item returns.

// The disk's form of a name the PC uses: "\" as "/", the upper half of code
// page 437 as UTF-8.
std::string DiskName(std::string_view name);

// A file name as the learner typed it, without the blanks and tabs around
// it: a name of only blanks is "", the answer that names no file.
std::string TrimmedName(std::string_view typed);

// One item of a line of items: a number or a text.
using FileItem = std::variant<float, std::string>;

// The items as one line without its line end: separated by commas, texts in
// double quotes, numbers in their shortest form without a leading blank
// (20, .5, -2), as InputItem reads them back.
std::string ItemsLine(const std::vector<FileItem>& items);

class FileTable {
 public:
  explicit FileTable(Disk& disk) : disk_(disk) {}

  // Open `name` as file `number` for reading, or for writing (created or
  // emptied). 55 when the number is already open; the Disk's errors else.
  // Reading skips a UTF-8 byte-order mark at the start of the file
  // (WithoutByteOrderMark), and finds a file of the current folder by the
  // name its listing shows (a name that is no UTF-8 is listed in code page
  // 437, as the learner then types it).
  void OpenInput(int number, const std::string& name);
  void OpenOutput(int number, const std::string& name);

  // Closing a number that is not open does nothing.
  void Close(int number);
  // Closes every file, even when closing one fails (a full disk refusing
  // its last bytes: that file is given up); then raises the first failure.
  void CloseAll();
  bool IsOpen(int number) const { return open_.count(number) != 0; }
  int open_count() const { return static_cast<int>(open_.size()); }

  // True when nothing is left to read (52 when not open for reading).
  bool Eof(int number);

  // One line as ReadLine gives it (shell/text_lines.h); 62 when nothing is
  // left.
  std::string LineInput(int number);

  // One item: leading blanks, tabs and line ends are skipped; a text in
  // double quotes runs to the closing quote; otherwise the item runs to the
  // next comma or line end, trailing blanks and tabs dropped. Bytes past the
  // first kLongestLine are dropped. 62 when nothing is left.
  std::string InputItem(int number);

  // Writes the text and CR LF.
  void PrintLine(int number, std::string_view text);

  // Renames a file (the Disk's rules: 58 when the new name is taken).
  void Rename(const std::string& from, const std::string& to);

 private:
  struct OpenFile {
    std::string name;
    std::unique_ptr<InFile> in;
    std::unique_ptr<OutFile> out;
  };
  OpenFile& Opened(int number);
  // The entry of the current folder whose listed form is `name`, in any case.
  std::optional<std::string> EntryListedAs(const std::string& name);
  InFile& Reading(int number);
  OutFile& Writing(int number);

  Disk& disk_;
  std::map<int, OpenFile> open_;
};

}  // namespace tonelark

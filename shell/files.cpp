/*
 * Keeps a table of open files by number and moves items and lines between them and the disk.
 * Opening adds an entry, reads and writes find it through Opened, and Close takes it out again.
 * Names pass through DiskName on their way to the disk, and Naming adds the file's name to disk
 * errors that carry none. InputItem reads back the lines that ItemsLine builds and PrintLine
 * writes.
 */
#include "shell/files.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "shell/number_text.h"
#include "shell/text_codec.h"
#include "shell/text_lines.h"

namespace tonelark {

namespace {

constexpr char kLineEnd[] = "\r\n";

// Runs a disk step; its error is raised again naming the file.
template <typename Step>
auto Naming(const std::string& name, Step step) {
  try {
    return step();
  } catch (const BasicError& e) {
    // An error that already has a detail goes on unchanged, so the innermost name wins when steps
    // are nested.
    if (!e.detail().empty()) {
      throw;
    }
    throw BasicError(e.code(), name);
  }
}

bool IsBlank(int byte) { return byte == ' ' || byte == '\t'; }

// Changes a to z alone. Bytes of accented letters stay as they are, so those letters must match in
// case.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

}  // namespace

std::string DiskName(std::string_view name) {
  std::string slashed(name);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return TypedTextToFileText(slashed);
}

std::string TrimmedName(std::string_view typed) {
  while (!typed.empty() && IsBlank(typed.front())) {
    typed.remove_prefix(1);
  }
  while (!typed.empty() && IsBlank(typed.back())) {
    typed.remove_suffix(1);
  }
  return std::string(typed);
}

void FileTable::OpenInput(int number, const std::string& name) {
  if (IsOpen(number)) {
    throw BasicError(kFileAlreadyOpen, name);
  }
  std::unique_ptr<InFile> in = Naming(name, [&] {
    try {
      return disk_.OpenRead(DiskName(name));
    } catch (const BasicError& e) {
      // Just a not-found error leads to the listing; any other, or a name not listed either,
      // leaves as first raised. The listed entry is already in the disk's form, so it is opened
      // without DiskName.
      const std::optional<std::string> listed =
          e.code() == kFileNotFound ? EntryListedAs(name) : std::nullopt;
      if (!listed) {
        throw;
      }
      return disk_.OpenRead(*listed);
    }
  });
  // The entry is made last, so a failed open leaves the number free.
  open_[number] = OpenFile{name, WithoutByteOrderMark(std::move(in)), nullptr};
}

std::optional<std::string> FileTable::EntryListedAs(const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos) {
    return std::nullopt;  // the listing shows the current folder alone
  }
  const std::string typed = UpperAscii(DiskName(name));
  std::vector<DirEntry> entries;
  try {
    entries = disk_.List();
  } catch (const BasicError&) {
    return std::nullopt;  // the name stays not found
  }
  for (const DirEntry& entry : entries) {
    // Both sides go through code page 437 and DiskName before they are compared, so "notes.txt"
    // finds "NOTES.TXT". The first match in listing order is taken.
    if (UpperAscii(DiskName(FileTextToCp437(entry.name))) == typed) {
      return entry.name;
    }
  }
  return std::nullopt;
}

void FileTable::OpenOutput(int number, const std::string& name) {
  if (IsOpen(number)) {
    throw BasicError(kFileAlreadyOpen, name);
  }
  std::unique_ptr<OutFile> out = Naming(name, [&] { return disk_.Create(DiskName(name)); });
  open_[number] = OpenFile{name, nullptr, std::move(out)};
}

void FileTable::Close(int number) {
  auto it = open_.find(number);
  if (it == open_.end()) {
    return;
  }
  // The entry leaves the table before the file is closed, so the number is free even when closing
  // raises. CloseAll counts on this: its loop would otherwise meet the same failing file forever.
  // A reading file is released when `file` goes out of scope.
  OpenFile file = std::move(it->second);
  open_.erase(it);
  if (file.out) {
    Naming(file.name, [&] { file.out->Close(); });
  }
}

void FileTable::CloseAll() {
  std::optional<BasicError> first_failure;
  while (!open_.empty()) {
    try {
      Close(open_.begin()->first);
    } catch (const BasicError& e) {
      if (!first_failure) {
        first_failure = e;
      }
    }
  }
  if (first_failure) {
    throw *first_failure;
  }
}

// Looks up without operator[], which would add an empty entry for an unknown number. The reference
// holds until that number is closed.
FileTable::OpenFile& FileTable::Opened(int number) {
  auto it = open_.find(number);
  if (it == open_.end()) {
    throw BasicError(kBadFileNameOrNumber);
  }
  return it->second;
}

InFile& FileTable::Reading(int number) {
  OpenFile& file = Opened(number);
  if (!file.in) {
    throw BasicError(kBadFileNameOrNumber, file.name);
  }
  return *file.in;
}

OutFile& FileTable::Writing(int number) {
  OpenFile& file = Opened(number);
  if (!file.out) {
    throw BasicError(kBadFileNameOrNumber, file.name);
  }
  return *file.out;
}

// Blank lines still count as something to read, so Eof can be false where InputItem then finds no
// item and raises 62.
bool FileTable::Eof(int number) { return Reading(number).Peek() < 0; }

std::string FileTable::LineInput(int number) {
  std::string line;
  if (!ReadLine(Reading(number), line)) {
    throw BasicError(kInputPastEnd, Opened(number).name);
  }
  return line;
}

std::string FileTable::InputItem(int number) {
  InFile& in = Reading(number);
  while (IsBlank(in.Peek()) || IsLineEnd(in.Peek())) {
    in.Get();
  }
  const auto keep = [](std::string& item, int byte) {
    // Bytes past the limit are still taken from the file, so the next read starts after the
    // separator and not inside this item.
    if (item.size() < kLongestLine) {
      item += static_cast<char>(byte);
    }
  };
  if (in.Peek() < 0) {
    throw BasicError(kInputPastEnd, Opened(number).name);
  }
  std::string item;
  if (in.Peek() == '"') {
    in.Get();
    // A line end also stops a quoted text, so a missing closing quote cannot swallow the next
    // line.
    while (in.Peek() >= 0 && in.Peek() != '"' && !IsLineEnd(in.Peek())) {
      keep(item, in.Get());
    }
    if (in.Peek() == '"') {
      in.Get();
    }
    // Whatever stands between the closing quote and the separator is dropped.
    while (in.Peek() >= 0 && in.Peek() != ',' && !IsLineEnd(in.Peek())) {
      in.Get();
    }
  } else {
    while (in.Peek() >= 0 && in.Peek() != ',' && !IsLineEnd(in.Peek())) {
      keep(item, in.Get());
    }
    // Blanks are trimmed here alone; inside quotes they belong to the text.
    while (!item.empty() && IsBlank(item.back())) {
      item.pop_back();
    }
  }
  if (in.Peek() == ',') {
    in.Get();
  } else {
    SkipLineEnd(in);
  }
  return item;
}

void FileTable::PrintLine(int number, std::string_view text) {
  OutFile& out = Writing(number);
  std::string line(text);
  line += kLineEnd;
  Naming(Opened(number).name, [&] { out.Write(line); });
}

std::string ItemsLine(const std::vector<FileItem>& items) {
  std::string line;
  for (const FileItem& item : items) {
    // An empty text still adds its two quotes, so the line is empty before the first item alone
    // and no comma gets lost.
    if (!line.empty()) {
      line += ',';
    }
    if (const float* value = std::get_if<float>(&item)) {
      line += NumberItem(*value);
    } else {
      line += '"' + std::get<std::string>(item) + '"';
    }
  }
  return line;
}

void FileTable::Rename(const std::string& from, const std::string& to) {
  // A failure is named after the new name, even when the old one is at fault, unless the error
  // already carries a detail.
  Naming(to, [&] { disk_.Rename(DiskName(from), DiskName(to)); });
}

}  // namespace tonelark

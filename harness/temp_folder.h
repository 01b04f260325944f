// A fresh folder under /tmp for the files of one test, gone with everything
// in it when the test ends, and the names a folder holds.
#pragma once

#include <string>
#include <vector>

namespace tonelark {

class TempFolder {
 public:
  // Makes /tmp/<prefix>-XXXXXX. Throws std::runtime_error when it cannot, so
  // the test fails before it touches any other folder.
  explicit TempFolder(const std::string& prefix);
  // Removes the folder and all below it, even what a test made read-only.
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The names in a folder exactly as the system spells them, sorted, without
// "." and ".."; none when the folder cannot be read.
std::vector<std::string> NamesIn(const std::string& folder);

}  // namespace tonelark

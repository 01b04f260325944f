// The Disk on a real folder of a Linux system, given the file semantics the
// learner's files come from: names match in any case, a rename never
// overwrites, and every failure is a numbered BasicError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace tonelark {

// Names resolve from the base folder given at construction and may carry a
// folder path ("sub/notes.txt"); only the last component is matched without
// regard to ASCII case, and a name that matches exactly wins. Every call
// blocks on the file system; none keeps state between calls beyond the base
// folder, so files opened through it may outlive it.
class PosixDisk : public Disk {
 public:
  // Holds the base folder open from now on, so later changes of the
  // process's working folder do not move it. Raises BasicError (76 when the
  // folder is missing or not a folder, 70 when it may not be entered).
  explicit PosixDisk(const std::string& base_folder);
  ~PosixDisk() override;
  PosixDisk(const PosixDisk&) = delete;
  PosixDisk& operator=(const PosixDisk&) = delete;

  // Buffered. 75 for a folder.
  std::unique_ptr<InFile> OpenRead(const std::string& name) override;
  // The file is written unbuffered: each Write is handed to the system
  // before it returns. 75 for a folder. The file is held with an exclusive
  // lock (flock) until closed, taken before it is emptied.
  std::unique_ptr<OutFile> Create(const std::string& name) override;
  // Atomic: no other file can slip into `to` between the check and the
  // rename. Renaming a file to its own name in another case is allowed.
  void Rename(const std::string& from, const std::string& to) override;
  // Through FileReplacement (platform/posix/file_replacement.h).
  void Save(const std::string& name, std::string_view bytes) override;
  // The read and the save hold the target's folder (FolderLock).
  void Update(const std::string& name, const Merge& merge) override;
  // Files and sub-folders of the base folder; a link counts as what it
  // points at.
  std::vector<DirEntry> List() override;
  // The absolute path of the base folder, as it was at construction.
  std::string CurrentPath() override;
  // Bytes available to an unprivileged user.
  std::uint64_t FreeBytes() override;

 private:
  int base_fd_;
  std::string base_path_;
};

}  // namespace tonelark

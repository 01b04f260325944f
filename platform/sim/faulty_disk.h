// A Disk for tests that passes every call to another Disk, except the ones it
// has been told to fail: the way to show what the program does when a disk
// is full, refuses a name or goes away, without needing such a disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace tonelark {

enum class DiskOp { kCreate, kWrite, kClose, kRename, kSave, kOpenRead, kList };

class FaultyDisk : public Disk {
 public:
  // REQUIRES: `inner` outlives this disk and every file opened through it.
  // The files may outlive this disk.
  explicit FaultyDisk(Disk& inner);

  // The next `op` raises BasicError(code) without reaching the wrapped disk:
  // a failed create empties nothing, a failed write writes nothing, a failed
  // close leaves the file open until it is destroyed. Faults asked for the
  // same op are used up in order.
  void FailNext(DiskOp op, int code);
  // From now on the first `n` writes (to any file) succeed and every later
  // one raises BasicError(code), like a disk that fills up. A fault of
  // FailNext comes first and does not use up one of the `n`.
  void FailWritesAfter(int n, int code);
  // Forgets every fault asked for, as if the disk had been mended.
  void ClearFaults();
  // FreeBytes() reports `bytes` from now on instead of the wrapped figure.
  void SetFreeBytes(std::uint64_t bytes);

  // Files opened through this disk that are neither closed nor destroyed
  // (an InFile counts until destroyed).
  int open_files() const;

  std::unique_ptr<InFile> OpenRead(const std::string& name) override;
  std::unique_ptr<OutFile> Create(const std::string& name) override;
  void Rename(const std::string& from, const std::string& to) override;
  // A save (or update) is one write as FailWritesAfter counts: a fault of
  // kSave comes first, then a full disk; either leaves the file as it was.
  void Save(const std::string& name, std::string_view bytes) override;
  void Update(const std::string& name, const Merge& merge) override;
  std::vector<DirEntry> List() override;
  std::string CurrentPath() override;
  std::uint64_t FreeBytes() override;

  // Shared with the open files, so that they may outlive the disk.
  struct State;

 private:
  Disk& inner_;
  std::shared_ptr<State> state_;
};

}  // namespace tonelark

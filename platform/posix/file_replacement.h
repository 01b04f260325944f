// The one way this program replaces a file's contents: the new bytes are
// written beside the file and put in its place in one step once complete, so
// a reader sees the old file or the whole new one, never a part, and nothing
// of a failed or killed save is left in the folder.
//
// A link is followed and the file it points at replaced; the file keeps its
// mode (and owner, where allowed); a file its owner has write-protected is
// refused. Where the folder may not be written but the file may, the file is
// rewritten in place instead, its space reserved first so that a full disk
// is found before a byte changes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tonelark {

// Why a replacement failed: the errno and a plain reason for a person, in
// the system's words ("No space left on device") or this unit's ("File is
// write-protected").
class ReplaceFailure : public std::runtime_error {
 public:
  ReplaceFailure(int err, const std::string& reason) : std::runtime_error(reason), err_(err) {}
  int err() const { return err_; }

 private:
  int err_;
};

// An exclusive hold on a folder's replacements, taken by every commit and
// by a read-merge-save, so that two of them never interleave. A folder that
// cannot be opened for reading is not held (nothing to take the lock on).
class FolderLock {
 public:
  // Blocks until the hold is had. `folder_fd` may be an O_PATH descriptor.
  explicit FolderLock(int folder_fd);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // The folder opened for reading, or -1.
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Where a name leads once every link on the way is followed: a folder held
// open and a name in it that is no link (and may not exist yet).
struct ReplaceTarget {
  int folder_fd = -1;  // owned
  std::string leaf;
  ReplaceTarget() = default;
  ReplaceTarget(ReplaceTarget&& other) noexcept;
  ReplaceTarget& operator=(ReplaceTarget&& other) noexcept;
  ReplaceTarget(const ReplaceTarget&) = delete;
  ReplaceTarget& operator=(const ReplaceTarget&) = delete;
  ~ReplaceTarget();
};

// Follows `leaf` in `folder_fd` through links (40 at most). Raises
// ReplaceFailure for a loop or a folder on the way that is missing.
ReplaceTarget FollowLinks(int folder_fd, const std::string& leaf);

class FileReplacement {
 public:
  // Opens the new contents' file for `target`. Raises ReplaceFailure: the
  // file is write-protected, a folder, or the folder may not be written and
  // the file is missing. `held`, when given, is the caller's lock on the
  // target's folder, so that the commit does not wait for it.
  explicit FileReplacement(ReplaceTarget target, const FolderLock* held = nullptr);
  // Abandons a replacement not committed: the old file stays as it was
  // (rewritten in place, it holds what was written so far).
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Where the new contents go; opened for reading and writing, at offset 0.
  int fd() const { return fd_; }
  // True when the file is rewritten in place (the folder may not be written).
  bool in_place() const { return way_ == Way::kInPlace; }

  // Reserves `bytes` on the disk (in place: before anything is overwritten).
  // A file system that cannot reserve is left to report a full disk at the
  // write.
  void Reserve(std::uint64_t bytes);
  // Writes all of `bytes` at the current offset.
  void Write(std::string_view bytes);
  // Ends the file at `length` bytes, gives it the old file's mode, flushes
  // it to the device, puts it in the target's place and flushes the folder.
  void Commit(std::uint64_t length);

 private:
  enum class Way { kUnnamed, kNamed, kInPlace };
  void PutInPlace(const FolderLock& lock);
  void LinkUnnamed(int folder_fd);

  ReplaceTarget target_;
  const FolderLock* held_;
  Way way_ = Way::kUnnamed;
  int fd_ = -1;
  bool exists_ = false;
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::string temporary_;                 // the named way's file, until it is renamed
  std::unique_ptr<FolderLock> own_lock_;  // the named way holds the folder throughout
};

// The whole of `bytes` as the new contents of `target`.
void ReplaceContents(ReplaceTarget target, std::string_view bytes, const FolderLock* held = nullptr);

}  // namespace tonelark

#include "platform/posix/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace tonelark {

namespace {

constexpr int kMostLinks = 40;
// A temporary's name keeps at most this much of the file's own, so that it
// stays within the longest name a folder takes.
constexpr std::size_t kTemporaryNameKept = 200;

std::string Reason(int err) { return std::strerror(err); }

[[noreturn]] void Fail(int err) { throw ReplaceFailure(err, Reason(err)); }
[[noreturn]] void Fail(int err, const char* reason) { throw ReplaceFailure(err, reason); }

int Retried(int (*call)(int, int), int fd, int arg) {
  int result;
  do {
    result = call(fd, arg);
  } while (result != 0 && errno == EINTR);
  return result;
}

// The prefix of every temporary a save of `leaf` makes: one a killed save
// left behind is known by it and cleared by the next save that holds the
// folder.
std::string TemporaryPrefix(const std::string& leaf) {
  return "." + leaf.substr(0, kTemporaryNameKept) + ".part-";
}

std::string TemporaryName(const std::string& leaf) {
  static unsigned counter = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                            (static_cast<unsigned long long>(getpid()) << 20) ^ (++counter * 2654435761ull);
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = TemporaryPrefix(leaf);
  for (int i = 0; i < 8; ++i) {
    name += kDigits[seed % 36];
    seed /= 36;
  }
  return name;
}

// Removes what killed saves of `leaf` left in the folder. Only called with
// the folder held, when no live save has a named temporary in it.
void ClearLeftovers(int folder_fd, const std::string& leaf) {
  const int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  const std::string prefix = TemporaryPrefix(leaf);
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
      stale.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  for (const std::string& name : stale) {
    ::unlinkat(folder_fd, name.c_str(), 0);
  }
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Whether an unnamed file can be linked in by its /proc name.
bool CanLinkUnnamed() { return ::access("/proc/self/fd", X_OK) == 0; }

bool FolderRefused(int err) { return err == EACCES || err == EPERM || err == EROFS; }

}  // namespace

FolderLock::FolderLock(int folder_fd) : fd_(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ >= 0 && Retried(::flock, fd_, LOCK_EX) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

ReplaceTarget::ReplaceTarget(ReplaceTarget&& other) noexcept
    : folder_fd(std::exchange(other.folder_fd, -1)), leaf(std::move(other.leaf)) {}

ReplaceTarget& ReplaceTarget::operator=(ReplaceTarget&& other) noexcept {
  if (this != &other) {
    if (folder_fd >= 0) {
      ::close(folder_fd);
    }
    folder_fd = std::exchange(other.folder_fd, -1);
    leaf = std::move(other.leaf);
  }
  return *this;
}

ReplaceTarget::~ReplaceTarget() {
  if (folder_fd >= 0) {
    ::close(folder_fd);
  }
}

ReplaceTarget FollowLinks(int folder_fd, const std::string& leaf) {
  ReplaceTarget target;
  target.folder_fd = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  target.leaf = leaf;
  if (target.folder_fd < 0) {
    Fail(errno);
  }
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::fstatat(target.folder_fd, target.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) {
        return target;  // a new file, or the missing end of a link
      }
      Fail(errno);
    }
    if (!S_ISLNK(info.st_mode)) {
      return target;
    }
    if (links == kMostLinks) {
      Fail(ELOOP);
    }
    std::vector<char> text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t got = ::readlinkat(target.folder_fd, target.leaf.c_str(), text.data(), text.size());
    if (got < 0) {
      Fail(errno);
    }
    const std::string points_at(text.data(), static_cast<std::size_t>(got));
    const std::size_t slash = points_at.rfind('/');
    if (slash != std::string::npos) {
      const std::string folder = slash == 0 ? "/" : points_at.substr(0, slash);
      const int next = ::openat(target.folder_fd, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (next < 0) {
        Fail(errno);
      }
      ::close(target.folder_fd);
      target.folder_fd = next;
      target.leaf = points_at.substr(slash + 1);
    } else {
      target.leaf = points_at;
    }
    if (target.leaf.empty()) {
      Fail(EISDIR);
    }
  }
}

FileReplacement::FileReplacement(ReplaceTarget target, const FolderLock* held)
    : target_(std::move(target)), held_(held) {
  const int folder = target_.folder_fd;
  const char* leaf = target_.leaf.c_str();
  struct stat info {};
  exists_ = ::fstatat(folder, leaf, &info, 0) == 0;
  bool regular = true;
  if (exists_) {
    if (S_ISDIR(info.st_mode)) {
      Fail(EISDIR);
    }
    regular = S_ISREG(info.st_mode);
    mode_ = info.st_mode & 07777;
    uid_ = info.st_uid;
    gid_ = info.st_gid;
    if (::faccessat(folder, leaf, W_OK, AT_EACCESS) != 0) {
      if (errno == EACCES) {
        Fail(EACCES, "File is write-protected");
      }
      Fail(errno);
    }
  }
  // A device or a pipe is written as it stands: it has no place to put
  // another file in.
  int err = 0;
  if (regular) {
    if (CanLinkUnnamed()) {
      fd_ = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        way_ = Way::kUnnamed;
        return;
      }
      err = errno;
    }
    if (!FolderRefused(err)) {
      // No unnamed files here: a named one, with the folder held until it
      // is renamed, so that no other save takes it for a leftover.
      if (held_ == nullptr) {
        own_lock_ = std::make_unique<FolderLock>(folder);
      }
      ClearLeftovers(folder, target_.leaf);
      for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
        std::string name = TemporaryName(target_.leaf);
        fd_ = ::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
          temporary_ = std::move(name);
          way_ = Way::kNamed;
          return;
        }
        err = errno;
        if (err != EEXIST) {
          break;
        }
      }
      own_lock_.reset();
    }
    if (!FolderRefused(err)) {
      Fail(err);
    }
    if (!exists_) {
      Fail(err, "Folder is not writable");
    }
  }
  way_ = Way::kInPlace;
  fd_ = ::openat(folder, leaf, O_RDWR | O_CLOEXEC);
  if (fd_ < 0) {
    fd_ = ::openat(folder, leaf, O_WRONLY | O_CLOEXEC);
  }
  if (fd_ < 0) {
    Fail(errno);
  }
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  if (!temporary_.empty()) {
    ::unlinkat(target_.folder_fd, temporary_.c_str(), 0);
  }
}

void FileReplacement::Reserve(std::uint64_t bytes) {
  if (bytes == 0) {
    return;
  }
  const int err = ::posix_fallocate(fd_, 0, static_cast<off_t>(bytes));
  if (err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO) {
    Fail(err);
  }
}

void FileReplacement::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void FileReplacement::Commit(std::uint64_t length) {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    Fail(errno);
  }
  const bool regular = S_ISREG(info.st_mode);
  if (regular && ::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    Fail(errno);
  }
  if (exists_ && way_ != Way::kInPlace) {
    if (info.st_uid != uid_ || info.st_gid != gid_) {
      (void)::fchown(fd_, uid_, gid_);  // only the owner's own groups or root may
    }
    if (::fchmod(fd_, mode_) != 0) {
      Fail(errno);
    }
  }
  if (::fsync(fd_) != 0 && (regular || (errno != EINVAL && errno != EROFS))) {
    Fail(errno);
  }
  if (way_ != Way::kInPlace) {
    if (held_ != nullptr) {
      PutInPlace(*held_);
    } else if (own_lock_) {
      PutInPlace(*own_lock_);
    } else {
      const FolderLock lock(target_.folder_fd);
      PutInPlace(lock);
    }
  }
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR && way_ == Way::kInPlace) {
    Fail(errno);
  }
}

void FileReplacement::LinkUnnamed(int folder) {
  const std::string source = ProcPath(fd_);
  if (::linkat(AT_FDCWD, source.c_str(), folder, target_.leaf.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return;  // there was no file yet
  }
  if (errno != EEXIST) {
    Fail(errno);
  }
  // Links never replace: the file takes a name of its own for the instant
  // before the rename puts it in place.
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name = TemporaryName(target_.leaf);
    if (::linkat(AT_FDCWD, source.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) {
        continue;
      }
      Fail(errno);
    }
    if (::renameat(folder, name.c_str(), folder, target_.leaf.c_str()) != 0) {
      const int err = errno;
      ::unlinkat(folder, name.c_str(), 0);
      Fail(err);
    }
    return;
  }
  Fail(EEXIST);
}

void FileReplacement::PutInPlace(const FolderLock& lock) {
  const int folder = target_.folder_fd;
  if (lock.fd() >= 0) {
    ClearLeftovers(folder, target_.leaf);
  }
  if (way_ == Way::kUnnamed) {
    LinkUnnamed(folder);
  } else {
    if (::renameat(folder, temporary_.c_str(), folder, target_.leaf.c_str()) != 0) {
      Fail(errno);
    }
    temporary_.clear();
  }
  // The new name is on the device only once its folder is; the file stays
  // in place even when that flush fails.
  if (lock.fd() >= 0) {
    ::fsync(lock.fd());
  } else if (const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void ReplaceContents(ReplaceTarget target, std::string_view bytes, const FolderLock* held) {
  FileReplacement replacement(std::move(target), held);
  replacement.Reserve(bytes.size());
  replacement.Write(bytes);
  replacement.Commit(bytes.size());
}

}  // namespace tonelark

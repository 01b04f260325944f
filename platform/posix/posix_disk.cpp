#include "platform/posix/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/posix/file_replacement.h"

namespace tonelark {

namespace {

// Which part of a path a failing call was working on: a missing folder on
// the way is "Path not found", a missing last component "File not found".
enum class PathStep { kFolder, kEntry };

// The one place where a system error becomes an error number.
int CodeForErrno(int err, PathStep step) {
  switch (err) {
    case ENOENT:
      return step == PathStep::kFolder ? kPathNotFound : kFileNotFound;
    case EEXIST:
      return kFileAlreadyExists;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case EXDEV:
      return kRenameAcrossDisks;
    case ENOTDIR:
      return kPathNotFound;
    case EISDIR:
      return kPathFileAccessError;
    case ENAMETOOLONG:
    case EINVAL:
      return kBadFileName;
    case EIO:
      return kDiskNotReady;
    default:
      return kPathFileAccessError;
  }
}

[[noreturn]] void Raise(int err, PathStep step, const std::string& detail) {
  throw BasicError(CodeForErrno(err, step), detail);
}

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void Reset() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  int fd_;
};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Without regard to case; names equal in that sense fall back to byte order
// so that the order never depends on the order the folder returns them in.
bool LessNoCase(const std::string& a, const std::string& b) {
  const auto lower_less = [](char x, char y) {
    return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lower_less)) {
    return true;
  }
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lower_less)) {
    return false;
  }
  return a < b;
}

// Characters that cannot be in a file name on the system the learner's
// files come from; they are refused here too, so a file made on one system
// can always be opened on the other.
void CheckName(const std::string& name) {
  if (name.empty()) {
    throw BasicError(kBadFileNameOrNumber, name);
  }
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || std::string_view("*?<>|\"").find(c) != std::string_view::npos) {
      throw BasicError(kBadFileName, name);
    }
  }
}

struct FolderEntry {
  std::string name;
  unsigned char type;  // a DT_ value
};

// The entries of an open folder but "." and "..". Returns 0, or the errno of
// the failure.
int ReadFolder(int folder_fd, std::vector<FolderEntry>& entries) {
  const int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  int err = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      err = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      entries.push_back(FolderEntry{std::string(name), entry->d_type});
    }
  }
  ::closedir(dir);
  return err;
}

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where a name lives: its folder, held open, and its last component.
struct Place {
  UniqueFd folder;
  std::string leaf;
};

bool Exists(int folder_fd, const std::string& leaf, struct stat* info = nullptr) {
  struct stat unused {};
  return ::fstatat(folder_fd, leaf.c_str(), info != nullptr ? info : &unused, AT_SYMLINK_NOFOLLOW) == 0;
}

// Every entry of the folder that matches `leaf` in any case. A folder that
// may be searched but not listed can only tell about the exact name.
std::vector<std::string> NamesMatching(int folder_fd, const std::string& leaf) {
  std::vector<std::string> names;
  std::vector<FolderEntry> entries;
  if (ReadFolder(folder_fd, entries) != 0) {
    if (Exists(folder_fd, leaf)) {
      names.push_back(leaf);
    }
    return names;
  }
  for (FolderEntry& entry : entries) {
    if (SameNoCase(entry.name, leaf)) {
      names.push_back(std::move(entry.name));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The entry a name stands for: itself when it exists as spelled, else the
// first entry that matches it in any case, else the name as given (to be
// created, or to fail as missing).
std::string MatchedLeaf(int folder_fd, const std::string& leaf) {
  if (Exists(folder_fd, leaf)) {
    return leaf;
  }
  std::vector<std::string> names = NamesMatching(folder_fd, leaf);
  return names.empty() ? leaf : names.front();
}

// The folder of a path, each folder on the way matched without regard to
// case as the last component is.
UniqueFd OpenFolder(int base_fd, const std::string& folder_path, const std::string& name) {
  std::size_t at = 0;
  UniqueFd folder;
  if (folder_path.front() == '/') {
    folder = UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    at = 1;
  } else {
    folder = UniqueFd(::openat(base_fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  while (folder.valid() && at < folder_path.size()) {
    std::size_t end = folder_path.find('/', at);
    if (end == std::string::npos) {
      end = folder_path.size();
    }
    const std::string part = folder_path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") {
      continue;
    }
    const std::string matched = part == ".." ? part : MatchedLeaf(folder.get(), part);
    folder = UniqueFd(::openat(folder.get(), matched.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (!folder.valid()) {
    Raise(errno, PathStep::kFolder, name);
  }
  return folder;
}

Place OpenPlace(int base_fd, const std::string& name) {
  CheckName(name);
  const std::size_t slash = name.rfind('/');
  std::string folder_path = ".";
  std::string leaf = name;
  if (slash != std::string::npos) {
    folder_path = slash == 0 ? "/" : name.substr(0, slash);
    leaf = name.substr(slash + 1);
  }
  if (leaf.empty()) {
    leaf = ".";  // "sub/" names the folder itself
  }
  return Place{OpenFolder(base_fd, folder_path, name), std::move(leaf)};
}

Place Resolve(int base_fd, const std::string& name) {
  Place place = OpenPlace(base_fd, name);
  place.leaf = MatchedLeaf(place.folder.get(), place.leaf);
  return place;
}

// The file system does not offer a rename that refuses to replace.
bool NoReplaceRefused(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

// The file system does not offer a hard link here (a folder, or a file
// system without links).
bool LinkRefused(int err) { return err == EPERM || err == ENOSYS || err == EOPNOTSUPP || err == EMLINK; }

int PlainRename(const Place& from, const Place& to) {
  return ::renameat(from.folder.get(), from.leaf.c_str(), to.folder.get(), to.leaf.c_str()) == 0 ? 0 : errno;
}

// Moves `from` to `to` only if `to` does not exist, in one step where the
// file system allows. `same_file` says that the only entry `to` matches in
// any case is `from` itself (a change of case), which a case-folding file
// system reports as existing. Returns 0 or an errno.
int MoveWithoutReplacing(const Place& from, const Place& to, bool same_file) {
  if (::renameat2(from.folder.get(), from.leaf.c_str(), to.folder.get(), to.leaf.c_str(), RENAME_NOREPLACE) ==
      0) {
    return 0;
  }
  int err = errno;
  if (err == EEXIST && same_file) {
    return PlainRename(from, to);
  }
  if (!NoReplaceRefused(err)) {
    return err;
  }
  // A link fails when the target exists, so it checks and claims the new
  // name in one step; only then does the old name go.
  if (::linkat(from.folder.get(), from.leaf.c_str(), to.folder.get(), to.leaf.c_str(), 0) == 0) {
    if (::unlinkat(from.folder.get(), from.leaf.c_str(), 0) == 0) {
      return 0;
    }
    err = errno;
    ::unlinkat(to.folder.get(), to.leaf.c_str(), 0);
    return err;
  }
  err = errno;
  if (err == EEXIST && same_file) {
    return PlainRename(from, to);
  }
  if (!LinkRefused(err)) {
    return err;
  }
  // Neither way is offered: the names were checked just before, which is
  // the best left to do.
  return !same_file && Exists(to.folder.get(), to.leaf) ? EEXIST : PlainRename(from, to);
}

// A file open for reading, read through a buffer.
class PosixInFile : public InFile {
 public:
  PosixInFile(UniqueFd fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {}

  int Peek() override { return Fill() ? static_cast<unsigned char>(buffer_[next_]) : -1; }

  int Get() override {
    if (!Fill()) {
      return -1;
    }
    return static_cast<unsigned char>(buffer_[next_++]);
  }

 private:
  // True when a byte waits in the buffer; reads more when it is empty.
  bool Fill() {
    if (next_ < end_) {
      return true;
    }
    ssize_t got;
    do {
      got = ::read(fd_.get(), buffer_, sizeof buffer_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      Raise(errno, PathStep::kEntry, name_);
    }
    next_ = 0;
    end_ = static_cast<std::size_t>(got);
    return end_ > 0;
  }

  UniqueFd fd_;
  std::string name_;
  char buffer_[16384];
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

// A file open for writing, without a buffer of its own.
class PosixOutFile : public OutFile {
 public:
  PosixOutFile(UniqueFd fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {}

  void Write(std::string_view bytes) override {
    if (!fd_.valid()) {
      throw BasicError(kBadFileNameOrNumber, name_);
    }
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd_.get(), bytes.data(), bytes.size());
      if (put < 0) {
        if (errno == EINTR) {
          continue;
        }
        Raise(errno, PathStep::kEntry, name_);
      }
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  }

  void Close() override {
    if (!fd_.valid()) {
      return;
    }
    // The descriptor is gone even when close fails, so it is never retried.
    if (::close(fd_.release()) != 0 && errno != EINTR) {
      Raise(errno, PathStep::kEntry, name_);
    }
  }

 private:
  UniqueFd fd_;
  std::string name_;
};

}  // namespace

PosixDisk::PosixDisk(const std::string& base_folder)
    : base_fd_(::open(base_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  if (base_fd_ < 0) {
    Raise(errno, PathStep::kFolder, base_folder);
  }
  if (char* absolute = ::realpath(base_folder.c_str(), nullptr)) {
    base_path_ = absolute;
    std::free(absolute);
  } else {
    base_path_ = base_folder;
  }
}

PosixDisk::~PosixDisk() { ::close(base_fd_); }

std::unique_ptr<InFile> PosixDisk::OpenRead(const std::string& name) {
  const Place place = Resolve(base_fd_, name);
  UniqueFd fd(::openat(place.folder.get(), place.leaf.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    Raise(errno, PathStep::kEntry, name);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    Raise(errno, PathStep::kEntry, name);
  }
  if (S_ISDIR(info.st_mode)) {
    Raise(EISDIR, PathStep::kEntry, name);
  }
  return std::make_unique<PosixInFile>(std::move(fd), name);
}

std::unique_ptr<OutFile> PosixDisk::Create(const std::string& name) {
  const Place place = Resolve(base_fd_, name);
  // The lock is taken before the file is emptied, on the file the name
  // still stands for once it is held: a file another writer renamed away
  // meanwhile is left to it.
  for (int tries = 0;; ++tries) {
    UniqueFd fd(::openat(place.folder.get(), place.leaf.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) {
      Raise(errno, PathStep::kEntry, name);
    }
    int locked;
    do {
      locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno == EWOULDBLOCK) {
      throw BasicError(kPermissionDenied, name);
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd.get(), &held) != 0) {
      Raise(errno, PathStep::kEntry, name);
    }
    if (S_ISDIR(held.st_mode)) {
      Raise(EISDIR, PathStep::kEntry, name);
    }
    const bool same =
        ::fstatat(place.folder.get(), place.leaf.c_str(), &named, 0) == 0 && SameInode(held, named);
    if (!same && tries < 10) {
      continue;
    }
    if (S_ISREG(held.st_mode) && ::ftruncate(fd.get(), 0) != 0) {
      Raise(errno, PathStep::kEntry, name);
    }
    return std::make_unique<PosixOutFile>(std::move(fd), name);
  }
}

void PosixDisk::Rename(const std::string& from, const std::string& to) {
  const Place source = Resolve(base_fd_, from);
  const Place target = OpenPlace(base_fd_, to);
  struct stat source_info {};
  if (!Exists(source.folder.get(), source.leaf, &source_info)) {
    Raise(errno, PathStep::kEntry, from);
  }
  struct stat source_folder {};
  struct stat target_folder {};
  if (::fstat(source.folder.get(), &source_folder) != 0 ||
      ::fstat(target.folder.get(), &target_folder) != 0) {
    Raise(errno, PathStep::kFolder, to);
  }
  const bool same_folder = SameInode(source_folder, target_folder);
  if (same_folder && source.leaf == target.leaf) {
    return;  // already so named
  }
  bool same_file = false;
  for (const std::string& taken : NamesMatching(target.folder.get(), target.leaf)) {
    struct stat info {};
    if (same_folder && SameNoCase(taken, source.leaf) && Exists(target.folder.get(), taken, &info) &&
        SameInode(info, source_info)) {
      same_file = true;
      continue;
    }
    throw BasicError(kFileAlreadyExists, to);
  }
  // The contents reach the device before the name moves, and the name
  // after, so a power cut never brings a newly named file back empty.
  if (UniqueFd fd(::openat(source.folder.get(), source.leaf.c_str(), O_RDONLY | O_CLOEXEC)); fd.valid()) {
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
      Raise(errno, PathStep::kEntry, from);
    }
  }
  if (const int err = MoveWithoutReplacing(source, target, same_file); err != 0) {
    Raise(err, PathStep::kEntry, err == ENOENT ? from : to);
  }
  if (UniqueFd folder(::openat(target.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      folder.valid()) {
    ::fsync(folder.get());
  }
}

void PosixDisk::Save(const std::string& name, std::string_view bytes) {
  const Place place = Resolve(base_fd_, name);
  try {
    ReplaceContents(FollowLinks(place.folder.get(), place.leaf), bytes);
  } catch (const ReplaceFailure& e) {
    Raise(e.err(), PathStep::kEntry, name);
  }
}

void PosixDisk::Update(const std::string& name, const Merge& merge) {
  const Place place = Resolve(base_fd_, name);
  try {
    ReplaceTarget target = FollowLinks(place.folder.get(), place.leaf);
    const FolderLock lock(target.folder_fd);
    std::optional<std::string> current;
    UniqueFd fd(::openat(target.folder_fd, target.leaf.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.valid()) {
      PosixInFile in(std::move(fd), name);
      current.emplace();
      for (int byte = in.Get(); byte >= 0; byte = in.Get()) {
        *current += static_cast<char>(byte);
      }
    } else if (errno != ENOENT) {
      Raise(errno, PathStep::kEntry, name);
    }
    ReplaceContents(std::move(target), merge(current), &lock);
  } catch (const ReplaceFailure& e) {
    Raise(e.err(), PathStep::kEntry, name);
  }
}

std::vector<DirEntry> PosixDisk::List() {
  std::vector<FolderEntry> entries;
  if (const int err = ReadFolder(base_fd_, entries); err != 0) {
    Raise(err, PathStep::kFolder, "");
  }
  std::vector<DirEntry> listing;
  for (FolderEntry& entry : entries) {
    if (entry.name.front() == '.') {
      continue;
    }
    bool is_directory = entry.type == DT_DIR;
    if (entry.type == DT_UNKNOWN || entry.type == DT_LNK) {
      struct stat info {};
      is_directory = ::fstatat(base_fd_, entry.name.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode);
    }
    listing.push_back(DirEntry{std::move(entry.name), is_directory});
  }
  std::sort(listing.begin(), listing.end(),
            [](const DirEntry& a, const DirEntry& b) { return LessNoCase(a.name, b.name); });
  return listing;
}

std::string PosixDisk::CurrentPath() { return base_path_; }

std::uint64_t PosixDisk::FreeBytes() {
  struct statvfs info {};
  if (::fstatvfs(base_fd_, &info) != 0) {
    Raise(errno, PathStep::kFolder, "");
  }
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

}  // namespace tonelark

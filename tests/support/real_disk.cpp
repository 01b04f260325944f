/*
 * Gives tests a disk that really fills up and a user without root's rights, through a tmpfs mount
 * and a forked child. A failed mount or switch of user comes back as a value, so the test can
 * skip. GiveToOrdinaryUser acts only as root, so it belongs before the step, not inside it.
 */
#include "tests/support/real_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tonelark {

SmallFileSystem::SmallFileSystem(std::uint64_t bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (::mount("tonelark-test", folder_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
    problem_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

// The body runs before `folder_` is destroyed, so the mount is off the folder first. MNT_DETACH
// works even while a file there is open.
SmallFileSystem::~SmallFileSystem() {
  if (mounted_) {
    ::umount2(folder_.path().c_str(), MNT_DETACH);
  }
}

void SmallFileSystem::FillLeaving(std::uint64_t left) {
  ::unlink((path() + "/.filler").c_str());
  struct statvfs info {};
  ::statvfs(path().c_str(), &info);
  const std::uint64_t free = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  const int fd = ::open((path() + "/.filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0 || free <= left) {
    if (fd >= 0) {
      ::close(fd);
    }
    return;
  }
  const std::vector<char> block(4096, 'f');
  for (std::uint64_t todo = free - left; todo > 0;) {
    const std::size_t n = todo < block.size() ? static_cast<std::size_t>(todo) : block.size();
    if (::write(fd, block.data(), n) <= 0) {
      break;
    }
    todo -= n;
  }
  ::close(fd);
}

// The value 255 marks a failed switch, so a step's own result comes through only as 0 to 254.
// Variables the step changes stay changed in the child alone.
std::optional<int> RunAsOrdinaryUser(const std::function<int()>& step) {
  const pid_t pid = ::fork();
  if (pid < 0) {
    return std::nullopt;
  }
  if (pid == 0) {
    // The user id goes last: once root is given up, the groups can no longer be changed.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(kOrdinaryGid, kOrdinaryGid, kOrdinaryGid) != 0 ||
         ::setresuid(kOrdinaryUid, kOrdinaryUid, kOrdinaryUid) != 0)) {
      ::_exit(255);
    }
    ::_exit(step() & 0xff);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) {
    return std::nullopt;
  }
  return WEXITSTATUS(status);
}

void GiveToOrdinaryUser(const std::string& path) {
  if (::geteuid() != 0) {
    return;
  }
  (void)::lchown(path.c_str(), kOrdinaryUid, kOrdinaryGid);
  if (DIR* dir = ::opendir(path.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      // Following these two would recurse without end or climb out of `path`.
      if (name != "." && name != "..") {
        GiveToOrdinaryUser(path + "/" + name);
      }
    }
    ::closedir(dir);
  }
}

}  // namespace tonelark

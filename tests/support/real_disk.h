// Real-disk conditions for the tests of saving: a small file system that
// fills up, and a step run as an ordinary user (root passes every
// permission check). Where the test cannot have one, it says so and skips.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "harness/temp_folder.h"

namespace tonelark {

// A tmpfs of `bytes` mounted on a folder of its own for the fixture's life
// (root only).
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::uint64_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  // Why it could not be mounted; empty when it is.
  const std::string& problem() const { return problem_; }
  const std::string& path() const { return folder_.path(); }
  // Fills the file system up to `left` free bytes with a file of its own
  // (made anew at each call).
  void FillLeaving(std::uint64_t left);

 private:
  TempFolder folder_{"tonelark-small-fs"};
  std::string problem_;
  bool mounted_ = false;
};

// The user `step` runs as when the test runs as root: nobody.
inline constexpr uid_t kOrdinaryUid = 65534;
inline constexpr gid_t kOrdinaryGid = 65534;

// Runs `step` in a child process as an ordinary user (as the test's own
// user when that is one already) and returns its result (0-255), or
// nothing when the child could not become that user or was killed.
std::optional<int> RunAsOrdinaryUser(const std::function<int()>& step);

// Hands `path` (and what is in it) to the ordinary user, so that it may
// work there as the files' owner.
void GiveToOrdinaryUser(const std::string& path);

}  // namespace tonelark

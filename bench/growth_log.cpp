// The wall-clock side of a recording: every time FILE grows, one line
// "SECONDS BYTES" (CLOCK_REALTIME, the clock of bash's EPOCHREALTIME, and
// the file's new size). A recorder writes what its source delivered as soon
// as it comes, so these lines tie sample counts to wall time.
//
//   growth_log FILE > LOG       runs until SIGTERM or SIGINT
//
// Waits on inotify rather than polling, so each line is stamped within a
// wake-up of the write.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <vector>

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void RequestStop(int) { stop_requested = 1; }

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

long long FileSize(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

struct Growth {
  double seconds;
  long long bytes;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: growth_log FILE\n");
    return 64;
  }
  const char* path = argv[1];
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, path, IN_MODIFY) < 0) {
    std::perror("growth_log: inotify");
    return 1;
  }
  // Kept in memory and written at the end, so the log costs no writes of its
  // own while the recording runs.
  std::vector<Growth> growths;
  growths.reserve(1 << 20);
  long long last = FileSize(path);
  growths.push_back({WallSeconds(), last});
  alignas(inotify_event) char events[4096];
  while (stop_requested == 0) {
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) {
      continue;
    }
    if (read(watch, events, sizeof events) <= 0) {
      continue;
    }
    const double now = WallSeconds();
    const long long size = FileSize(path);
    if (size != last) {
      growths.push_back({now, size});
      last = size;
    }
  }
  for (const Growth& growth : growths) {
    std::printf("%.6f %lld\n", growth.seconds, growth.bytes);
  }
  return 0;
}

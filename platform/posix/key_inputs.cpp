/*
 * Turns two kinds of hand key into timed press and release edges: the CTS and DSR lines of a
 * serial port, and the kernel's input event records. In both cases an open function makes the
 * device object or gives a reason, and a watch function takes that object over and returns a
 * source with a descriptor to wait on and a Take() to empty it. The serial side blocks in a
 * detached thread that passes edges through a shared, locked Handover and a pipe; the input side
 * has no thread and reads its device inside Take(). A lost device surfaces as KeySourceLost from a
 * Take() that has no edges left to give.
 */
#include "platform/posix/key_inputs.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace tonelark {

namespace {

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Several errno values share one wording, so that ENOENT at open and ENODEV from a driver read the
// same to the user. The hint is used for refused permission only.
std::string Reason(const std::string& path, int error, const char* not_permitted_hint) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return path + ": no such device";
    case EACCES:
    case EPERM:
      return path + ": not permitted (" + not_permitted_hint + ")";
    case EBUSY:
    case EWOULDBLOCK:
      return path + ": busy, in use by another program";
    default:
      return path + ": " + std::strerror(error);
  }
}

constexpr char kSerialHint[] = "join the dialout group, then log in again";
constexpr char kInputHint[] = "reading input devices needs the input group or a udev rule";

class SerialPort final : public StatusLineReader {
 public:
  explicit SerialPort(int fd) : fd_(fd) {}
  ~SerialPort() override { close(fd_); }
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  StatusLines Current() override {
    int bits = 0;
    ioctl(fd_, TIOCMGET, &bits);
    return {(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0};
  }

  std::optional<StatusLines> WaitForChange(std::string* why) override {
    for (;;) {
      // The wait tells only that a line moved, not its level, so the levels are read afterwards. A
      // line that has already gone back by then gives the same pair as before, for which the
      // watching thread makes no edge.
      if (ioctl(fd_, TIOCMIWAIT, TIOCM_CTS | TIOCM_DSR) == 0) {
        int bits = 0;
        if (ioctl(fd_, TIOCMGET, &bits) == 0) {
          return StatusLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0};
        }
      }
      if (errno == EINTR) {
        continue;
      }
      *why =
          errno == EIO || errno == ENODEV || errno == ENXIO ? std::string("unplugged") : std::strerror(errno);
      return std::nullopt;
    }
  }

 private:
  int fd_;
};

// The edges and the loss the watching thread found, handed to the program
// thread; a byte down the pipe for each hand-over wakes its wait.
struct Handover {
  // Guards edges and lost. The pipe ends are set before the thread starts and stay unchanged, so
  // both threads use them without it.
  std::mutex lock;
  std::deque<KeyEdge> edges;
  std::string lost;
  int wake_read = -1;
  int wake_write = -1;
  // Runs when the last holder, source or thread, lets go. Until then both pipe ends stay open, so
  // a thread that outlives its source still writes to a valid pipe.
  ~Handover() {
    close(wake_read);
    close(wake_write);
  }
};

void Wake(Handover& handover) {
  const char byte = 1;
  // Only an interrupted write is repeated. The pipe does not block, so when it is full the byte is
  // dropped, which does no harm: the bytes waiting there already make the read end readable.
  while (write(handover.wake_write, &byte, 1) < 0 && errno == EINTR) {
  }
}

class StatusLineSource final : public KeyEdgeSource {
 public:
  StatusLineSource(std::unique_ptr<StatusLineReader> reader, std::string name, const Clock& clock)
      : handover_(std::make_shared<Handover>()), clock_(clock) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      handover_->wake_read = fds[0];
      handover_->wake_write = fds[1];
    }
    // The kernel's wait cannot be cut short from here; the thread owns what
    // it uses and ends with the process, or when the device goes.
    // The thread stamps each change with the system's monotonic time; the
    // program thread turns that into the Clock's.
    std::thread([handover = handover_, reader = std::move(reader), name = std::move(name)] {
      // The starting levels are the baseline, so a key already held down at this point gives no
      // press edge, only its later release.
      StatusLines last = reader->Current();
      for (;;) {
        std::string why;
        const std::optional<StatusLines> now = reader->WaitForChange(&why);
        // Taken before the lock, so that waiting for the program thread does not make the edge
        // late.
        const double at = MonotonicSeconds();
        std::lock_guard<std::mutex> hold(handover->lock);
        if (!now) {
          handover->lost = name;
          handover->lost += ": ";
          handover->lost += why;
          Wake(*handover);
          return;
        }
        // One wait may cover both lines; their edges then carry the same time, cts before dsr.
        if (now->cts != last.cts) {
          handover->edges.push_back({"cts", now->cts, at});
        }
        if (now->dsr != last.dsr) {
          handover->edges.push_back({"dsr", now->dsr, at});
        }
        last = *now;
        Wake(*handover);
      }
    }).detach();
  }

  int fd() const override { return handover_->wake_read; }

  std::vector<KeyEdge> Take() override {
    char drain[64];
    // Emptied before the edges are taken. A change that arrives in between leaves its byte in the
    // pipe and costs at most one needless wake; in the other order its byte could be swallowed
    // while its edge stayed queued.
    while (read(handover_->wake_read, drain, sizeof drain) > 0) {
    }
    std::lock_guard<std::mutex> hold(handover_->lock);
    std::vector<KeyEdge> edges(handover_->edges.begin(), handover_->edges.end());
    handover_->edges.clear();
    // The offset between the two time scales, measured afresh on each call. With the Clock at 12.0
    // and monotonic time at 500.0 it is -488.0, so an edge stamped 499.9 becomes 11.9.
    const double clock_minus_monotonic = clock_.Now() - MonotonicSeconds();
    for (KeyEdge& edge : edges) {
      edge.at_s += clock_minus_monotonic;
    }
    // The loss is raised only once no edges remain, so the last key changes are not thrown away
    // with it. It stays set, and later calls raise it again.
    if (edges.empty() && !handover_->lost.empty()) {
      throw KeySourceLost(handover_->lost);
    }
    return edges;
  }

 private:
  std::shared_ptr<Handover> handover_;
  const Clock& clock_;
};

class InputEventSource final : public KeyEdgeSource {
 public:
  InputEventSource(int fd, std::string path, const Clock& clock)
      : fd_(fd), path_(std::move(path)), clock_(clock) {}
  ~InputEventSource() override { close(fd_); }
  InputEventSource(const InputEventSource&) = delete;
  InputEventSource& operator=(const InputEventSource&) = delete;

  int fd() const override { return fd_; }

  std::vector<KeyEdge> Take() override {
    std::vector<KeyEdge> edges;
    for (;;) {
      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the kernel's record, byte by byte
      char* into = reinterpret_cast<char*>(&partial_) + partial_bytes_;
      // Asks only for what the current record still lacks: with 10 bytes of a 24-byte record held,
      // the next read is for 14. The partial record is a member, so it survives a return to the
      // caller between its halves.
      const ssize_t got = read(fd_, into, sizeof partial_ - partial_bytes_);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0 && errno == EAGAIN) {
        return edges;
      }
      if (got <= 0) {
        // Edges already read go out first; the next call meets the end or the error again and
        // raises it then.
        if (!edges.empty()) {
          return edges;
        }
        throw KeySourceLost(path_ + ": " +
                            (got == 0 || errno == ENODEV ? "unplugged" : std::strerror(errno)));
      }
      partial_bytes_ += static_cast<std::size_t>(got);
      if (partial_bytes_ < sizeof partial_) {
        continue;
      }
      partial_bytes_ = 0;
      // 1 press, 0 release; 2 (the keyboard's repeat) changes nothing.
      if (partial_.type == EV_KEY && (partial_.value == 0 || partial_.value == 1)) {
        // The time is the Clock's at the moment of reading, not the one in the kernel's record.
        edges.push_back({InputKeyName(partial_.code), partial_.value == 1, clock_.Now()});
      }
    }
  }

 private:
  int fd_;
  std::string path_;
  const Clock& clock_;
  input_event partial_{};
  std::size_t partial_bytes_ = 0;
};

}  // namespace

std::unique_ptr<StatusLineReader> OpenSerialPort(const std::string& path, std::string* why) {
  // O_NOCTTY keeps the port from becoming the program's controlling terminal, and O_NONBLOCK keeps
  // the open from waiting for a carrier signal that a key never gives.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = Reason(path, errno, kSerialHint);
    return nullptr;
  }
  int bits = 0;
  // Reading the modem lines doubles as the test for a serial port: other files open well enough
  // but refuse this request.
  if (ioctl(fd, TIOCMGET, &bits) != 0) {
    *why = path + ": not a serial port";
    close(fd);
    return nullptr;
  }
  // The flock holds off programs that also take one, while TIOCEXCL makes later ordinary opens
  // fail. Failure of either is reported as busy.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    *why = Reason(path, EBUSY, kSerialHint);
    close(fd);
    return nullptr;
  }
  const int supply = TIOCM_DTR | TIOCM_RTS;
  // TIOCMBIS raises just the bits given and leaves the other lines alone.
  ioctl(fd, TIOCMBIS, &supply);
  return std::make_unique<SerialPort>(fd);
}

std::unique_ptr<KeyEdgeSource> WatchStatusLines(std::unique_ptr<StatusLineReader> reader, std::string name,
                                                const Clock& clock) {
  return std::make_unique<StatusLineSource>(std::move(reader), std::move(name), clock);
}

InputDevice::~InputDevice() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

std::unique_ptr<InputDevice> OpenInputDevice(const std::string& path, std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = Reason(path, errno, kInputHint);
    return nullptr;
  }
  return std::make_unique<InputDevice>(fd, path);
}

std::unique_ptr<KeyEdgeSource> WatchInputEvents(std::unique_ptr<InputDevice> device, const Clock& clock) {
  // The descriptor moves to the source. The -1 left behind stops the device's destructor, which
  // runs as this function returns, from closing it.
  const int fd = std::exchange(device->fd_, -1);
  return std::make_unique<InputEventSource>(fd, device->path_, clock);
}

std::string InputKeyName(int code) {
  struct Named {
    int code;
    const char* name;
  };
  static constexpr Named kNamed[] = {
      {KEY_SPACE, "space"},
      {KEY_ENTER, "enter"},
      {KEY_TAB, "tab"},
      {KEY_ESC, "esc"},
      {KEY_BACKSPACE, "backspace"},
      {KEY_LEFTCTRL, "left-ctrl"},
      {KEY_RIGHTCTRL, "right-ctrl"},
      {KEY_LEFTSHIFT, "left-shift"},
      {KEY_RIGHTSHIFT, "right-shift"},
      {KEY_LEFTALT, "left-alt"},
      {KEY_RIGHTALT, "right-alt"},
      {KEY_DOT, "."},
      {KEY_COMMA, ","},
      {KEY_SLASH, "/"},
      {KEY_MINUS, "-"},
  };
  for (const Named& named : kNamed) {
    if (named.code == code) {
      return named.name;
    }
  }
  // The letter and digit rows as the kernel numbers them.
  static constexpr struct {
    int first;
    const char* keys;
  } kRows[] = {{KEY_1, "1234567890"}, {KEY_Q, "qwertyuiop"}, {KEY_A, "asdfghjkl"}, {KEY_Z, "zxcvbnm"}};
  for (const auto& row : kRows) {
    // The offset into the row is also the index of its character: KEY_Q is 16, so code 18 gives 2
    // and "e". A code before the row gives a negative offset and one past its end fails the length
    // check, so both go on to the next row.
    const int at = code - row.first;
    if (at >= 0 && at < static_cast<int>(std::strlen(row.keys))) {
      return std::string(1, row.keys[at]);
    }
  }
  return "key-" + std::to_string(code);
}

}  // namespace tonelark

// Hand keys that reach the PC other than through the terminal:
// - a key on a serial port's status lines: CTS for a straight key or the
//   dit paddle, DSR for the dah paddle (edges "cts" and "dsr"); DTR and RTS
//   are raised so a key can draw its supply from them. The lines are read
//   with the kernel's wait for a status change, in a thread of their own.
// - a keyboard or USB key adapter read from the kernel's input events
//   (edges named as the terminal names its keys).
// Both are KeyEdgeSources for the Terminal, stamped with the Clock's time
// when the change is seen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/key_edge_source.h"
#include "platform/pc.h"

namespace tonelark {

struct StatusLines {
  bool cts = false;
  bool dsr = false;
  bool operator==(const StatusLines&) const = default;
};

// Where the status lines come from: the serial port, or a test's script.
class StatusLineReader {
 public:
  virtual ~StatusLineReader() = default;
  virtual StatusLines Current() = 0;
  // Blocks until a line may have changed; the lines then, or nothing when
  // the device has gone (`*why` says how).
  virtual std::optional<StatusLines> WaitForChange(std::string* why) = 0;
};

// The reader of a real serial port: opened, locked for this program alone,
// DTR and RTS raised. nullptr with the one-line reason in `*why` for a
// device that is missing, busy, not permitted or no serial port.
std::unique_ptr<StatusLineReader> OpenSerialPort(const std::string& path, std::string* why);

// Watches `reader` in a thread of its own from now on. `name` names the
// device in the message of its loss. `clock` must outlive the source.
std::unique_ptr<KeyEdgeSource> WatchStatusLines(std::unique_ptr<StatusLineReader> reader, std::string name,
                                                const Clock& clock);

// A kernel input device at `path` (a /dev/input/event* device, or anything
// that gives the same records, such as a FIFO), opened for reading. Nothing,
// with the one-line reason in `*why`, for one that is missing or not
// permitted.
class InputDevice {
 public:
  explicit InputDevice(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~InputDevice();
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

 private:
  friend std::unique_ptr<KeyEdgeSource> WatchInputEvents(std::unique_ptr<InputDevice>, const Clock&);
  int fd_;
  std::string path_;
};
std::unique_ptr<InputDevice> OpenInputDevice(const std::string& path, std::string* why);

// The device's key presses and releases. `clock` must outlive the source.
std::unique_ptr<KeyEdgeSource> WatchInputEvents(std::unique_ptr<InputDevice> device, const Clock& clock);

// The name of a kernel key code, as KeyEdge names keys ("key-N" for one
// without a name here).
std::string InputKeyName(int code);

}  // namespace tonelark

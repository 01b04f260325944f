// The real PC's screen, keyboard and clock on the Linux terminal the program
// runs in: the Screen is shown centred in the terminal (or a notice while the
// terminal is smaller than 80 x 25), typed keys become PC keys, and every
// wait keeps the picture and the keyboard going. The terminal is given back
// as it was found on every way out.
#pragma once

#include <memory>
#include <string>

#include "platform/pc.h"
#include "platform/screen.h"

namespace tonelark {

class Terminal {
 public:
  // Takes over the terminal of stdin/stdout, or /dev/tty when those are not
  // both one. Returns nullptr with the reason in *why_not (when given) if
  // there is no usable terminal or one is already open. `screen` must
  // outlive the Terminal. Installs handlers for SIGTERM, SIGHUP, SIGINT
  // (stop requests: the next SleepUntil throws ProgramStop) and for crashes
  // (the terminal is restored before the process dies).
  static std::unique_ptr<Terminal> Open(Screen& screen, std::string* why_not);

  // Restore().
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Owned by the Terminal, valid as long as it is. Keys and Clock are for
  // the thread that opened the Terminal; Clock::Now() may be called from any.
  // Clock::SleepUntil presents the Screen, gathers keys in slices of at most
  // 2 ms and throws ProgramStop once for each stop request, and
  // ProgramStop(SIGHUP) once when the terminal is gone (its input ended, or
  // its output fails with EIO), whether or not SIGHUP itself is ignored.
  // Keys::AwaitKey presents the Screen and, when the buffer is empty and no
  // key can come, throws that same stop, else InputEnded (the terminal
  // restored, or the stop already thrown).
  Keys& keys();
  Clock& clock();

  // Shows the Screen now if it changed since last shown. Does not block on input.
  void Present();

  // Gives the terminal back (modes, cursor, colours, the shell's screen) and
  // puts the previous signal handlers back, so a final message can be
  // printed. After it, Present() does nothing, keys already typed can still
  // be read and the clock sleeps without touching the terminal. Idempotent.
  void Restore();

 private:
  class Session;
  explicit Terminal(std::unique_ptr<Session> session);
  std::unique_ptr<Session> session_;
};

}  // namespace tonelark

// The process's signals while the terminal is ours. A stop request (SIGTERM,
// SIGHUP, SIGINT, or Ctrl-C typed) becomes a flag that the next wait turns
// into ProgramStop, so the program unwinds in good order; a second stop
// signal before the first was honoured ends the process at once. A crash
// (SIGSEGV, SIGBUS, SIGFPE, SIGABRT, std::terminate) first puts the
// terminal's modes back and leaves the full-screen mode with
// async-signal-safe calls only, then dies as it would have; an exit() that
// skips the orderly restore gets the same. Resizes are noted so the input
// pump knows to ask the terminal library for KEY_RESIZE.
#pragma once

#include <termios.h>

#include <string>

namespace tonelark {

class SignalGuard {
 public:
  // Installs the handlers; `shell_modes` are restored on `tty_fd` in an
  // emergency. Only one SignalGuard may exist at a time.
  SignalGuard(int tty_fd, const termios& shell_modes);
  // Puts back every handler that was there before, the terminal library's
  // SIGWINCH and SIGTSTP included.
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // The bytes written to the terminal in an emergency (leave the alternate
  // screen, show the cursor, reset colours). Longer text is cut.
  void SetLeaveSequence(const std::string& bytes);

  // To be called once the terminal library has installed its SIGWINCH
  // handler: ours notes the resize and passes it on. False when the library
  // has none, so resizes must be fetched from the kernel by the caller.
  bool WatchResizes();

  // After an orderly restore: a crash no longer touches the terminal.
  void Disarm();

  // A stop from outside a signal handler (Ctrl-C read as a key). Kept only
  // when no stop is pending.
  static void RequestStop(int signal_number);

  // The pending stop's signal number, now cleared; 0 when none.
  static int TakeStop();

  // Whether a SIGWINCH came since the last call.
  static bool TakeResize();
  // The same, leaving the flag as it is.
  static bool ResizePending();
};

}  // namespace tonelark

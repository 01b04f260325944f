/*
 * Keeps the shell's terminal modes and a leave sequence in file-level variables, because a signal
 * handler is given no object to work on, and uses them if the process ends early. The constructor
 * fills this state and then installs the handlers; SetLeaveSequence and WatchResizes follow once
 * the terminal library has started, and the destructor puts the old handlers back. A first stop
 * signal or a resize sets a flag, which the Take functions read and clear. Crashes,
 * std::terminate, exit and a second stop go through EmergencyRestore, which acts only while
 * g_armed is set.
 */
#include "platform/terminal/signal_guard.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace tonelark {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
constexpr int kStopCount = sizeof(kStopSignals) / sizeof(kStopSignals[0]);
constexpr int kCrashCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<std::size_t>::is_always_lock_free,
              "signal handlers need lock-free atomics");

// Everything a handler touches is here, written before the handlers go in.
std::atomic<int> g_stop{0};
std::atomic<bool> g_resized{false};
std::atomic<bool> g_armed{false};
int g_tty_fd = -1;
termios g_shell_modes{};
char g_leave[256];
std::atomic<std::size_t> g_leave_length{0};

struct sigaction g_old_stop[kStopCount];
bool g_stop_installed[kStopCount];
struct sigaction g_old_crash[kCrashCount];
// The handler that OnResize passes the signal on to, read in WatchResizes; g_old_winch is the
// earlier one, which the destructor puts back.
struct sigaction g_library_winch;
bool g_watching_resizes = false;
// As they were before the terminal library put in its own.
struct sigaction g_old_winch;
struct sigaction g_old_tstp;
std::terminate_handler g_old_terminate = nullptr;

// A crash from a stack overflow needs a stack of its own to restore on.
alignas(16) char g_crash_stack[64 * 1024];
// Set only when the alternate stack is ours, so the destructor leaves one installed by other code
// alone.
bool g_own_crash_stack = false;

// Carries on after a short write or EINTR and gives up on any other error.
void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Async-signal-safe; does its work once.
void EmergencyRestore() {
  // The exchange lets one caller through: when OnTerminate ends in abort(), SIGABRT reaches
  // OnCrash, which finds the flag down and skips the restore.
  if (!g_armed.exchange(false)) {
    return;
  }
  tcsetattr(g_tty_fd, TCSANOW, &g_shell_modes);
  WriteAll(g_tty_fd, g_leave, g_leave_length.load());
}

// Dies by `signal_number` as if no handler of ours had been there: the
// signal is blocked while its handler runs, so it arrives on return.
void ReRaise(int signal_number, const struct sigaction* previous) {
  struct sigaction action {};
  // An ignored signal would not end the process when raised, so SIG_IGN is replaced by SIG_DFL.
  if (previous != nullptr && previous->sa_handler != SIG_IGN) {
    action = *previous;
  } else {
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
  }
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
}

void OnCrash(int signal_number) {
  EmergencyRestore();
  for (int i = 0; i < kCrashCount; ++i) {
    if (kCrashSignals[i] == signal_number) {
      ReRaise(signal_number, &g_old_crash[i]);
      return;
    }
  }
  ReRaise(signal_number, nullptr);
}

void OnStop(int signal_number) {
  const int saved_errno = errno;
  int none = 0;
  // Succeeds only while g_stop is 0: a first SIGTERM stores its number, and a SIGINT before
  // TakeStop clears it finds it nonzero and enters the branch.
  if (!g_stop.compare_exchange_strong(none, signal_number)) {
    // Asked again before the first request was honoured: the program is
    // not reaching its waits, so it ends now.
    EmergencyRestore();
    ReRaise(signal_number, nullptr);
  }
  errno = saved_errno;
}

void OnResize(int signal_number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  g_resized.store(true);
  // SA_SIGINFO tells which of the two handler fields is valid, and so which arguments the
  // library's function expects.
  if ((g_library_winch.sa_flags & SA_SIGINFO) != 0) {
    if (g_library_winch.sa_sigaction != nullptr) {
      g_library_winch.sa_sigaction(signal_number, info, context);
    }
  } else if (g_library_winch.sa_handler != SIG_DFL && g_library_winch.sa_handler != SIG_IGN) {
    g_library_winch.sa_handler(signal_number);
  }
  errno = saved_errno;
}

// A std::exit() from deep inside the program skips the Terminal's destructor.
void OnExit() { EmergencyRestore(); }

void OnTerminate() {
  EmergencyRestore();
  if (g_old_terminate != nullptr) {
    g_old_terminate();
  }
  std::abort();
}

bool IsFunction(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 ||
         (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

}  // namespace

SignalGuard::SignalGuard(int tty_fd, const termios& shell_modes) {
  g_tty_fd = tty_fd;
  g_shell_modes = shell_modes;
  // Emptied before g_armed goes up, so an emergency before SetLeaveSequence restores the modes but
  // writes no bytes left from an earlier guard.
  g_leave_length.store(0);
  g_stop.store(0);
  g_resized.store(false);
  g_armed.store(true);
  // An atexit hook cannot be taken back, so the static adds it once per process, however many
  // guards come and go.
  static const bool exit_hook_added = std::atexit(OnExit) == 0;
  static_cast<void>(exit_hook_added);
  sigaction(SIGWINCH, nullptr, &g_old_winch);
  sigaction(SIGTSTP, nullptr, &g_old_tstp);

  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t ours{};
    ours.ss_sp = g_crash_stack;
    ours.ss_size = sizeof(g_crash_stack);
    g_own_crash_stack = sigaltstack(&ours, nullptr) == 0;
  }

  struct sigaction crash {};
  crash.sa_handler = OnCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_ONSTACK;
  for (int i = 0; i < kCrashCount; ++i) {
    sigaction(kCrashSignals[i], &crash, &g_old_crash[i]);
  }

  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  // Blocks all three stop signals while OnStop runs, so one cannot interrupt the handling of
  // another.
  for (int signal_number : kStopSignals) {
    sigaddset(&stop.sa_mask, signal_number);
  }
  for (int i = 0; i < kStopCount; ++i) {
    // A signal ignored on arrival (nohup, a background job) stays ignored.
    sigaction(kStopSignals[i], nullptr, &g_old_stop[i]);
    g_stop_installed[i] = g_old_stop[i].sa_handler != SIG_IGN || (g_old_stop[i].sa_flags & SA_SIGINFO) != 0;
    if (g_stop_installed[i]) {
      sigaction(kStopSignals[i], &stop, nullptr);
    }
  }

  g_old_terminate = std::set_terminate(OnTerminate);
}

SignalGuard::~SignalGuard() {
  // Comes first, so handlers still in place during the steps below no longer touch the terminal.
  Disarm();
  std::set_terminate(g_old_terminate);
  sigaction(SIGWINCH, &g_old_winch, nullptr);
  sigaction(SIGTSTP, &g_old_tstp, nullptr);
  g_watching_resizes = false;
  for (int i = 0; i < kStopCount; ++i) {
    if (g_stop_installed[i]) {
      sigaction(kStopSignals[i], &g_old_stop[i], nullptr);
    }
  }
  for (int i = 0; i < kCrashCount; ++i) {
    sigaction(kCrashSignals[i], &g_old_crash[i], nullptr);
  }
  if (g_own_crash_stack) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    g_own_crash_stack = false;
  }
}

void SignalGuard::SetLeaveSequence(const std::string& bytes) {
  // Hidden from a handler while it changes.
  g_leave_length.store(0);
  // At most 256 bytes are kept; the length is stored last, after the bytes it counts are in place.
  const std::size_t length = bytes.size() < sizeof(g_leave) ? bytes.size() : sizeof(g_leave);
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result): g_leave_length counts it
  std::memcpy(g_leave, bytes.data(), length);
  g_leave_length.store(length);
}

bool SignalGuard::WatchResizes() {
  // Reading SIGWINCH again would save OnResize as the library's handler and make it call itself
  // without end, so the first answer is reused.
  if (g_watching_resizes) {
    return IsFunction(g_library_winch);
  }
  sigaction(SIGWINCH, nullptr, &g_library_winch);
  struct sigaction ours {};
  ours.sa_sigaction = OnResize;
  sigemptyset(&ours.sa_mask);
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigaction(SIGWINCH, &ours, nullptr);
  g_watching_resizes = true;
  return IsFunction(g_library_winch);
}

void SignalGuard::Disarm() { g_armed.store(false); }

void SignalGuard::RequestStop(int signal_number) {
  int none = 0;
  g_stop.compare_exchange_strong(none, signal_number);
}

// Reads and clears in one step, so a stop arriving in between is not lost; afterwards the next
// signal counts as a first request again.
int SignalGuard::TakeStop() { return g_stop.exchange(0); }

bool SignalGuard::TakeResize() { return g_resized.exchange(false); }

bool SignalGuard::ResizePending() { return g_resized.load(); }

}  // namespace tonelark

#include "platform/terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/terminal/curses_presenter.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/signal_guard.h"

namespace tonelark {

namespace {

// More than any burst of typing or pasting (64 KiB); ends a read loop that
// the terminal might otherwise keep feeding.
constexpr int kMaxReadsPerGather = 16;

// Past the wait for a sequence's rest, so that the decision falls after it.
constexpr double kSequenceSlackSeconds = 0.002;

bool g_terminal_open = false;

timespec MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

double SecondsBetween(const timespec& from, const timespec& to) {
  return static_cast<double>(to.tv_sec - from.tv_sec) + static_cast<double>(to.tv_nsec - from.tv_nsec) * 1e-9;
}

timespec ToTimespec(double seconds) {
  if (seconds < 0) {
    seconds = 0;
  }
  timespec span{};
  span.tv_sec = static_cast<time_t>(seconds);
  span.tv_nsec = static_cast<long>((seconds - static_cast<double>(span.tv_sec)) * 1e9);
  if (span.tv_nsec >= 1000000000L) {
    span.tv_nsec = 999999999L;
  }
  return span;
}

// The glyphs are drawn as Unicode, which needs a character locale. An unset
// environment gives the plain "C" locale although terminals today speak
// UTF-8, so that case gets C.UTF-8; any other locale is the learner's choice
// and stays (glyphs it cannot show get ASCII stand-ins).
void ChooseCharacterLocale() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    std::setlocale(LC_CTYPE, "C");
  }
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
      std::setlocale(LC_CTYPE, "C");
    }
  }
}

// A terminfo string without its padding marks ("$<5>"), which only the
// library's own output routine understands.
std::string CapabilityText(const char* name) {
  const char* value = tigetstr(name);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): how the library marks a missing one
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
    return {};
  }
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

// What leaves our full-screen mode: plain attributes, the terminal's own
// colours, a visible cursor, the keypad back in its normal mode, the
// shell's screen back.
std::string LeaveSequence() {
  return CapabilityText("sgr0") + CapabilityText("op") + CapabilityText("cnorm") + CapabilityText("rmkx") +
         CapabilityText("rmcup");
}

}  // namespace

class Terminal::Session {
 public:
  Session(const Screen& screen, std::FILE* own_tty, SCREEN* curses, std::unique_ptr<SignalGuard> guard,
          int tty_fd, const termios& shell_modes, int input_fd)
      : own_tty_(own_tty),
        curses_(curses),
        guard_(std::move(guard)),
        tty_fd_(tty_fd),
        shell_modes_(shell_modes),
        input_fd_(input_fd),
        presenter_(screen),
        keys_(*this),
        clock_(*this) {}

  ~Session() { Restore(); }

  Keys& keys() { return keys_; }
  Clock& clock() { return clock_; }

  void Present() {
    if (active_) {
      presenter_.Present();
      NoteOutputGone();
    }
  }

  void Restore() {
    if (!active_) {
      return;
    }
    active_ = false;
    guard_->Disarm();
    endwin();
    delscreen(curses_);
    curses_ = nullptr;
    // Exactly the modes found at the start, whatever the library kept.
    tcsetattr(tty_fd_, TCSADRAIN, &shell_modes_);
    if (own_tty_ != nullptr) {
      std::fclose(own_tty_);
      own_tty_ = nullptr;
    }
    guard_.reset();
  }

 private:
  class TerminalKeys final : public Keys {
   public:
    explicit TerminalKeys(Session& session) : session_(session) {}

    std::string Poll() override {
      session_.GatherInput();
      if (!Ready()) {
        return {};
      }
      std::string key = std::move(buffer_.front());
      buffer_.pop_front();
      return key;
    }

    bool KeyWaiting() override {
      session_.GatherInput();
      return Ready();
    }

    void AwaitKey() override {
      session_.GatherInput();
      session_.Present();
      if (!Ready() && session_.NoMoreInput()) {
        session_.clock_.ThrowIfGone();
        throw InputEnded();
      }
    }

    void Add(std::string key) { buffer_.push_back(std::move(key)); }

    // A key waits and may be handed out: while the terminal is too small to
    // show the picture, keys are held, so that none acts on a screen the
    // learner cannot see; they act once it is back.
    bool Ready() const { return !buffer_.empty() && !session_.HoldingKeys(); }

   private:
    Session& session_;
    std::deque<std::string> buffer_;
  };

  class TerminalClock final : public Clock {
   public:
    explicit TerminalClock(Session& session) : session_(session), start_(MonotonicNow()) {}

    double Now() const override { return SecondsBetween(start_, MonotonicNow()); }

    double SecondsSinceMidnight() const override {
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      tm local{};
      localtime_r(&now.tv_sec, &local);
      return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
             static_cast<double>(now.tv_nsec) * 1e-9;
    }

    void SleepUntil(double deadline) override {
      session_.Present();
      session_.GatherInput();
      ThrowIfStopped();
      for (;;) {
        const double remaining = deadline - Now();
        if (!(remaining > 0)) {  // a NaN deadline has passed too
          return;
        }
        // One wait to the deadline: input, a resize or a stop signal cuts it
        // short, so nothing is gained by waking up in between.
        session_.Wait(remaining);
        ThrowIfStopped();
        session_.Present();  // after a resize, the screen at once
      }
    }

    // One long wait that input cuts short, instead of many slices: a program
    // waiting for a key then wakes only when something happens.
    void SleepUntilKeyOr(double deadline) override {
      session_.Present();
      session_.GatherInput();
      ThrowIfStopped();
      while (!session_.keys_.Ready()) {
        const double remaining = deadline - Now();
        if (!(remaining > 0)) {
          return;
        }
        session_.Wait(remaining);
        ThrowIfStopped();
        session_.Present();
      }
    }

    // The terminal gone (hung up, or refusing output) ends the program as a
    // hangup does, also where SIGHUP is ignored; once only, so the way out
    // may still wait.
    void ThrowIfGone() {
      if (session_.Gone() && !stopped_) {
        stopped_ = true;
        throw ProgramStop(SIGHUP);
      }
    }

   private:
    void ThrowIfStopped() {
      if (const int signal_number = SignalGuard::TakeStop(); signal_number != 0) {
        stopped_ = true;
        throw ProgramStop(signal_number);
      }
      ThrowIfGone();
    }

    Session& session_;
    const timespec start_;
    bool stopped_ = false;  // a stop has been thrown
  };

  bool NoMoreInput() const { return input_ended_ || !active_; }

  // No learner can be reached any more: the input has ended or the screen
  // can no longer be written. (After Restore nothing is asked of it.)
  bool Gone() const { return active_ && (input_ended_ || output_gone_); }

  // A terminal that has hung up refuses every write with EIO, an empty one
  // included, which costs nothing on a live one.
  void NoteOutputGone() {
    if (!output_gone_ && write(tty_fd_, "", 0) < 0 && (errno == EIO || errno == ENXIO)) {
      output_gone_ = true;
    }
  }

  bool HoldingKeys() const { return active_ && !presenter_.PictureFits(); }

  // Blocks for at most `seconds`, returning early when input arrives, which
  // is then gathered.
  void Wait(double seconds) {
    const timespec span = ToTimespec(seconds);
    if (!active_ || input_ended_) {
      nanosleep(&span, nullptr);
      return;
    }
    const timespec slice = ToTimespec(UntilPendingDecided(seconds));
    pollfd input{input_fd_, POLLIN, 0};
    const int ready = ppoll(&input, 1, &slice, nullptr);
    // A quiet slice needs no look at the input unless a resize came or a
    // sequence's first bytes wait to be decided on.
    if (ready == 0 && !SignalGuard::ResizePending() && pending_.empty()) {
      return;
    }
    if (!GatherInput() && ready > 0) {
      // Readable, yet nothing came of it: sleep rather than spin.
      nanosleep(&span, nullptr);
    }
  }

  // Takes in whatever input is ready, without blocking. True when anything
  // happened (a key, a resize, the end of input).
  bool GatherInput() {
    if (!active_) {
      return false;
    }
    bool happened = false;
    if (SignalGuard::TakeResize()) {
      ResizeFromKernel();
      happened = true;
    }
    if (!input_ended_) {
      happened = ReadBytes() || happened;
    }
    return DecodePending() || happened;
  }

  // Reads what the terminal has sent, without blocking. True when anything
  // came, or the input ended.
  bool ReadBytes() {
    bool any = false;
    char chunk[4096];
    for (int i = 0; i < kMaxReadsPerGather; ++i) {
      pollfd input{input_fd_, POLLIN, 0};
      if (poll(&input, 1, 0) <= 0 || (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) {
        break;
      }
      if ((input.revents & POLLNVAL) != 0) {
        input_ended_ = true;  // the input is no longer open
        return true;
      }
      const ssize_t got = read(input_fd_, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0 && errno == EAGAIN) {
        break;
      }
      if (got <= 0) {
        input_ended_ = true;  // hung up, and everything sent before has been read
        return true;
      }
      pending_.append(chunk, static_cast<std::size_t>(got));
      last_byte_at_ = MonotonicNow();
      any = true;
    }
    return any;
  }

  // Turns the bytes read into keys, leaving a tail that may still grow into
  // a longer sequence. True when a key or a stop request came of it.
  bool DecodePending() {
    if (pending_.empty()) {
      return false;
    }
    const double quiet = input_ended_ ? kSequenceWaitSeconds : SecondsBetween(last_byte_at_, MonotonicNow());
    const KeyDecoding decoding = DecodeKeys(pending_, quiet);
    pending_.erase(0, decoding.consumed);
    for (const DecodedInput& input : decoding.inputs) {
      if (input.type == DecodedInput::Type::kInterrupt) {
        SignalGuard::RequestStop(SIGINT);
      } else {
        keys_.Add(input.key);
      }
    }
    return !decoding.inputs.empty();
  }

  // How long a wait may last before the bytes waiting for the rest of a
  // sequence must be decided on.
  double UntilPendingDecided(double seconds) const {
    if (pending_.empty()) {
      return seconds;
    }
    const double left = kSequenceWaitSeconds - SecondsBetween(last_byte_at_, MonotonicNow());
    return std::min(seconds, std::max(left, 0.0) + kSequenceSlackSeconds);
  }

  // The library reads no input here, so it never reports a resize: the new
  // size comes from the kernel.
  void ResizeFromKernel() {
    winsize size{};
    if (ioctl(tty_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resize_term(size.ws_row, size.ws_col);
    }
    Resized();
  }

  void Resized() {
    presenter_.Invalidate();
    presenter_.Present();
  }

  std::FILE* own_tty_;
  SCREEN* curses_;
  std::unique_ptr<SignalGuard> guard_;
  const int tty_fd_;
  const termios shell_modes_;
  const int input_fd_;
  bool active_ = true;
  bool input_ended_ = false;
  bool output_gone_ = false;
  std::string pending_;  // bytes read and not yet decoded
  timespec last_byte_at_{};
  CursesPresenter presenter_;
  TerminalKeys keys_;
  TerminalClock clock_;
};

std::unique_ptr<Terminal> Terminal::Open(Screen& screen, std::string* why_not) {
  const auto fail = [why_not](std::string reason) -> std::unique_ptr<Terminal> {
    if (why_not != nullptr) {
      *why_not = std::move(reason);
    }
    return nullptr;
  };
  if (g_terminal_open) {
    return fail("the terminal is already in use by this program.");
  }

  std::FILE* input = stdin;
  std::FILE* output = stdout;
  std::FILE* own_tty = nullptr;
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    own_tty = std::fopen("/dev/tty", "r+e");
    if (own_tty == nullptr) {
      return fail("Tonelark must be run in a terminal; there is none here (" +
                  std::string(std::strerror(errno)) + " opening /dev/tty).");
    }
    input = own_tty;
    output = own_tty;
  }
  const auto give_up = [&](std::string reason) {
    if (own_tty != nullptr) {
      std::fclose(own_tty);
    }
    return fail(std::move(reason));
  };

  const char* term_variable = std::getenv("TERM");
  if (term_variable == nullptr || *term_variable == '\0') {
    return give_up("TERM is not set, so the type of this terminal is unknown.");
  }
  const std::string type = term_variable;
  const int tty_fd = fileno(output);
  const int input_fd = fileno(input);
  termios shell_modes{};
  if (tcgetattr(tty_fd, &shell_modes) != 0) {
    return give_up("cannot read the terminal's settings: " + std::string(std::strerror(errno)) + ".");
  }
  ChooseCharacterLocale();

  // Before the library starts, so it leaves SIGINT and SIGTERM to us.
  auto guard = std::make_unique<SignalGuard>(tty_fd, shell_modes);
  // Exported LINES/COLUMNS would pin the library to one size for good, and
  // resizes would never show; without them it asks the terminal each time.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  SCREEN* curses = newterm(nullptr, output, input);
  if (curses == nullptr) {
    guard.reset();
    tcsetattr(tty_fd, TCSADRAIN, &shell_modes);
    return give_up("this terminal (TERM=" + type + ") is not one the terminal library knows.");
  }
  set_term(curses);
  if (CapabilityText("cup").empty()) {
    endwin();
    delscreen(curses);
    guard.reset();
    tcsetattr(tty_fd, TCSADRAIN, &shell_modes);
    return give_up("this terminal (TERM=" + type + ") cannot place the cursor, which Tonelark needs.");
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // The keys are read and decoded here, not by the library, which then
  // never holds back a refresh for typed input either.
  typeahead(-1);
  guard->SetLeaveSequence(LeaveSequence());
  guard->WatchResizes();

  auto session =
      std::make_unique<Session>(screen, own_tty, curses, std::move(guard), tty_fd, shell_modes, input_fd);
  session->Present();
  g_terminal_open = true;
  return std::unique_ptr<Terminal>(new Terminal(std::move(session)));
}

Terminal::Terminal(std::unique_ptr<Session> session) : session_(std::move(session)) {}

Terminal::~Terminal() {
  session_->Restore();
  g_terminal_open = false;
}

Keys& Terminal::keys() { return session_->keys(); }

Clock& Terminal::clock() { return session_->clock(); }

void Terminal::Present() { session_->Present(); }

void Terminal::Restore() { session_->Restore(); }

}  // namespace tonelark

// The numbered errors that the PC services raise, each with the message a
// learner sees when no trap is set. One type for every service failure.
#pragma once

#include <stdexcept>
#include <string>

namespace tonelark {

enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kDivisionByZero = 11,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The service's own text for a code ("File not found"); "Unprintable error"
// for a code that has none.
const char* ErrorMessage(int code);

// A numbered error raised by a service. `detail` optionally names what the
// service was working on (a file name), for the message of an untrapped error.
class BasicError : public std::runtime_error {
 public:
  explicit BasicError(int code, std::string detail = {});
  int code() const { return code_; }
  const std::string& detail() const { return detail_; }

 private:
  int code_;
  std::string detail_;
};

// Raised when no key can ever arrive again: the terminal is gone, or a
// simulated learner's script has run out while the program waits for a key.
class InputEnded : public std::runtime_error {
 public:
  InputEnded() : std::runtime_error("input ended") {}
};

// Raised from a wait when the program is asked to stop (Ctrl-C, SIGTERM,
// SIGHUP). Unwinds everything; the terminal is restored by its owner.
class ProgramStop : public std::runtime_error {
 public:
  explicit ProgramStop(int signal_number)
      : std::runtime_error("stop requested"), signal_number_(signal_number) {}
  int signal_number() const { return signal_number_; }

 private:
  int signal_number_;
};

// A fault of the program itself that ends it ("Too many windows."). The
// message is printed after the terminal has been restored.
class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tonelark

/*
 * Looks up an error number's fixed text in a small table and builds BasicError on that lookup, so
 * what() holds the general message while the detail stays separate.
 */
#include "platform/basic_error.h"

namespace tonelark {

namespace {

struct CodeText {
  int code;
  const char* text;
};

// The first match wins, so a second entry for the same code would never be returned.
constexpr CodeText kMessages[] = {
    {kIllegalFunctionCall, "Illegal function call"},
    {kDivisionByZero, "Division by zero"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kFileAlreadyOpen, "File already open"},
    {kFileAlreadyExists, "File already exists"},
    {kDiskFull, "Disk full"},
    {kInputPastEnd, "Input past end of file"},
    {kBadFileName, "Bad file name"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kRenameAcrossDisks, "Rename across disks"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
};

}  // namespace

const char* ErrorMessage(int code) {
  for (const CodeText& entry : kMessages) {
    if (entry.code == code) {
      return entry.text;
    }
  }
  return "Unprintable error";
}

// The base class is built before code_ is set, hence the lookup uses the parameter; code 99 gives
// "Unprintable error".
BasicError::BasicError(int code, std::string detail)
    : std::runtime_error(ErrorMessage(code)), code_(code), detail_(std::move(detail)) {}

}  // namespace tonelark

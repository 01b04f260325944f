/*
 * Finds or makes the folder of the practice history and turns it into a link through which a drill
 * reads past sessions and appends new ones. Failure travels as text, not as an exception:
 * FindHistoryFolder fills a HistoryPlace, and OpenDrillHistory passes its strings on as the link's
 * problem. The link gets an append function only when the folder exists, the history was readable
 * and writable, and sound was found.
 */
#include "cli/history_place.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "copy/history.h"

namespace tonelark {

namespace {

// Saving replaces the history file through a new file beside it, so the
// folder must take new files and an existing history must be writable.
std::string WhyNotWritable(const std::string& folder) {
  if (access(folder.c_str(), W_OK) != 0) {
    return folder + ": " + std::strerror(errno);
  }
  const std::string path = folder + "/" + kHistoryFileName;
  // A history that does not exist yet passes, as the first save will create it.
  if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) {
    return path + ": " + std::strerror(errno);
  }
  return "";
}

}  // namespace

HistoryPlace FindHistoryFolder() {
  const std::optional<std::string> folder = HistoryFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!folder) {
    return {"", "neither XDG_DATA_HOME nor HOME names a folder.", ""};
  }
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) {
    return {"", *folder + ": " + error.message(), ""};
  }
  // An unwritable folder still comes back by name, so past sessions can be read though none can be
  // added.
  return {*folder, "", WhyNotWritable(*folder)};
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

DrillHistory OpenDrillHistory(Disk& disk, const HistoryPlace& place, const std::string& soundProblem) {
  DrillHistory link;
  if (place.folder.empty()) {
    link.problem = place.problem;
    return link;
  }
  link.place = place.folder + "/" + kHistoryFileName;
  const HistoryRead read = ReadHistory(disk, link.place);
  if (read.state == HistoryState::kUnreadable) {
    link.problem = "the history could not be read (" + read.problem + ").";
    return link;
  }
  // Set before the two checks below, so a drill that cannot save still gets the past sessions.
  link.lines = read.history.lines;
  if (!place.unwritable.empty()) {
    link.problem = "the history cannot be written (" + place.unwritable + ").";
    return link;
  }
  if (!soundProblem.empty()) {
    link.problem = "nothing sounded, so the answers say nothing of what was heard.";
    link.soundProblem = soundProblem;
    return link;
  }
  // The path is copied because link is a local; the disk is held by reference.
  link.append = [&disk, path = link.place](const std::string& line) {
    return AppendSessionLine(disk, path, line);
  };
  return link;
}

}  // namespace tonelark

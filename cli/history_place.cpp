#include "cli/history_place.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "copy/history.h"

namespace tonelark {

HistoryPlace FindHistoryFolder() {
  const std::optional<std::string> folder = HistoryFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!folder) {
    return {"", "neither XDG_DATA_HOME nor HOME names a folder."};
  }
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) {
    return {"", *folder + ": " + error.message()};
  }
  return {*folder, ""};
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

DrillHistory OpenDrillHistory(Disk& disk, const HistoryPlace& place) {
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
  link.lines = read.history.lines;
  // Read again at the end, so that what another session added meanwhile
  // stays in the file.
  link.append = [&disk, path = link.place](const std::string& line) -> std::optional<std::string> {
    const HistoryRead now = ReadHistory(disk, path);
    if (now.state == HistoryState::kUnreadable) {
      return now.problem;
    }
    return SaveHistoryLine(disk, path, now.history, line);
  };
  return link;
}

}  // namespace tonelark

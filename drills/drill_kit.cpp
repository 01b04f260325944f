/*
 * Shared groundwork for the drills: reading and writing their history lines, and the title,
 * warnings and summary they show. A history line is a start time followed by name=value words;
 * FormatDrillLine builds it, SaveDrillLine passes it to the history's append function, and
 * ParseDrillLine takes it apart again.
 */
#include "drills/drill_kit.h"

#include <algorithm>

#include "common/summary_window.h"
#include "common/wrapped.h"
#include "shell/colours.h"

namespace tonelark {

namespace {

constexpr char kTitleHead[] = "Tonelark 3.01 - ";
constexpr std::size_t kTitleWidth = 76;
constexpr Colours kNotice = kYellowOnBlue;
constexpr Colours kSheet = kWhiteOnBlue;
constexpr int kTextCol = 2;

// The words are views into the line and are valid only as long as its text; ParseDrillLine copies
// what it keeps.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) {
      break;
    }
    // For the last word find_first_of returns npos, which min turns into the end of the line.
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

}  // namespace

std::optional<DrillLine> ParseDrillLine(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  // The first word has to be the start time, so a line that begins with a name=value word or with
  // "#" is no session.
  if (words.size() < 2 || words[0].find('=') != std::string_view::npos || words[0].front() == '#') {
    return std::nullopt;
  }
  DrillLine parsed;
  parsed.startedAt = std::string(words[0]);
  for (std::size_t i = 1; i < words.size(); ++i) {
    // The first "=" splits the word: the name must not be empty, but the value may be, or may
    // contain a further "=".
    const std::size_t equals = words[i].find('=');
    if (equals == std::string_view::npos || equals == 0) {
      return std::nullopt;
    }
    const std::string name(words[i].substr(0, equals));
    const std::string value(words[i].substr(equals + 1));
    if (name == "drill") {
      parsed.drill = value;
    } else {
      parsed.fields.emplace(name, value);
    }
  }
  if (parsed.drill.empty()) {
    return std::nullopt;
  }
  return parsed;
}

// Nothing is quoted or escaped, so a space or tab inside a value would split it when the line is
// read back.
std::string FormatDrillLine(const std::string& startedAt, const std::string& drill,
                            const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string line = startedAt + " drill=" + drill;
  for (const auto& [name, value] : fields) {
    line.append(" ").append(name).append("=").append(value);
  }
  return line;
}

std::string SaveDrillLine(const DrillHistory& history, const std::string& line) {
  if (!history.problem.empty() || !history.append) {
    return "Not saved: " + history.problem;
  }
  // append returns the reason for a failure, and nothing when the line was written.
  if (const std::optional<std::string> failure = history.append(line)) {
    return "Not saved (" + *failure + "): " + history.place;
  }
  return "Saved in " + history.place;
}

std::string DrillTitle(const std::string& name, const std::string& tail) {
  std::string text = kTitleHead + name + " - " + tail;
  if (text.size() < kTitleWidth) {
    // Centres the text; an odd space goes to the right: 71 characters get 2 before and 3 after.
    // Longer text is returned uncut.
    const std::size_t left = (kTitleWidth - text.size()) / 2;
    text = std::string(left, ' ') + text + std::string(kTitleWidth - text.size() - left, ' ');
  }
  return text;
}

std::vector<std::string> DrillWarnings(const DrillHistory& history) {
  // A sound problem comes first and hides a history problem, so there is at most one warning.
  if (!history.soundProblem.empty()) {
    return {history.soundProblem + "; this session is not added to the history."};
  }
  if (!history.problem.empty()) {
    return {"No history is kept: " + history.problem};
  }
  return {};
}

void ShowDrillWarnings(Console& console, int row, const std::vector<std::string>& warnings) {
  console.Color(kNotice);
  for (const std::string& warning : warnings) {
    for (const std::string& line : Wrapped("Warning: " + warning, Screen::kCols - kTextCol - 1)) {
      // row advances with each wrapped line, so long warnings and those after them do not
      // overwrite each other.
      console.Locate(row++, kTextCol);
      console.Print(line);
    }
  }
  console.Color(kSheet);
}

void ShowDrillSummary(const DrillServices& s, const std::vector<std::string>& lines) {
  ShowSummaryWindow(s.console, s.windows, s.speaker, lines);
}

}  // namespace tonelark

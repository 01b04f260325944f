// What the receiving drills share: the services they run on, their link to
// the history file, and the pieces of their screens (the title bar, the
// intro's warnings, the summary window).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/wrapped.h"
#include "engine/code_table.h"
#include "engine/keyer.h"
#include "platform/pc.h"
#include "shell/console.h"
#include "shell/random.h"
#include "shell/window_kit.h"

namespace tonelark {

// The services a drill uses, and no more.
struct DrillServices {
  Console& console;
  WindowKit& windows;
  Screen& screen;
  Keys& keys;
  Speaker& speaker;
  Clock& clock;
  Keyer& keyer;
  const CodeTables& tables;
  Random& random;
};

// A drill's link to the history file: the lines already there and a way to
// add its own session. `problem`, when not empty, says why no session can be
// kept (and `append` is not called).
struct DrillHistory {
  std::vector<std::string> lines;
  std::string problem;
  // Adds a line; the reason when that failed, nothing on success.
  std::function<std::optional<std::string>(const std::string& line)> append;
  std::string place;         // the file, for the summary
  std::string soundProblem;  // why nothing sounded, when no sound device was found
};

// A drill's line of the history: "<start> drill=NAME name=value ...".
struct DrillLine {
  std::string startedAt;
  std::string drill;
  std::map<std::string, std::string> fields;  // drill= left out; the first of a repeated name
};

// Nothing for a line that is no drill's (a comment, copy practice, damage).
std::optional<DrillLine> ParseDrillLine(std::string_view line);
// The line's text: the start time, drill=NAME, then `fields` in their order.
std::string FormatDrillLine(const std::string& startedAt, const std::string& drill,
                            const std::vector<std::pair<std::string, std::string>>& fields);

// Adds `line` to the history and says how that went, for the summary.
std::string SaveDrillLine(const DrillHistory& history, const std::string& line);

// The drill's title bar text: "Tonelark 3.01 - NAME - TAIL", centred on
// the whole bar, so a shorter one covers a longer.
std::string DrillTitle(const std::string& name, const std::string& tail);

// The intro's warnings: no sound device (so the session is not kept), no
// history.
std::vector<std::string> DrillWarnings(const DrillHistory& history);

// Prints the intro's warnings (no sound, no history) from row `row` on, in
// yellow; each starts "Warning: ".
void ShowDrillWarnings(Console& console, int row, const std::vector<std::string>& warnings);

// The summary window (ShowSummaryWindow) on the drill's services.
void ShowDrillSummary(const DrillServices& s, const std::vector<std::string>& lines);

// The lines of the summary's width (74 columns) a note takes.
inline constexpr std::size_t kDrillSummaryWidth = 74;

}  // namespace tonelark

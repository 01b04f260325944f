// Progress over the history, whatever the drill: each session's figures in
// one shape, drawn as a chart per drill and per day for the terminal, and
// written as CSV or JSON for other tools.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tonelark {

struct CharFigures {
  char sign = ' ';
  int right = 0;
  int sent = 0;
  std::optional<int> medianMs;  // response time, where the drill times it
};

struct SessionFigures {
  std::string startedAt;        // as the history has it, UTC: 2026-12-29T18:00:00Z
  std::string drill;            // "copy", "calls", "icr"
  float wpm = 0;                // the speed keyed at (the call-sign test: at the start)
  int right = 0;                // characters (copy, icr) or calls right
  int sent = 0;                 // of those sent
  std::optional<int> score;     // the call-sign test's
  std::optional<float> topWpm;  // the call-sign test's fastest call right
  std::vector<CharFigures> chars;
};

// How many days with sessions the chart shows per drill, the latest.
inline constexpr std::size_t kChartDays = 14;
// The widths of the chart's two bars, in character cells.
inline constexpr int kAccuracyBarCells = 24;
inline constexpr int kSpeedBarCells = 20;

// Per drill, in the order first met, a line per day: the date, a bar of the
// day's accuracy (right / sent of all its sessions; full at 100 %) and its
// speed (the mean keyed speed; the call-sign test's top speed), full at the
// drill's fastest day, drawn in eighths with Unicode blocks; at most 80
// columns. Empty when there is no session.
std::string ProgressChart(const std::vector<SessionFigures>& sessions);

// A header, then a row per session and after it a row per character:
// kind,started_at,drill,wpm,right,sent,score,top_wpm,char,median_ms
// (fields that do not apply are empty; a comma is quoted).
std::string ProgressCsv(const std::vector<SessionFigures>& sessions);

// {"sessions": [{"started_at", "drill", "wpm", "right", "sent", "score",
// "top_wpm", "chars": [{"char", "right", "sent", "median_ms"}]}]}, with
// null where a figure does not apply; one line, ended by a line end.
std::string ProgressJson(const std::vector<SessionFigures>& sessions);

}  // namespace tonelark

// The progress figures of a history of known sessions: the chart against a
// fixture screen, and the CSV rows.
#include "common/progress.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tonelark {
namespace {

// In each row the counts are right, then sent, and the last braces hold the per-character figures:
// character, right, sent and median milliseconds. An empty {} before them becomes a blank CSV
// field.
std::vector<SessionFigures> KnownSessions() {
  std::vector<SessionFigures> s;
  // Copy: two sessions on the first day (18 and 20 wpm, 90 of 100), one of
  // 50 % at 25 wpm on the next.
  s.push_back({"2026-12-20T18:00:00Z", "copy", 18, 40, 50, {}, {}, {{'E', 40, 50, {}}}});
  // The comma is the character that the CSV has to quote.
  s.push_back({"2026-12-20T19:00:00Z", "copy", 20, 50, 50, {}, {}, {{',', 50, 50, {}}}});
  s.push_back({"2026-12-21T18:00:00Z", "calls", 20, 3, 4, 3213, 21.0f, {}});
  s.push_back({"2026-12-22T18:00:00Z", "copy", 25, 25, 50, {}, {}, {}});
  s.push_back({"2026-12-22T19:00:00Z", "icr", 20, 1, 3, {}, {}, {{'T', 1, 3, 412}}});
  s.push_back({"2026-12-23T18:00:00Z", "calls", 20, 0, 2, 0, 0.0f, {}});
  return s;
}

// Read in binary so that the chart is compared byte for byte; a missing fixture gives an empty
// string, which fails the comparison.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TONELARK_SOURCE_DIR) + "/tests/common/fixtures/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Columns a line takes on the terminal: one for each UTF-8 character.
std::size_t Columns(const std::string& line) {
  std::size_t n = 0;
  for (char c : line) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. For é (C3 A9), C3 counts
    // and A9 does not, giving one column.
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return n;
}

TEST(ProgressChart, KnownSessionsDrawTheFixtureScreenWithin80Columns) {
  const std::string chart = ProgressChart(KnownSessions());
  EXPECT_EQ(chart, Fixture("progress_chart.txt")) << chart;
  std::istringstream lines(chart);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(Columns(line), 80u) << line;
  }
}

// Of 20 days the chart keeps the last 14, so day 6 is the newest one dropped and day 7 the oldest
// one shown.
TEST(ProgressChart, OnlyTheLatestDaysOfADrill) {
  std::vector<SessionFigures> many;
  for (int day = 1; day <= 20; ++day) {
    char date[32];
    std::snprintf(date, sizeof date, "2026-11-%02dT10:00:00Z", day);
    many.push_back({date, "copy", 20, day, 20, {}, {}, {}});
  }
  const std::string chart = ProgressChart(many);
  EXPECT_NE(chart.find("(6 earlier days left out)"), std::string::npos) << chart;
  EXPECT_EQ(chart.find("2026-11-06"), std::string::npos);
  EXPECT_NE(chart.find("  2026-11-07  "), std::string::npos);
  // No sessions give an empty string, without a heading.
  EXPECT_EQ(ProgressChart({}), "");
}

TEST(ProgressCsv, ASessionRowThenItsCharactersWithACommaQuoted) {
  const std::vector<SessionFigures> s = KnownSessions();
  // Session 1 has character figures and no score, session 2 the reverse, and session 4 a median
  // time, so between them each optional column is seen both filled and blank.
  EXPECT_EQ(ProgressCsv({s[1], s[2], s[4]}),
            "kind,started_at,drill,wpm,right,sent,score,top_wpm,char,median_ms\n"
            "session,2026-12-20T19:00:00Z,copy,20,50,50,,,,\n"
            "char,2026-12-20T19:00:00Z,copy,20,50,50,,,\",\",\n"
            "session,2026-12-21T18:00:00Z,calls,20,3,4,3213,21,,\n"
            "session,2026-12-22T19:00:00Z,icr,20,1,3,,,,\n"
            "char,2026-12-22T19:00:00Z,icr,20,1,3,,,T,412\n");
}

}  // namespace
}  // namespace tonelark

/*
 * Turns practice sessions into a text chart, a CSV table or a JSON document, each returned as a
 * string. The chart groups the sessions by drill, folds each drill's sessions into days and draws
 * two bars per day. The CSV and JSON forms keep the sessions apart and add the figures of their
 * characters.
 */
#include "common/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace tonelark {

namespace {

// The blocks of one to eight eighths of a cell.
constexpr const char* kEighths[] = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉", "█"};

// `share` (0 to 1) of `cells` cells, in eighths, padded with blanks.
std::string Bar(double share, int cells) {
  // Rounds to whole eighths first: a share of 0.33 over 10 cells is 26.4, so 26 eighths, drawn as
  // 3 full blocks, one of 2 eighths and 6 blanks.
  const int eighths = static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * cells * 8));
  std::string bar;
  for (int i = 0; i < eighths / 8; ++i) {
    bar += kEighths[8];
  }
  int used = eighths / 8;
  if (eighths % 8 != 0) {
    bar += kEighths[eighths % 8];
    ++used;
  }
  // Padding goes by the cells used, not by bar.size(), since a block takes three bytes in UTF-8.
  return bar + std::string(static_cast<std::size_t>(cells - used), ' ');
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

struct Day {
  std::string date;
  int right = 0;
  int sent = 0;
  double speed = 0;  // the mean keyed speed, or the best top speed
  int sessions = 0;
};

// The first ten characters of startedAt are the key, and the map hands the days back in the order
// of that text, which is by date when it starts YYYY-MM-DD.
std::vector<Day> DaysOf(const std::vector<SessionFigures>& sessions, const std::string& drill) {
  std::map<std::string, Day> days;
  for (const SessionFigures& s : sessions) {
    if (s.drill != drill) {
      continue;
    }
    Day& day = days[s.startedAt.substr(0, 10)];
    day.date = s.startedAt.substr(0, 10);
    day.right += s.right;
    day.sent += s.sent;
    if (s.topWpm) {
      day.speed = std::max(day.speed, static_cast<double>(*s.topWpm));
    } else {
      // A running mean, so sessions is raised only afterwards: speeds 18 and 20 give (0 * 0 + 18)
      // / 1 = 18, then (18 * 1 + 20) / 2 = 19.
      day.speed = (day.speed * day.sessions + s.wpm) / (day.sessions + 1);
    }
    ++day.sessions;
  }
  std::vector<Day> ordered;
  ordered.reserve(days.size());
  for (const auto& [date, day] : days) {
    ordered.push_back(day);
  }
  return ordered;
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A field with a comma, quote or line break is put in quotes and its own quotes are doubled: a"b
// becomes "a""b".
std::string CsvText(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    return text;
  }
  std::string out = "\"";
  for (char c : text) {
    out += c == '"' ? std::string("\"\"") : std::string(1, c);
  }
  return out + "\"";
}

// A value of 0 is still printed as 0; only an absent one gives `none`.
template <typename T>
std::string Or(const std::optional<T>& value, const std::string& none) {
  return value ? Number(static_cast<double>(*value)) : none;
}

}  // namespace

std::string ProgressChart(const std::vector<SessionFigures>& sessions) {
  std::vector<std::string> drills;
  for (const SessionFigures& s : sessions) {
    if (std::find(drills.begin(), drills.end(), s.drill) == drills.end()) {
      drills.push_back(s.drill);
    }
  }
  std::string out;
  for (const std::string& drill : drills) {
    std::vector<Day> days = DaysOf(sessions, drill);
    const bool calls = drill == "calls";
    out += drill + (calls ? ": calls right and top speed per day" : ": accuracy and speed per day") + "\n";
    if (days.size() > kChartDays) {
      out += "  (" + std::to_string(days.size() - kChartDays) + " earlier days left out)\n";
      // Drops from the front, where the earliest days are. This comes before the search for the
      // fastest day, so the speed bars scale to the days shown.
      days.erase(days.begin(), days.end() - static_cast<std::ptrdiff_t>(kChartDays));
    }
    double fastest = 0;
    for (const Day& day : days) {
      fastest = std::max(fastest, day.speed);
    }
    for (const Day& day : days) {
      const double share = day.sent == 0 ? 0 : static_cast<double>(day.right) / day.sent;
      char figures[64];
      std::snprintf(figures, sizeof figures, " %3d %%  ", static_cast<int>(std::lround(share * 100)));
      char speed[32];
      std::snprintf(speed, sizeof speed, " %5.1f wpm", day.speed);
      out += "  " + day.date + "  " + Bar(share, kAccuracyBarCells) + figures +
             Bar(fastest > 0 ? day.speed / fastest : 0, kSpeedBarCells) + speed + "\n";
    }
    out += "\n";
  }
  return out;
}

std::string ProgressCsv(const std::vector<SessionFigures>& sessions) {
  std::string out = "kind,started_at,drill,wpm,right,sent,score,top_wpm,char,median_ms\n";
  for (const SessionFigures& s : sessions) {
    const std::string head = CsvText(s.startedAt) + "," + CsvText(s.drill) + "," + Number(s.wpm) + ",";
    // Both kinds of row have ten fields: a session row ends with char and median_ms empty, a
    // character row leaves score and top_wpm empty.
    out += "session," + head + std::to_string(s.right) + "," + std::to_string(s.sent) + "," +
           Or(s.score, "") + "," + Or(s.topWpm, "") + ",,\n";
    for (const CharFigures& c : s.chars) {
      out += "char," + head + std::to_string(c.right) + "," + std::to_string(c.sent) + ",,," +
             CsvText(std::string(1, c.sign)) + "," + Or(c.medianMs, "") + "\n";
    }
  }
  return out;
}

std::string ProgressJson(const std::vector<SessionFigures>& sessions) {
  std::string out = "{\"sessions\":[";
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const SessionFigures& s = sessions[i];
    out += i == 0 ? "" : ",";
    // Absent figures are written as null, not left out, so each session object has the same keys.
    out += "{\"started_at\":" + JsonText(s.startedAt) + ",\"drill\":" + JsonText(s.drill) +
           ",\"wpm\":" + Number(s.wpm) + ",\"right\":" + std::to_string(s.right) +
           ",\"sent\":" + std::to_string(s.sent) + ",\"score\":" + Or(s.score, "null") +
           ",\"top_wpm\":" + Or(s.topWpm, "null") + ",\"chars\":[";
    for (std::size_t j = 0; j < s.chars.size(); ++j) {
      const CharFigures& c = s.chars[j];
      out += j == 0 ? "" : ",";
      out += "{\"char\":" + JsonText(std::string(1, c.sign)) + ",\"right\":" + std::to_string(c.right) +
             ",\"sent\":" + std::to_string(c.sent) + ",\"median_ms\":" + Or(c.medianMs, "null") + "}";
    }
    out += "]}";
  }
  return out + "]}\n";
}

}  // namespace tonelark

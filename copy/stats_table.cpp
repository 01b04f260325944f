#include "copy/stats_table.h"

#include <cstdio>
#include <vector>

namespace tonelark {

namespace {

std::string Figures(const Tally& tally) {
  if (tally.sent == 0) {
    return "      -       ";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%5d/%-5d%3d%%", tally.right, tally.sent, Percent(tally));
  return text;
}

std::string Bar(const Tally& tally) {
  if (tally.sent == 0) {
    return "";
  }
  const int filled = (Percent(tally) * kStatsBarWidth + 50) / 100;
  return std::string(filled, '#') + std::string(kStatsBarWidth - filled, '.');
}

// The characters of the history, in the teaching order, then any others.
std::vector<char> Signs(const std::map<char, Tally>& all, const CodeTables& tables) {
  std::vector<char> signs;
  std::map<char, Tally> rest = all;
  for (int i = 1; i <= kLastSignEntry; ++i) {
    const char sign = tables.learnOrder(i)[0];
    if (rest.erase(sign) != 0) {
      signs.push_back(sign);
    }
  }
  for (const auto& [sign, tally] : rest) {
    signs.push_back(sign);
  }
  return signs;
}

}  // namespace

std::string StatsTable(const History& history, const CodeTables& tables) {
  if (history.sessions.empty()) {
    return "No copy practice yet: the history holds no session.\n";
  }
  const std::map<char, Tally> all = AllTallies(history);
  const std::map<char, Tally> recent = RecentTallies(history, kStatsRecentSessions);
  std::string out = std::to_string(history.sessions.size()) +
                    (history.sessions.size() == 1 ? " session" : " sessions") + " of copy practice\n\n";
  out += "char  all sessions    last five\n";
  for (char sign : Signs(all, tables)) {
    const auto found = recent.find(sign);
    const Tally last = found == recent.end() ? Tally{} : found->second;
    std::string line =
        std::string("  ") + sign + "   " + Figures(all.at(sign)) + "  " + Figures(last) + "  " + Bar(last);
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    out += line + "\n";
  }
  Tally total;
  for (const auto& [sign, tally] : all) {
    total += tally;
  }
  Tally last_total;
  for (const auto& [sign, tally] : recent) {
    last_total += tally;
  }
  out += "  all " + Figures(total) + "  " + Figures(last_total) + "\n";
  return out;
}

SessionFigures CopyFigures(const SessionRecord& record) {
  SessionFigures figures;
  figures.startedAt = record.startedAt;
  figures.drill = "copy";
  figures.wpm = record.wpm;
  const Tally total = record.Total();
  figures.right = total.right;
  figures.sent = total.sent;
  for (const auto& [sign, tally] : record.perChar) {
    figures.chars.push_back({sign, tally.right, tally.sent, std::nullopt});
  }
  return figures;
}

}  // namespace tonelark

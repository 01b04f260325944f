/*
 * Renders the history as practice figures, in a table or in sentences, and turns one record into
 * SessionFigures. Both forms take their numbers from AllTallies and RecentTallies and their order
 * from Signs, so they agree with each other. Sending practice goes through the same code:
 * SendingHistory puts its sessions where the copy sessions normally stand. The public functions
 * deal with an empty history first, so the table and sentence builders have at least one session.
 */
#include "copy/stats_table.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "shell/plain_mode.h"

namespace tonelark {

namespace {

// "right/sent pct%" with both counts `digits` wide; a "-" where nothing
// was sent.
std::string Figures(const Tally& tally, int digits) {
  // Nothing sent means there is no percentage to work out, so this case is left before Percent is
  // called.
  if (tally.sent == 0) {
    return std::string(digits + 1, ' ') + "-" + std::string(digits + 4, ' ');
  }
  char text[64];
  // The right count is set flush right and the sent count flush left, so the slashes line up down
  // the column. With 5 digits, 12/12 has three blanks before it and three after it, then 100%.
  std::snprintf(text, sizeof text, "%*d/%-*d%3d%%", digits, tally.right, digits, tally.sent, Percent(tally));
  return text;
}

// The width of a column's counts: one more than the digits of its largest,
// the total's sent, so a blank always parts it from the percentage; never
// less than five.
int CountDigits(const Tally& total) {
  constexpr int kLeastDigits = 5;
  // A total of 480 has 3 digits and would need 4, so the least width of 5 holds; 123456 has 6 and
  // gets 7.
  return std::max<int>(kLeastDigits, static_cast<int>(std::to_string(total.sent).size()) + 1);
}

std::string Bar(const Tally& tally) {
  if (tally.sent == 0) {
    return "";
  }
  // Adding 50 before the division rounds to the nearest mark instead of down: were the width 20,
  // 88 % would give (1760 + 50) / 100 = 18. The percentage must lie within 0 to 100, or one of the
  // two lengths below turns negative.
  const int filled = (Percent(tally) * kStatsBarWidth + 50) / 100;
  return std::string(filled, '#') + std::string(kStatsBarWidth - filled, '.');
}

// The characters of the history, in the teaching order, then any others.
std::vector<char> Signs(const std::map<char, Tally>& all, const CodeTables& tables) {
  std::vector<char> signs;
  // A copy to cross off from: a character found in the teaching order is erased as it is listed,
  // so it cannot appear twice, and what remains follows in the map's order.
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

constexpr char kNoSession[] = "No copy practice yet: the history holds no session.\n";

std::string SessionCount(const History& history, std::string_view practice) {
  return std::to_string(history.sessions.size()) + (history.sessions.size() == 1 ? " session" : " sessions") +
         " of " + std::string(practice);
}

Tally Sum(const std::map<char, Tally>& tallies) {
  Tally total;
  for (const auto& [sign, tally] : tallies) {
    total += tally;
  }
  return total;
}

// A character not sent in the recent sessions gives a zero tally, which is shown as nothing sent.
Tally Found(const std::map<char, Tally>& tallies, char sign) {
  const auto found = tallies.find(sign);
  return found == tallies.end() ? Tally{} : found->second;
}

std::string PracticeTable(const History& history, const CodeTables& tables, std::string_view practice) {
  const std::map<char, Tally> all = AllTallies(history);
  const std::map<char, Tally> recent = RecentTallies(history, kStatsRecentSessions);
  std::string out = SessionCount(history, practice) + "\n\n";
  const Tally total = Sum(all);
  const Tally last_total = Sum(recent);
  // The widths come from the totals because no single character can have been sent more often than
  // all together, so one width fits the whole column.
  const int all_digits = CountDigits(total);
  const int last_digits = CountDigits(last_total);
  const std::string all_heading = "all sessions";
  // With 5 digits the heading is padded to 2 * 5 + 6 = 16, which leaves 4 blanks after its 12
  // letters. The least width in CountDigits also keeps this difference from going below zero.
  out += "char  " + all_heading + std::string(2 * all_digits + 6 - all_heading.size(), ' ') + "last five\n";
  for (char sign : Signs(all, tables)) {
    const Tally last = Found(recent, sign);
    // at() cannot throw here, since Signs lists only characters that `all` holds. The bar shows
    // the recent sessions, not the whole history.
    std::string line = std::string("  ") + sign + "   " + Figures(all.at(sign), all_digits) + "  " +
                       Figures(last, last_digits) + "  " + Bar(last);
    // A character without recent figures has an empty bar and would leave a tail of blanks.
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    out += line + "\n";
  }
  out += "  all " + Figures(total, all_digits) + "  " + Figures(last_total, last_digits) + "\n";
  return out;
}

std::string PracticeSentences(const History& history, const CodeTables& tables, std::string_view practice) {
  const std::map<char, Tally> all = AllTallies(history);
  const std::map<char, Tally> recent = RecentTallies(history, kStatsRecentSessions);
  // Shared by the characters and the closing total, so that all the sentences have the same shape.
  const auto line = [](std::string_view what, const Tally& ever, const Tally& last) {
    return ScoreSentence(what, ever.right, ever.sent) + "; last five: " + ScoreWords(last.right, last.sent) +
           ".\n";
  };
  std::string out = SessionCount(history, practice) + ".\n";
  out += "Each character over all sessions, then over the last five:\n";
  for (char sign : Signs(all, tables)) {
    out += line(std::string(1, sign), all.at(sign), Found(recent, sign));
  }
  out += line("All characters", Sum(all), Sum(recent));
  return out;
}

// The sending sessions alone, as the copy figures read their sessions.
History SendingHistory(const History& history) {
  // The tallies and the session count read `sessions` alone, so the sending sessions are copied
  // there; the lines and the damage count stay empty and are not used by the figures.
  History sending;
  sending.sessions = history.sendingSessions;
  return sending;
}

}  // namespace

std::string StatsTable(const History& history, const CodeTables& tables) {
  return history.sessions.empty() ? kNoSession : PracticeTable(history, tables, "copy practice");
}

std::string StatsSentences(const History& history, const CodeTables& tables) {
  return history.sessions.empty() ? kNoSession : PracticeSentences(history, tables, "copy practice");
}

std::string SendingStatsTable(const History& history, const CodeTables& tables) {
  // Unlike the copy figures, which say that there is no session, this gives an empty text, so a
  // learner who never keyed sees nothing about sending.
  if (history.sendingSessions.empty()) {
    return "";
  }
  return PracticeTable(SendingHistory(history), tables, "sending practice");
}

std::string SendingStatsSentences(const History& history, const CodeTables& tables) {
  if (history.sendingSessions.empty()) {
    return "";
  }
  return PracticeSentences(SendingHistory(history), tables, "sending practice");
}

SessionFigures CopyFigures(const SessionRecord& record) {
  SessionFigures figures;
  figures.startedAt = record.startedAt;
  figures.drill = record.sending ? "sending" : "copy";
  figures.wpm = record.wpm;
  // The totals are summed from the same tallies that are listed below, so they always match the
  // characters' counts.
  const Tally total = record.Total();
  figures.right = total.right;
  figures.sent = total.sent;
  for (const auto& [sign, tally] : record.perChar) {
    // The last value is left empty, as a session record keeps nothing but counts for a character.
    figures.chars.push_back({sign, tally.right, tally.sent, std::nullopt});
  }
  return figures;
}

}  // namespace tonelark

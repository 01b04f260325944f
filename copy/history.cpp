/*
 * Turns session records into lines of text and back, and reads and extends the file that holds
 * them. On the way in, ReadHistory takes the whole file, ParseHistory cuts it into lines, and
 * ParseSession makes records of those that are not comments, blank or another drill's; tallies are
 * then summed from the records. On the way out, SaveSession formats a record and AppendSessionLine
 * adds it inside Disk::Update. FormatSession and ParseSession must agree on the fields, or saved
 * sessions come back as damaged lines.
 */
#include "copy/history.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace tonelark {

namespace {

// The words are views into `line`, so its text must outlive them. Runs of blanks and tabs count as
// one gap, and a blank line gives no words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) {
      break;
    }
    // After the last word the search gives npos, which min turns into the end of the line.
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

std::optional<int> Count(std::string_view text) {
  int value = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "12x" stops early, an empty text or a value too big for
  // int sets err, and "-3" parses but is refused as negative.
  if (err != std::errc() || end != text.data() + text.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

// "a/b" with 0 <= a <= b.
std::optional<Tally> Fraction(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<int> right = Count(text.substr(0, slash));
  const std::optional<int> sent = Count(text.substr(slash + 1));
  // "8/9" passes, and so does "0/0"; "9/8" is refused, so a parsed tally never has more right than
  // sent.
  if (!right || !sent || *right > *sent) {
    return std::nullopt;
  }
  return Tally{*right, *sent};
}

std::string WpmText(float wpm) {
  char text[32];
  // %g drops needless zeros: 20 is written as "20" and 12.5 as "12.5".
  std::snprintf(text, sizeof text, "%g", static_cast<double>(wpm));
  return text;
}

bool IsCommentOrBlank(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

std::string ReadAll(InFile& in) {
  std::string text;
  // A negative value from Get ends the loop; a zero byte is kept like any other.
  for (int byte = in.Get(); byte >= 0; byte = in.Get()) {
    text += static_cast<char>(byte);
  }
  return text;
}

}  // namespace

std::optional<std::string> HistoryFolder(const char* xdgDataHome, const char* home) {
  // An empty string fails the '/' test on its terminating zero, so it falls through to HOME just
  // as an unset variable does.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    return std::string(xdgDataHome) + "/tonelark";
  }
  if (home != nullptr && home[0] == '/') {
    return std::string(home) + "/.local/share/tonelark";
  }
  return std::nullopt;
}

Tally SessionRecord::Total() const {
  Tally total;
  for (const auto& [sign, tally] : perChar) {
    total += tally;
  }
  return total;
}

// ParseSession reads this line back by splitting at blanks, so startedAt must be one word without
// '=', and the material one word too. Fields at their default, such as Koch level 0, are left out
// and come back as that default.
std::string FormatSession(const SessionRecord& record) {
  std::string line =
      record.startedAt + (record.sending ? " kind=sending" : "") + " wpm=" + WpmText(record.wpm);
  if (record.kochLevel > 0) {
    line += " koch=" + std::to_string(record.kochLevel);
  }
  line += " groups=" + std::to_string(record.groupsDone) + "/" + std::to_string(record.groupsPlanned);
  if (!record.material.empty()) {
    line += " material=" + record.material + " whole=" + std::to_string(record.whole.right) + "/" +
            std::to_string(record.whole.sent);
  }
  for (const auto& [sign, tally] : record.perChar) {
    line += " ";
    line += sign;
    line += "=" + std::to_string(tally.right) + "/" + std::to_string(tally.sent);
  }
  return line;
}

std::optional<SessionRecord> ParseSession(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  // A first word with '=' is a field, which means the start time is lacking.
  if (words.empty() || words[0].find('=') != std::string_view::npos) {
    return std::nullopt;
  }
  SessionRecord record;
  record.startedAt = std::string(words[0]);
  bool have_wpm = false;
  bool have_groups = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::size_t equals = words[i].find('=');
    if (equals == std::string_view::npos || equals == 0) {
      return std::nullopt;
    }
    const std::string_view name = words[i].substr(0, equals);
    const std::string_view value = words[i].substr(equals + 1);
    // The length of the name tells characters from fields: "E=12/12" is a tally for E, "koch=6" a
    // setting.
    if (name.size() == 1) {
      const std::optional<Tally> tally = Fraction(value);
      // emplace does not replace an entry, so a character listed twice makes the line damaged
      // instead of one tally hiding the other.
      if (!tally || !record.perChar.emplace(name[0], *tally).second) {
        return std::nullopt;
      }
    } else if (name == "wpm") {
      float wpm = 0;
      const auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), wpm);
      // Written as !(wpm > 0) so that NaN, which compares false with everything, is refused along
      // with zero and negative speeds.
      if (err != std::errc() || end != value.data() + value.size() || !(wpm > 0)) {
        return std::nullopt;
      }
      record.wpm = wpm;
      have_wpm = true;
    } else if (name == "koch") {
      const std::optional<int> level = Count(value);
      if (!level || *level < 1) {
        return std::nullopt;
      }
      record.kochLevel = *level;
    } else if (name == "kind") {
      record.sending = value == "sending";
    } else if (name == "groups") {
      const std::optional<Tally> groups = Fraction(value);
      if (!groups) {
        return std::nullopt;
      }
      record.groupsDone = groups->right;
      record.groupsPlanned = groups->sent;
      have_groups = true;
    } else if (name == "material") {
      record.material = std::string(value);
    } else if (name == "whole") {
      const std::optional<Tally> whole = Fraction(value);
      if (!whole) {
        return std::nullopt;
      }
      record.whole = *whole;
    }
    // Other names are left for later versions to give a meaning.
  }
  // Speed and groups are the two fields a session cannot do without; the rest keep the record's
  // defaults.
  if (!have_wpm || !have_groups) {
    return std::nullopt;
  }
  return record;
}

bool IsDrillLine(std::string_view line) {
  for (std::string_view word : Words(line)) {
    if (word.substr(0, 6) == "drill=") {
      return true;
    }
  }
  return false;
}

History ParseHistory(std::string_view text) {
  History history;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::string_view line =
        text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    // The next start is set before the line is trimmed. Text that ends in a line feed leaves `at`
    // at the size, so no empty last line is added.
    at = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    history.lines.emplace_back(line);
    // Tested before ParseSession, which would otherwise count comments and drill lines as damaged
    // or take a drill's line for a copy session.
    if (IsCommentOrBlank(line) || IsDrillLine(line)) {
      continue;
    }
    if (std::optional<SessionRecord> record = ParseSession(line)) {
      (record->sending ? history.sendingSessions : history.sessions).push_back(std::move(*record));
    } else {
      ++history.damagedLines;
    }
  }
  return history;
}

HistoryRead ReadHistory(Disk& disk, const std::string& path) {
  HistoryRead result;
  try {
    std::unique_ptr<InFile> in = disk.OpenRead(path);
    result.history = ParseHistory(ReadAll(*in));
    result.state = HistoryState::kRead;
  } catch (const BasicError& e) {
    // A missing file or folder is the normal first run. Any other failure is kept apart, since a
    // history may be there that must not be written over.
    if (e.code() == kFileNotFound || e.code() == kPathNotFound) {
      result.state = HistoryState::kMissing;
    } else {
      result.state = HistoryState::kUnreadable;
      result.problem = e.what();
    }
  }
  return result;
}

std::optional<std::string> AppendSessionLine(Disk& disk, const std::string& path, const std::string& line) {
  try {
    disk.Update(path, [&](const std::optional<std::string>& current) {
      std::string text = current.value_or(std::string(kHistoryHeader) + "\n");
      // A last line without a line end gets one first, or the new session would run on from it and
      // damage both.
      if (!text.empty() && text.back() != '\n') {
        text += '\n';
      }
      return text + line + "\n";
    });
    return std::nullopt;
  } catch (const BasicError& e) {
    return std::string(e.what());
  }
}

std::optional<std::string> SaveSession(Disk& disk, const std::string& path, const SessionRecord& record) {
  return AppendSessionLine(disk, path, FormatSession(record));
}

std::map<char, Tally> RecentTallies(const History& history, std::size_t count) {
  std::map<char, Tally> tallies;
  // The sizes are unsigned, so the comparison guards the subtraction: 7 sessions with a count of 5
  // start at index 2, while 3 sessions start at 0 instead of wrapping below zero.
  const std::size_t first = history.sessions.size() > count ? history.sessions.size() - count : 0;
  for (std::size_t i = first; i < history.sessions.size(); ++i) {
    for (const auto& [sign, tally] : history.sessions[i].perChar) {
      tallies[sign] += tally;
    }
  }
  return tallies;
}

std::map<char, Tally> AllTallies(const History& history) {
  return RecentTallies(history, history.sessions.size());
}

}  // namespace tonelark

// The copy history: one line per session in a text file under the learner's
// data folder, read at the start of a session (for the weights and the Koch
// level). A session's line is added at its end by AppendSessionLine: the
// history is read again and saved with the line added while no other
// session's save can come between (Disk::Update), so sessions that run at
// the same time all keep their lines, and a crash or a full disk leaves the
// old history as it was. Lines that cannot be read as a session are kept as
// they stand.
//
//   # Tonelark copy practice: one session a line
//   2026-12-23T17:45:12Z wpm=20 koch=6 groups=20/20 E=12/12 T=8/9 A=3/5
//
// After the start time come fields name=value: wpm, the keyed speed; koch,
// the Koch level of the session (absent when the characters were named);
// groups, done/planned; material (words or calls, absent for groups of
// characters) and whole, those copied without a fault / sent; then
// right/sent of each character sent. A session of sending practice
// (`tonelark key`) has kind=sending after the time: its groups are the
// targets keyed, right/sent what the decoder read of them.
//
// The other drills keep their sessions in the same file, each line marked by
// a field drill=NAME after the start time; copy practice keeps them as they
// stand and reads nothing from them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "copy/summary.h"
#include "platform/pc.h"

namespace tonelark {

inline constexpr char kHistoryFileName[] = "copy-history";
inline constexpr char kHistoryHeader[] = "# Tonelark copy practice: one session a line";

// Where the history lives: $XDG_DATA_HOME/tonelark/, or
// ~/.local/share/tonelark/ when XDG_DATA_HOME is unset, empty or not an
// absolute path. Nothing when neither can be had (no HOME either).
std::optional<std::string> HistoryFolder(const char* xdgDataHome, const char* home);

struct SessionRecord {
  std::string startedAt;
  float wpm = 0;
  int kochLevel = 0;  // 0: the characters were named
  int groupsDone = 0;
  int groupsPlanned = 0;
  std::map<char, Tally> perChar;
  bool sending = false;  // sending practice, not copy
  std::string material;  // "words" or "calls"; empty for groups of characters
  Tally whole;           // of words or calls: those copied without a fault / sent

  Tally Total() const;
  bool completed() const { return groupsDone >= groupsPlanned; }
};

std::string FormatSession(const SessionRecord& record);
// Nothing for a line that is no session (a damaged one).
std::optional<SessionRecord> ParseSession(std::string_view line);

// A line of another drill: one of its fields is drill=NAME.
bool IsDrillLine(std::string_view line);

struct History {
  std::vector<std::string> lines;              // every line as read, without its line end
  std::vector<SessionRecord> sessions;         // the copy sessions among them, oldest first
  std::vector<SessionRecord> sendingSessions;  // and those of sending practice
  int damagedLines = 0;  // lines that are neither a session, a drill's, a comment nor blank
};

// Reads a history's text (LF or CR LF line ends; a last line without one).
History ParseHistory(std::string_view text);

enum class HistoryState {
  kMissing,     // no file yet
  kRead,        // read (maybe with damaged lines)
  kUnreadable,  // there, but it could not be read: it must not be rewritten
};

struct HistoryRead {
  History history;
  HistoryState state = HistoryState::kMissing;
  std::string problem;  // why it is unreadable
};

HistoryRead ReadHistory(Disk& disk, const std::string& path);

// Adds `line` (one session, without its line end) to the history at
// `path`, after every line it holds by then, a header first for a new file.
// Returns why it failed, with the old file left untouched; nothing on
// success. For every mode that keeps a line per session in the history.
std::optional<std::string> AppendSessionLine(Disk& disk, const std::string& path, const std::string& line);

// AppendSessionLine with the record's line.
std::optional<std::string> SaveSession(Disk& disk, const std::string& path, const SessionRecord& record);

// Right and sent per character over the last `count` sessions (all of them
// when there are fewer).
std::map<char, Tally> RecentTallies(const History& history, std::size_t count);
std::map<char, Tally> AllTallies(const History& history);

}  // namespace tonelark

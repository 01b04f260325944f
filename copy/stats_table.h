// `tonelark stats`: the copy history as a table for the terminal, per
// character right / sent and the percentage over every session and over the
// last five, with a bar of the last five's percentage.
#pragma once

#include <string>

#include "common/progress.h"
#include "copy/history.h"
#include "engine/code_table.h"

namespace tonelark {

// How many of the latest sessions the second column covers.
inline constexpr std::size_t kStatsRecentSessions = 5;
// The bar's width in characters: one for each 5 %.
inline constexpr int kStatsBarWidth = 20;

// The table, every line ended by "\n"; characters in the teaching order,
// any others after them. For a history without sessions, the one line that
// says so.
std::string StatsTable(const History& history, const CodeTables& tables);

// A copy session's figures for the progress chart and the exports.
SessionFigures CopyFigures(const SessionRecord& record);

// The same figures in plain sentences, one a line, for a screen reader or a
// braille display: "E: 18 of 20 right, 90 percent; last five: 9 of 10
// right, 90 percent". Same order; every line ended by "\n".
std::string StatsSentences(const History& history, const CodeTables& tables);

// The same table and sentences for the sessions of sending practice (what
// the decoder read right of what was to be keyed); nothing when there are
// none.
std::string SendingStatsTable(const History& history, const CodeTables& tables);
std::string SendingStatsSentences(const History& history, const CodeTables& tables);

}  // namespace tonelark

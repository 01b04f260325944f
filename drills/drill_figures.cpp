/*
 * Turns a parsed history line of a drill into the figures for the progress chart. DrillFigures
 * fills in what the drills share, then hands a copy to the reader for that drill, which adds its
 * own results. A missing or unreadable value that a reader needs makes the whole line yield
 * nothing, so half-filled figures never reach the caller.
 */
#include "drills/drill_figures.h"

#include <charconv>
#include <string>
#include <string_view>

#include "drills/icr_figures.h"

namespace tonelark {

namespace {

// A whole number or a decimal, not negative, and nothing else.
template <typename T>
std::optional<T> Number(std::string_view text) {
  T value{};
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so the end check is what rejects
  // "12x".
  if (text.empty() || err != std::errc() || end != text.data() + text.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

template <typename T>
std::optional<T> NumberField(const DrillLine& line, const std::string& name) {
  const auto found = line.fields.find(name);
  return found == line.fields.end() ? std::nullopt : Number<T>(found->second);
}

// The done part of a "done/planned" field.
std::optional<int> DoneField(const DrillLine& line, const std::string& name) {
  const auto found = line.fields.find(name);
  if (found == line.fields.end()) {
    return std::nullopt;
  }
  // "12/50" gives 12. Without a slash find returns npos, and substr then takes the whole text.
  return Number<int>(std::string_view(found->second).substr(0, found->second.find('/')));
}

std::optional<SessionFigures> CallsFigures(const DrillLine& line, SessionFigures figures) {
  const std::optional<int> done = DoneField(line, "calls");
  const std::optional<int> right = NumberField<int>(line, "right");
  const std::optional<int> score = NumberField<int>(line, "score");
  const std::optional<float> top = NumberField<float>(line, "top");
  // More right than done cannot come from a real session, so such a line counts as unreadable.
  if (!done || !right || !score || !top || *right > *done) {
    return std::nullopt;
  }
  figures.right = *right;
  figures.sent = *done;
  figures.score = score;
  figures.topWpm = top;
  return figures;
}

std::optional<SessionFigures> IcrSessionFigures(const DrillLine& line, SessionFigures figures) {
  for (const auto& [name, value] : line.fields) {
    // Fields with a one-character name hold that character's tries; longer names such as "wpm" are
    // passed over.
    if (name.size() != 1) {
      continue;
    }
    const std::optional<std::vector<IcrTry>> tries = ParseTries(value);
    if (!tries) {
      return std::nullopt;
    }
    CharFigures c{name[0], 0, static_cast<int>(tries->size()), MedianMs(*tries)};
    for (const IcrTry& t : *tries) {
      c.right += t.right ? 1 : 0;
    }
    figures.right += c.right;
    figures.sent += c.sent;
    figures.chars.push_back(c);
  }
  return figures;
}

}  // namespace

// A drill added here also needs its branch in DrillFigures.
bool KnownDrill(const DrillLine& line) { return line.drill == "calls" || line.drill == "icr"; }

std::optional<SessionFigures> DrillFigures(const DrillLine& line) {
  SessionFigures figures;
  figures.startedAt = line.startedAt;
  figures.drill = line.drill;
  const std::optional<float> wpm = NumberField<float>(line, "wpm");
  if (!wpm) {
    return std::nullopt;
  }
  figures.wpm = *wpm;
  if (line.drill == "calls") {
    return CallsFigures(line, figures);
  }
  if (line.drill == "icr") {
    return IcrSessionFigures(line, figures);
  }
  return std::nullopt;
}

}  // namespace tonelark

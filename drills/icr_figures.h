// The figures of instant character recognition: the tries of each character
// (right or wrong, and how fast), their median and 90th percentile, the
// weights that draw the slow and the wrong more often, and the "known" rule.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonelark {

// One try: the key was right or wrong; a right one's response time in
// milliseconds from the end of the character, the reaction time taken off.
struct IcrTry {
  bool right = false;
  int ms = 0;
};

using IcrTries = std::map<char, std::vector<IcrTry>>;  // oldest first

// Of the right tries' times: the median (the mean of the middle two of an
// even count) and the 90th percentile (the nearest rank: the smallest time
// at or above which no more than a tenth lie). Nothing without a right try.
std::optional<int> MedianMs(const std::vector<IcrTry>& tries);
std::optional<int> Percentile90Ms(const std::vector<IcrTry>& tries);

// How many of a character's latest tries the "known" rule and the weights
// look at.
inline constexpr std::size_t kIcrRecentTries = 20;
// "Known": of the last kIcrRecentTries tries (there must be that many), at
// least 95 % right, with a median under 500 ms.
inline constexpr int kKnownPercent = 95;
inline constexpr int kKnownMedianMs = 500;
bool IsKnown(const std::vector<IcrTry>& tries);

// A character's draw weight from its last kIcrRecentTries tries:
// kIcrWeightFloor + the share wrong + the slowness (the median over
// kIcrSlowMs, at most 1). A character not tried yet counts as half wrong and
// half slow. The floor keeps every character coming.
inline constexpr double kIcrWeightFloor = 0.2;
inline constexpr int kIcrSlowMs = 1000;
double IcrWeight(const std::vector<IcrTry>& tries);

// A history field's value: the tries in order, each its milliseconds or "x"
// for a wrong key, comma-separated ("412,380,x,455"). Nothing for a value
// that is not such a list.
std::string FormatTries(const std::vector<IcrTry>& tries);
std::optional<std::vector<IcrTry>> ParseTries(std::string_view value);

}  // namespace tonelark

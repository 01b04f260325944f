/*
 * Computes the numbers behind the drill's draw and its verdicts, and converts tries to and from
 * their history text. The functions keep no state and take tries oldest first; IsKnown and
 * IcrWeight cut the list to its latest part before they ask for a median, whereas MedianMs and
 * Percentile90Ms use everything they are given.
 */
#include "drills/icr_figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tonelark {

namespace {

std::vector<int> RightTimes(const std::vector<IcrTry>& tries) {
  std::vector<int> times;
  for (const IcrTry& t : tries) {
    if (t.right) {
      times.push_back(t.ms);
    }
  }
  std::sort(times.begin(), times.end());
  return times;
}

// A shorter list comes back whole; of 23 tries the first 3 are left out.
std::vector<IcrTry> Latest(const std::vector<IcrTry>& tries) {
  const std::size_t first = tries.size() > kIcrRecentTries ? tries.size() - kIcrRecentTries : 0;
  return {tries.begin() + static_cast<std::ptrdiff_t>(first), tries.end()};
}

}  // namespace

std::optional<int> MedianMs(const std::vector<IcrTry>& tries) {
  const std::vector<int> times = RightTimes(tries);
  if (times.empty()) {
    return std::nullopt;
  }
  const std::size_t n = times.size();
  if (n % 2 == 1) {
    return times[n / 2];
  }
  // Times of 380, 412, 455 and 500 give 433.5, rounded to 434.
  return static_cast<int>(std::lround((times[n / 2 - 1] + times[n / 2]) / 2.0));
}

std::optional<int> Percentile90Ms(const std::vector<IcrTry>& tries) {
  const std::vector<int> times = RightTimes(tries);
  if (times.empty()) {
    return std::nullopt;
  }
  // Of 20 times the rank is 18, so index 17; of 7 it is 6.3, rounded up to 7, the slowest.
  const auto rank = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(times.size())));
  return times[std::max<std::size_t>(rank, 1) - 1];
}

bool IsKnown(const std::vector<IcrTry>& tries) {
  if (tries.size() < kIcrRecentTries) {
    return false;
  }
  const std::vector<IcrTry> latest = Latest(tries);
  const auto right = std::count_if(latest.begin(), latest.end(), [](const IcrTry& t) { return t.right; });
  const std::optional<int> median = MedianMs(latest);
  // Whole numbers keep the limit exact: 19 of 20 gives 1900 against 1900 and passes, 18 fails. A
  // median of exactly 500 fails too.
  return right * 100 >= kKnownPercent * static_cast<long>(latest.size()) && median &&
         *median < kKnownMedianMs;
}

double IcrWeight(const std::vector<IcrTry>& tries) {
  if (tries.empty()) {
    return kIcrWeightFloor + 0.5 + 0.5;
  }
  const std::vector<IcrTry> latest = Latest(tries);
  const auto wrong = std::count_if(latest.begin(), latest.end(), [](const IcrTry& t) { return !t.right; });
  const double wrong_share = static_cast<double>(wrong) / static_cast<double>(latest.size());
  const std::optional<int> median = MedianMs(latest);
  // Without a right try there is no median, and the slowness is full: all wrong weighs 2.2. Two
  // wrong of 20 with a median of 600 weigh 0.9.
  const double slowness = median ? std::min(1.0, static_cast<double>(*median) / kIcrSlowMs) : 1.0;
  return kIcrWeightFloor + wrong_share + slowness;
}

std::string FormatTries(const std::vector<IcrTry>& tries) {
  std::string text;
  for (const IcrTry& t : tries) {
    if (!text.empty()) {
      text += ',';
    }
    text += t.right ? std::to_string(t.ms) : "x";
  }
  return text;
}

std::optional<std::vector<IcrTry>> ParseTries(std::string_view value) {
  std::vector<IcrTry> tries;
  std::size_t at = 0;
  // The `<=` gives a trailing comma or an empty value one last empty item, which is then refused.
  while (at <= value.size()) {
    const std::size_t comma = std::min(value.find(',', at), value.size());
    const std::string_view item = value.substr(at, comma - at);
    if (item == "x") {
      tries.push_back({false, 0});
    } else {
      int ms = 0;
      const auto [end, err] = std::from_chars(item.data(), item.data() + item.size(), ms);
      // from_chars stops at the first non-digit and accepts a minus sign, hence the checks on the
      // end and on the sign.
      if (item.empty() || err != std::errc() || end != item.data() + item.size() || ms < 0) {
        return std::nullopt;
      }
      tries.push_back({true, ms});
    }
    at = comma + 1;
  }
  return tries;
}

}  // namespace tonelark

// What one copy session adds up to: right and sent per character, what was
// typed for what, and the figures the end window shows.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/marking.h"

namespace tonelark {

struct Tally {
  int right = 0;
  int sent = 0;

  Tally& operator+=(const Tally& other) {
    right += other.right;
    sent += other.sent;
    return *this;
  }
  bool operator==(const Tally&) const = default;
};

// Whole per cent, halves up; 0 when nothing was sent.
int Percent(const Tally& tally);

// At least 90 % right (and something sent): the mark that moves a Koch
// learner on to the next character.
bool PassesKochStep(const Tally& tally);

// One typed-for-sent pair and how often it happened.
struct Confusion {
  char sent;
  char typed;
  int count;
};

class SessionTally {
 public:
  // Counts one marked group.
  void Add(const std::vector<Mark>& marks);

  const std::map<char, Tally>& perChar() const { return per_char_; }
  int groups() const { return groups_; }
  // Groups (words, calls) copied without a fault, of those counted.
  Tally whole() const { return {whole_right_, groups_}; }
  Tally Total() const;

  // The `most` most frequent pairs, most frequent first, then in the order
  // of the sent and typed characters.
  std::vector<Confusion> MostConfused(std::size_t most) const;

 private:
  std::map<char, Tally> per_char_;
  std::map<std::pair<char, char>, int> confusions_;
  int groups_ = 0;
  int whole_right_ = 0;
};

// Words a minute copied right: the keyed speed times the share of
// characters right, to a tenth.
float CopySpeedWpm(float keyedWpm, const Tally& total);

}  // namespace tonelark

/*
 * Paddle events become timed key changes, queued in changes_ until TakeChanges empties it. In the
 * iambic modes a press starts an element only from idle; from then on Advance steps through mark,
 * space and the next choice. In straight mode the phase stays idle, so Advance does nothing.
 */
#include "sending/paddle_keyer.h"

#include <utility>

namespace tonelark {

namespace {

Paddle Other(Paddle paddle) { return paddle == Paddle::kDit ? Paddle::kDah : Paddle::kDit; }

}  // namespace

void PaddleKeyer::Press(Paddle paddle, double at_s) {
  // Runs first so that elements due by at_s are chosen with the paddles as they stood before this
  // press.
  Advance(at_s);
  if (held(paddle)) {
    return;
  }
  held(paddle) = true;
  if (mode_ == KeyerMode::kStraight) {
    changes_.push_back({at_s, true});
    return;
  }
  if (phase_ == Phase::kIdle) {
    StartElement(paddle, at_s);
  } else {
    Remember(paddle);
  }
}

void PaddleKeyer::Release(Paddle paddle, double at_s) {
  Advance(at_s);
  if (!held(paddle)) {
    return;
  }
  held(paddle) = false;
  if (mode_ == KeyerMode::kStraight) {
    changes_.push_back({at_s, false});
  }
}

void PaddleKeyer::Remember(Paddle pressed) {
  if (phase_ != Phase::kIdle && pressed != sending_) {
    memory_ = pressed;
  }
}

void PaddleKeyer::StartElement(Paddle paddle, double at_s) {
  sending_ = paddle;
  phase_ = Phase::kMark;
  phase_ends_ = at_s + (paddle == Paddle::kDit ? dit_s_ : 3 * dit_s_);
  changes_.push_back({at_s, true});
  // Iambic B counts a paddle already down as pressed during the element.
  if (mode_ == KeyerMode::kIambicB && held(Other(paddle))) {
    memory_ = Other(paddle);
  }
}

std::optional<Paddle> PaddleKeyer::NextElement() {
  // The exchange empties the memory, so a remembered paddle gives one element, not a run.
  if (std::optional<Paddle> remembered = std::exchange(memory_, std::nullopt)) {
    return remembered;
  }
  if (dit_held_ && dah_held_) {
    // sending_ still names the element just finished, which makes a squeeze alternate.
    return Other(sending_);
  }
  if (dit_held_) {
    return Paddle::kDit;
  }
  if (dah_held_) {
    return Paddle::kDah;
  }
  return std::nullopt;
}

void PaddleKeyer::Advance(double now_s) {
  while (phase_ != Phase::kIdle && phase_ends_ <= now_s) {
    if (phase_ == Phase::kMark) {
      changes_.push_back({phase_ends_, false});
      phase_ = Phase::kSpace;
      // Counts from the planned end, not now_s, so a late call adds no drift: with a 0.06 s dit, a
      // dah begun at 0 ends at 0.18 and its space at 0.24.
      phase_ends_ += dit_s_;
      continue;
    }
    const double at = phase_ends_;
    phase_ = Phase::kIdle;
    if (const std::optional<Paddle> next = NextElement()) {
      StartElement(*next, at);
    }
  }
}

std::vector<KeyChange> PaddleKeyer::TakeChanges() { return std::exchange(changes_, {}); }

std::optional<double> PaddleKeyer::NextChange() const {
  if (phase_ == Phase::kIdle) {
    return std::nullopt;
  }
  return phase_ends_;
}

}  // namespace tonelark

// Turns what the learner does with a key or paddles into the key-down and
// key-up times that sound the sidetone and feed the decoder.
//
// - straight: the key down is the tone on, as held.
// - iambic: the dit paddle keys dits and the dah paddle dahs at the keyer's
//   speed, each followed by a one-dit space; both held (a squeeze) alternate
//   them. At the end of each element's space the keyer takes, in order: an
//   element it remembered, the other paddle if both are held, the paddle
//   held. It remembers the other paddle's element when, during an element
//   (mark or space):
//     iambic-a: the other paddle was pressed anew, even if let go again;
//     iambic-b: the other paddle was down at any moment, so letting go of a
//               squeeze still sends one more element of the other kind.
//
// Pure: the output follows from the paddle times alone, so a test replays
// any stream; the session asks NextChange() when to look again.
#pragma once

#include <optional>
#include <vector>

namespace tonelark {

enum class KeyerMode { kStraight, kIambicA, kIambicB };

enum class Paddle { kDit, kDah };  // for the straight key: kDit

struct KeyChange {
  double at_s;
  bool down;
  bool operator==(const KeyChange&) const = default;
};

class PaddleKeyer {
 public:
  PaddleKeyer(KeyerMode mode, double dit_s) : mode_(mode), dit_s_(dit_s) {}

  // Paddle events in time order (a repeat of the state held is ignored).
  void Press(Paddle paddle, double at_s);
  void Release(Paddle paddle, double at_s);

  // Runs the keyer up to `now_s`.
  void Advance(double now_s);

  // The key changes made since the last call, in time order.
  std::vector<KeyChange> TakeChanges();

  // When the keyer next changes the key by itself (the end of a mark or of
  // a space); nothing while it waits for a paddle.
  std::optional<double> NextChange() const;

 private:
  enum class Phase { kIdle, kMark, kSpace };

  bool& held(Paddle paddle) { return paddle == Paddle::kDit ? dit_held_ : dah_held_; }
  void StartElement(Paddle paddle, double at_s);
  void Remember(Paddle pressed);
  std::optional<Paddle> NextElement();

  KeyerMode mode_;
  double dit_s_;
  bool dit_held_ = false;
  bool dah_held_ = false;
  Phase phase_ = Phase::kIdle;
  Paddle sending_ = Paddle::kDit;
  double phase_ends_ = 0;
  std::optional<Paddle> memory_;
  std::vector<KeyChange> changes_;
};

}  // namespace tonelark

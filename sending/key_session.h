// The sending practice screen: the learner keys with a straight key or
// paddles, hears the sidetone, and sees what the decoder read, with the
// timing of the last character in the learner's own dits. In a drill a
// target (a group, a word, a call sign) stands on the sheet and what was
// keyed for it is marked under it: right green, wrong red, missing "_".
// Esc ends the session; a window then sums the fist up.
//
// Keys come in as the PC's key edges: from the terminal, or from a serial
// or input-event key that the front end merges into the same Keys.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "sending/fist_figures.h"
#include "sending/paddle_keyer.h"

namespace tonelark {

class Console;
class WindowKit;

struct SendingServices {
  Console& console;
  WindowKit& windows;
  Keys& keys;
  Clock& clock;
  Speaker& speaker;
};

// Which key edges key: the straight key (any of `straight`), or the dit and
// dah paddles.
struct KeyBindings {
  std::vector<std::string> straight = {"space", "left-ctrl"};
  std::vector<std::string> dit = {"left-ctrl"};
  std::vector<std::string> dah = {"right-ctrl"};
};

struct SendingSetup {
  KeyerMode keyer = KeyerMode::kStraight;
  double wpm = 20;  // the iambic keyer's speed, and where the decoder starts
  int hz = 700;
  KeyBindings keys{};
  std::vector<std::string> targets{};  // the drill; none: free sending
  std::string drill{};                 // what the targets are, for the intro ("groups of EISH5")
  std::string input{};                 // how the key comes in, for the intro ("the terminal")
  // Asks the terminal for key releases. Off when another source (a serial
  // key) brings the edges and the terminal is only for Esc.
  bool terminal_edges = true;
};

struct CharScore {
  int right = 0;
  int sent = 0;
};

struct SendingResult {
  std::vector<DecodedChar> chars;  // everything the decoder read
  FistFigures fist;
  std::map<char, CharScore> per_char;  // drill characters: read right / to be keyed
  int targets_done = 0;
  int targets_planned = 0;
  bool keyed = false;  // anything keyed at all
  std::string lost;    // the key's source went mid-session: the line that says so
};

// The line the intro shows where the terminal cannot report releases.
inline constexpr char kNoReleasesText[] =
    "This terminal does not report key releases, so it cannot hear a key held down.";

// Runs one session. `save` is told the result before the summary shows and
// returns the line the summary gives about the history.
SendingResult RunSendingSession(const SendingServices& services, const SendingSetup& setup,
                                const std::function<std::string(const SendingResult&)>& save);

}  // namespace tonelark

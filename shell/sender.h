// The keyer bound to the keying in force: what a mode keys with. It reads
// the settings each time, so a change in the parameters dialog counts from
// the next character on. On the same speaker it gives the sweeps that mark
// a window opening and closing, and the single tones of a refusal or an
// error.
#pragma once

#include <string_view>

#include "engine/keyer.h"
#include "engine/settings.h"
#include "engine/timing.h"
#include "platform/pc.h"

namespace tonelark {

class Sender {
 public:
  // Every reference must outlive the sender.
  Sender(Keyer& keyer, Speaker& speaker, const Settings& settings)
      : keyer_(keyer), speaker_(speaker), settings_(settings) {}

  // The settings in force and their keying, on the speed scale in force. A
  // mode that keys at another pitch or speed makes its own Keying and leaves
  // the settings alone.
  const Settings& settings() const { return settings_; }
  Keying keying() const { return KeyingFor(settings_, scale_); }
  // The trainer's own scale unless the command line asks for PARIS.
  void SetSpeedScale(SpeedScale scale) { scale_ = scale; }

  // Keyer::SendChar and Keyer::SendCode at the keying in force, or at
  // `keying`.
  void Send(std::string_view keyChar) { keyer_.SendChar(keyChar, keying()); }
  void Send(std::string_view keyChar, const Keying& keying) { keyer_.SendChar(keyChar, keying); }
  void SendCode(int entry, std::string_view echo) { keyer_.SendCode(entry, echo, keying()); }
  void SendCode(int entry, std::string_view echo, const Keying& keying) {
    keyer_.SendCode(entry, echo, keying);
  }

  // One tone outside the keying (Speaker::Tone).
  void Tone(double hz, double ticks) { speaker_.Tone(hz, ticks); }
  void SweepUp() { tonelark::SweepUp(speaker_); }
  void SweepDown() { tonelark::SweepDown(speaker_); }

 private:
  Keyer& keyer_;
  Speaker& speaker_;
  const Settings& settings_;
  SpeedScale scale_ = SpeedScale::kTrainer;
};

}  // namespace tonelark

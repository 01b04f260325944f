// The two ways to a sound card, each written on demand: the sound server's
// own protocol, and ALSA's default device where no server runs. Each gives
// nullptr, with a short reason in `*why_not` (when given), when it does not
// open by `give_up`, so that a server that does not answer never holds the
// program; neither prints anything. `clock` must outlive the speaker; the
// sound `options` need not.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/audio/sound_options.h"
#include "platform/pc.h"

namespace tonelark {

// A speaker on a sound server, which may go away (a restart) while the
// program runs; the speaker then stays silent, keeping the timing.
class ServerSpeaker : public Speaker {
 public:
  // The connection to the server has failed. Any thread; does not block.
  virtual bool ServerLost() const = 0;
};

std::unique_ptr<ServerSpeaker> OpenPulseSpeaker(Clock& clock, std::string* why_not,
                                                std::chrono::steady_clock::time_point give_up,
                                                const SoundOptions& options = {});
std::unique_ptr<Speaker> OpenAlsaSpeaker(Clock& clock, std::string* why_not,
                                         std::chrono::steady_clock::time_point give_up,
                                         const SoundOptions& options = {});

}  // namespace tonelark

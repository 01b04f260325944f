// The speakers the program runs with: the sound card, or silence that keeps
// exactly the same timing when there is none (or the learner wants quiet).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/sound_options.h"
#include "platform/pc.h"

namespace tonelark {

// News of the sound while the program runs, one sentence each time (the
// sound server went away, it is back), for the mode to show where it can.
// Called from the thread that keys.
using SoundNews = std::function<void(const std::string& news)>;

// Opens the default output device at its own rate, mono, low latency, and
// starts it; the device's start-up messages never reach the terminal.
// Blocks for at most about 1.5 seconds, however the sound server or the
// device fails to answer. nullptr, with a short reason in `*why_not` (when
// given), when no device opens and runs. On a sound server, the speaker
// connects anew at the next tone after the server has restarted, telling
// `news` (when given) of the loss and of the return. `clock` must outlive
// the speaker; every wait goes through it. The sound is as `options` say
// (which need not outlive the speaker).
std::unique_ptr<Speaker> OpenSoundSpeaker(Clock& clock, std::string* why_not, SoundNews news = {},
                                          const SoundOptions& options = {});

// Plays nothing, with the timing of a real speaker taken from `clock`, which
// must outlive it.
std::unique_ptr<Speaker> MakeSilentSpeaker(Clock& clock);

}  // namespace tonelark

// The speaker to run with: the sound device, or silence with the same
// timing when there is none or TONELARK_SOUND=off asks for quiet (tests,
// learners who want the screen only).
#pragma once

#include <memory>
#include <string>

#include "platform/audio/speakers.h"
#include "platform/pc.h"

namespace tonelark {

// Never nullptr. `notice` gets one sentence saying why the sound is off, or
// stays empty; `news` (when given) hears of the sound server going away and
// coming back while the speaker lives. `clock` must outlive the speaker. A
// sound device plays as `options` say (the tone's level, the band); silence
// keeps only the timing.
std::unique_ptr<Speaker> OpenSpeakerOrSilence(Clock& clock, std::string& notice, SoundNews news = {},
                                              const SoundOptions& options = {});

// TONELARK_SOUND=off: silence asked for, as against no sound device found.
bool SoundOffByChoice();

// What is wrong with TONELARK_SOUND, in one line, or "" when it is unset,
// empty or a value it knows (off, alsa).
std::string SoundSettingProblem();

}  // namespace tonelark

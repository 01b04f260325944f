// The speaker to run with: the sound device, or silence with the same
// timing when there is none or TONELARK_SOUND=off asks for quiet (tests,
// learners who want the screen only).
#pragma once

#include <memory>
#include <string>

#include "platform/audio/tone_synth.h"
#include "platform/pc.h"

namespace tonelark {

// Never nullptr. `notice` gets one sentence saying why the sound is off, or
// stays empty. `clock` must outlive the speaker. The tone is a square of
// `amplitude` of full scale.
std::unique_ptr<Speaker> OpenSpeakerOrSilence(Clock& clock, std::string& notice,
                                              double amplitude = ToneSynth::kAmplitude);

// What is wrong with TONELARK_SOUND, in one line, or "" when it is unset,
// empty or a value it knows (off, alsa).
std::string SoundSettingProblem();

}  // namespace tonelark

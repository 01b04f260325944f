// The speaker to run with: the sound device, or silence with the same
// timing when there is none or TONELARK_SOUND=off asks for quiet (tests,
// learners who want the screen only).
#pragma once

#include <memory>
#include <string>

#include "platform/audio/band_conditions.h"
#include "platform/pc.h"

namespace tonelark {

// Never nullptr. `notice` gets one sentence saying why the sound is off, or
// stays empty. `clock` must outlive the speaker. A sound device plays the
// band `conditions` when given; silence keeps only the timing.
std::unique_ptr<Speaker> OpenSpeakerOrSilence(Clock& clock, std::string& notice,
                                              const BandConditions* conditions = nullptr);

}  // namespace tonelark

// The two ways to a sound card, each written on demand: the sound server's
// own protocol, and ALSA's default device where no server runs. Each gives
// nullptr, with a short reason in `*why_not` (when given), when it does not
// open; neither prints anything. `clock` must outlive the speaker; the
// band `conditions` (when given) need not.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/band_conditions.h"
#include "platform/pc.h"

namespace tonelark {

std::unique_ptr<Speaker> OpenPulseSpeaker(Clock& clock, std::string* why_not,
                                          const BandConditions* conditions = nullptr);
std::unique_ptr<Speaker> OpenAlsaSpeaker(Clock& clock, std::string* why_not,
                                         const BandConditions* conditions = nullptr);

}  // namespace tonelark

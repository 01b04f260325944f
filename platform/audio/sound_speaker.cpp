#include <cstdlib>
#include <cstring>

#include "platform/audio/sound_backends.h"
#include "platform/audio/speakers.h"

namespace tonelark {

std::unique_ptr<Speaker> OpenSoundSpeaker(Clock& clock, std::string* why_not,
                                          const BandConditions* conditions) {
  // TONELARK_SOUND=alsa skips the server, to try the ALSA path on a machine
  // that has both.
  const char* setting = std::getenv("TONELARK_SOUND");
  const bool alsa_only = setting != nullptr && std::strcmp(setting, "alsa") == 0;
  std::string server_reason;
  if (!alsa_only) {
    if (std::unique_ptr<Speaker> speaker = OpenPulseSpeaker(clock, &server_reason, conditions)) {
      return speaker;
    }
  }
  std::string device_reason;
  if (std::unique_ptr<Speaker> speaker = OpenAlsaSpeaker(clock, &device_reason, conditions)) {
    return speaker;
  }
  if (why_not != nullptr) {
    *why_not = alsa_only ? device_reason : server_reason + ", " + device_reason;
  }
  return nullptr;
}

}  // namespace tonelark

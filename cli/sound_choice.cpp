#include "cli/sound_choice.h"

#include <cstdlib>
#include <cstring>

#include "platform/audio/speakers.h"

namespace tonelark {

std::unique_ptr<Speaker> OpenSpeakerOrSilence(Clock& clock, std::string& notice,
                                              const BandConditions* conditions) {
  const char* setting = std::getenv("TONELARK_SOUND");
  if (setting != nullptr && std::strcmp(setting, "off") == 0) {
    notice = "Sound is off (TONELARK_SOUND=off).";
    return MakeSilentSpeaker(clock);
  }
  std::string why_not;
  if (std::unique_ptr<Speaker> speaker = OpenSoundSpeaker(clock, &why_not, conditions)) {
    return speaker;
  }
  notice = "Sound is off: " + why_not;
  return MakeSilentSpeaker(clock);
}

}  // namespace tonelark

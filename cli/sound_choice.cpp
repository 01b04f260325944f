#include "cli/sound_choice.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/audio/speakers.h"

namespace tonelark {

bool SoundOffByChoice() {
  const char* setting = std::getenv("TONELARK_SOUND");
  return setting != nullptr && std::strcmp(setting, "off") == 0;
}

std::unique_ptr<Speaker> OpenSpeakerOrSilence(Clock& clock, std::string& notice, SoundNews news) {
  if (SoundOffByChoice()) {
    notice = "Sound is off (TONELARK_SOUND=off).";
    return MakeSilentSpeaker(clock);
  }
  std::string why_not;
  if (std::unique_ptr<Speaker> speaker = OpenSoundSpeaker(clock, &why_not, std::move(news))) {
    return speaker;
  }
  notice = "Sound is off: " + why_not;
  return MakeSilentSpeaker(clock);
}

}  // namespace tonelark

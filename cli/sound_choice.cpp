/*
 * Picks the speaker from TONELARK_SOUND, falling back to silence when no device opens. An unknown
 * value is reported by SoundSettingProblem alone, so a caller checks that first.
 */
#include "cli/sound_choice.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/audio/speakers.h"

namespace tonelark {

bool SoundOffByChoice() {
  const char* setting = std::getenv("TONELARK_SOUND");
  // The match is exact: "OFF" does not silence the sound.
  return setting != nullptr && std::strcmp(setting, "off") == 0;
}

std::unique_ptr<Speaker> OpenSpeakerOrSilence(Clock& clock, std::string& notice, SoundNews news,
                                              const SoundOptions& options) {
  if (SoundOffByChoice()) {
    notice = "Sound is off (TONELARK_SOUND=off).";
    return MakeSilentSpeaker(clock);
  }
  std::string why_not;
  // Success leaves notice untouched, so it must come in empty for a caller to tell sound from
  // silence by it.
  if (std::unique_ptr<Speaker> speaker = OpenSoundSpeaker(clock, &why_not, std::move(news), options)) {
    return speaker;
  }
  notice = "Sound is off: " + why_not;
  return MakeSilentSpeaker(clock);
}

std::string SoundSettingProblem() {
  const char* setting = std::getenv("TONELARK_SOUND");
  if (setting == nullptr || *setting == '\0' || std::strcmp(setting, "off") == 0 ||
      std::strcmp(setting, "alsa") == 0) {
    return {};
  }
  return std::string("TONELARK_SOUND is '") + setting +
         "': it takes off (no sound) or alsa (ALSA, not the sound server), or is left unset";
}

}  // namespace tonelark

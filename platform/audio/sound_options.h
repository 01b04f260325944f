// What a sound stream is opened with: how loud its tone is and the band it
// is heard on. Handed in one piece from the command line through the
// speakers to every stream they make (ToneStream), a new connection's too.
#pragma once

#include "platform/audio/band_conditions.h"
#include "platform/audio/tone_synth.h"

namespace tonelark {

struct SoundOptions {
  // The tone's square, as a fraction of full scale (ToneSynth's).
  double amplitude = ToneSynth::kAmplitude;
  // The band: a clean one (BandConditions::Any() false) leaves the tone as
  // the synthesiser makes it.
  BandConditions band;
};

}  // namespace tonelark

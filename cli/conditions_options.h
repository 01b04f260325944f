// The band-conditions options of the commands that key text: noise in a
// receiver's passband, fading, static crashes, other stations, an
// imperfect fist and a chirp, singly or as a named preset, all repeatable
// from a seed. Attached with one call; resolved into the stream's band
// (platform/audio/band_conditions.h) and the sender's hand (engine/fist.h).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/settings.h"
#include "engine/timing.h"
#include "platform/audio/band_conditions.h"
#include "platform/pc.h"

namespace tonelark {

struct ConditionsOptions {
  std::optional<std::string> preset;
  std::optional<double> snrDb;
  std::optional<double> bandwidthHz;
  std::optional<std::string> qsb;  // RATE[:DEPTH]
  bool flutter = false;
  std::optional<int> qrnLevel;
  std::optional<int> qrmStations;
  std::optional<int> fistLevel;
  std::optional<double> chirpHz;
  std::optional<std::uint64_t> seed;
};

// Adds --snr, --bandwidth, --qsb, --flutter, --qrn, --qrm, --fist, --chirp,
// --conditions and --seed to `command`, storing into `options`, which must
// outlive the parse.
void AddConditionsOptions(CLI::App& command, ConditionsOptions& options);

struct Conditions {
  BandConditions band;  // for the stream (ToneStream, OpenSpeakerOrSilence)
  int fistLevel = 0;
  std::uint64_t seed = 0;
};

// The preset named (if any) with the options given put over it; the other
// stations drawn from the seed (the given one, else a fresh one), each with
// its own text, speed, strength and place within 300 Hz of the pitch.
Conditions ResolveConditions(const ConditionsOptions& options, const Settings& settings);

// The speaker a keyer should key through: a FistSpeaker over `speaker` when
// the conditions ask for a fist, else nullptr (key `speaker` itself).
std::unique_ptr<Speaker> MakeFist(Speaker& speaker, const Conditions& conditions, const Keying& keying);

}  // namespace tonelark

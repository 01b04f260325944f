// What a receiver on a real band makes of the clean keyed signal: noise in
// the receiver's passband around the pitch, slow fading and fast flutter,
// static crashes and other stations, all drawn from one seed. The stage
// adds these to the synthesiser's samples; it never moves the signal's own
// keyed instants, so its timing stays exact.
//
// Pure DSP: no device, no threads, no allocation after construction (the
// audio callback runs it). Rendering in chunks of any sizes gives the same
// samples as long as the pitch stays the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/tone_synth.h"
#include "platform/seeded_random.h"

namespace tonelark {

// A key-down of another station, in seconds from the start of its text.
struct KeyedSpan {
  double start_seconds = 0;
  double end_seconds = 0;
};

// Another station on the band: its own text keyed once, then again after
// `loop_seconds`, over and over.
struct OtherStation {
  double offset_hz = 0;  // from the signal's pitch
  double level_db = 0;   // its strength against the signal's
  std::vector<KeyedSpan> keyed;
  double loop_seconds = 1;   // REQUIRES: > 0 and no earlier than the last span's end
  double start_seconds = 0;  // how far into its loop it is at the stage's first sample
};

// A slowly varying random gain: from full level down to `depth_db` below it,
// changing at about `rate_hz`. No fading when either is 0.
struct Fading {
  double rate_hz = 0;
  double depth_db = 0;
  bool operator==(const Fading&) const = default;
};

struct BandConditions {
  // The signal against the noise, both measured in the receiver's
  // passband, `bandwidth_hz` wide around the pitch; no noise without it.
  std::optional<double> snr_db;
  double bandwidth_hz = 500;
  Fading qsb;
  Fading flutter;
  int qrn_level = 0;  // static crashes, 0 (none) to 10
  std::vector<OtherStation> stations;
  double chirp_hz = 0;  // each key-down starts this far off the pitch and slides onto it
  std::uint64_t seed = 1;
  int pitch_hz = 800;  // the pitch the band is tuned to before the signal first sounds

  // Something here changes the sound.
  bool Any() const;
};

// Static crashes per second and their strength over the signal's at each
// QRN level: a crash every few seconds at 1, several a second at 10.
double CrashesPerSecond(int qrn_level);
double CrashStrengthDb(int qrn_level);

// The flutter that --flutter turns on.
inline constexpr Fading kFlutter{10, 10};

// The band for the stream's signal. One thread at a time.
class ConditionsStage {
 public:
  // REQUIRES: rate_hz > 0. `amplitude` is the clean signal's (ToneSynth's):
  // the noise is measured against it and the other stations keyed at it.
  ConditionsStage(int rate_hz, const BandConditions& conditions, double amplitude = ToneSynth::kAmplitude);
  ~ConditionsStage();
  ConditionsStage(const ConditionsStage&) = delete;
  ConditionsStage& operator=(const ConditionsStage&) = delete;

  // Turns the next `count` samples of the clean signal in `samples` into
  // what the receiver gives, in place. `pitch_hz` is the signal's pitch
  // now; 0 keeps the last one. Never blocks or allocates.
  void Process(float* samples, std::size_t count, int pitch_hz);

  // How much the stage scales the signal down to leave room for the noise
  // and the other stations: 1 for a clean band.
  double signal_gain() const { return signal_gain_; }

 private:
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Step(double x);
  };
  // A complex gain that wanders (filtered complex noise), read out as a
  // level in dB between 0 and -depth at a control rate and interpolated.
  class Fader {
   public:
    Fader(const Fading& fading, double control_rate_hz, SeededRandom random);
    double Next();  // the gain at the next control point

   private:
    Fading fading_;
    SeededRandom random_;
    std::array<Biquad, 2> in_phase_;
    std::array<Biquad, 2> quadrature_;
    double scale_ = 1;  // makes the complex gain's mean power 1
  };
  struct Station;

  void NextControlPoint();
  void SetCentre(int pitch_hz);
  double NoiseSample();
  void AddStations(float* out, std::size_t count);

  int rate_hz_;
  double bandwidth_hz_;
  std::int64_t control_step_;  // samples between control points
  std::int64_t position_ = 0;
  std::int64_t since_control_ = 0;  // samples since the last control point
  // The gains at the last control point and the next, for interpolation.
  double fade_from_ = 1;
  double fade_to_ = 1;
  std::optional<Fader> qsb_;
  std::optional<Fader> flutter_;

  // Noise: complex white noise (and the crashes) through the receiver's
  // low-pass, then moved up to the centre of the band.
  bool noisy_ = false;
  SeededRandom noise_random_;
  double noise_sigma_ = 0;
  std::array<Biquad, 3> filter_i_{};
  std::array<Biquad, 3> filter_q_{};
  double centre_hz_ = 0;
  double rotor_c_ = 1, rotor_s_ = 0;  // e^(j phase), advanced each sample
  double step_c_ = 1, step_s_ = 0;    // e^(j 2 pi centre / rate)

  // Static crashes.
  SeededRandom crash_random_;
  double crashes_per_sample_ = 0;
  double crash_sigma_ = 0;  // at a crash's peak
  double crash_level_ = 0;  // of the crash sounding now
  double crash_decay_ = 1;  // per sample
  std::int64_t crash_left_ = 0;

  std::vector<std::unique_ptr<Station>> stations_;
  std::vector<float> scratch_;
  double signal_gain_ = 1;
};

}  // namespace tonelark

// The band stage on its own: fading at its stated rate and depth, the same
// samples however the stream is cut into chunks, and a chirp that slides
// onto the pitch without moving the keyed instants.
#include "platform/audio/band_conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/tone_stream.h"
#include "platform/audio/tone_synth.h"
#include "tests/support/band_power.h"

namespace tonelark {
namespace {

// The stage's gain over time: what it makes of a steady level.
std::vector<double> GainOver(const BandConditions& conditions, int rate_hz, double seconds, int every) {
  // One stage serves all the seconds, so the fading runs on from block to block instead of
  // starting afresh each time.
  ConditionsStage stage(rate_hz, conditions);
  std::vector<float> block(static_cast<std::size_t>(rate_hz));
  std::vector<double> gains;
  // A fractional length is rounded up to whole seconds, since the int is compared with a double.
  for (int second = 0; second < seconds; ++second) {
    // Process overwrites the block in place, so the steady level has to be restored before every
    // call.
    std::fill(block.begin(), block.end(), 0.25f);
    stage.Process(block.data(), block.size(), 0);
    for (std::size_t i = 0; i < block.size(); i += static_cast<std::size_t>(every)) {
      gains.push_back(block[i] / 0.25);
    }
  }
  return gains;
}

TEST(BandConditionsTest, FadingChangesAtItsRateAndStaysWithinItsDepth) {
  struct Case {
    Fading fading;
    bool flutter;
  };
  for (const Case c :
       {Case{{0.1, 20}, false}, Case{{0.5, 30}, false}, Case{{1, 10}, false}, Case{kFlutter, true}}) {
    SCOPED_TRACE("rate " + std::to_string(c.fading.rate_hz) + " Hz, depth " +
                 std::to_string(c.fading.depth_db));
    BandConditions conditions;
    (c.flutter ? conditions.flutter : conditions.qsb) = c.fading;
    conditions.seed = 3;
    // About 300 fades, read 200 times a second.
    const double seconds = 300 / c.fading.rate_hz;
    const int read_hz = 200;
    std::vector<double> gains = GainOver(conditions, 2000, seconds, 2000 / read_hz);
    const auto [lowest, highest] = std::minmax_element(gains.begin(), gains.end());
    EXPECT_LE(*highest, 1 + 1e-6);
    // For a depth of 20 dB the lowest gain must lie between -20.01 dB and -10 dB, that is from
    // about 0.1 up to 0.316. The upper limit keeps a stage that hardly fades from passing.
    EXPECT_GE(20 * std::log10(*lowest), -c.fading.depth_db - 0.01);
    EXPECT_LT(20 * std::log10(*lowest), -c.fading.depth_db / 2) << "it fades deep now and then";

    // The mean is taken out because a steady gain is power at 0 Hz. Left in, it would swamp the
    // fading in each band below, since they all begin at 0.
    double mean = 0;
    for (double g : gains) {
      mean += g / static_cast<double>(gains.size());
    }
    for (double& g : gains) {
      g -= mean;
    }
    const double all = BandPower(gains, read_hz, 0, read_hz / 2.0);
    // For a 1 Hz fade, over 90% of the power must lie below 2 Hz and less than half of it below
    // 0.25 Hz.
    EXPECT_GT(BandPower(gains, read_hz, 0, 2 * c.fading.rate_hz), 0.9 * all) << "no faster than its rate";
    EXPECT_LT(BandPower(gains, read_hz, 0, c.fading.rate_hz / 4), 0.5 * all) << "no slower either";
  }
}

TEST(BandConditionsTest, ChunksOfAnySizeGiveTheSameSamples) {
  BandConditions conditions;
  conditions.snr_db = 0;
  conditions.qsb = {0.5, 20};
  conditions.flutter = kFlutter;
  conditions.qrn_level = 8;
  conditions.stations = {{120, -3, {{0.0, 0.06}, {0.12, 0.3}}, 0.5, 0.2}, {-250, -9, {{0.1, 0.2}}, 0.4, 0}};
  conditions.seed = 9;
  constexpr int kRate = 8000;
  ToneSynth synth(kRate);
  synth.Add({100, 3000, 700, 0.25, -0.3});
  synth.Add({4000, 9000, 700, 0, 0});
  std::vector<float> clean(4 * kRate);
  synth.Render(clean.data(), clean.size());

  std::vector<float> whole = clean;
  // The reference is a single call over all four seconds, on a stage of its own, so nothing
  // carries over into the stage that gets the pieces.
  ConditionsStage(kRate, conditions).Process(whole.data(), whole.size(), 700);
  std::vector<float> pieces = clean;
  ConditionsStage stage(kRate, conditions);
  std::size_t done = 0;
  // The sizes run 1, 8, 57, 400, 801, 608 and so on, always between 1 and 1000. The + 1 keeps a
  // step from being 0, which would never finish.
  for (std::size_t step = 1; done < pieces.size(); step = step * 7 % 1000 + 1) {
    const std::size_t count = std::min(step, pieces.size() - done);
    stage.Process(pieces.data() + done, count, 700);
    done += count;
  }
  // Exact equality is intended: noise, fades and stations must advance by sample count and not by
  // call.
  EXPECT_EQ(pieces, whole);
  // Without this, a stage that changed nothing would pass the comparison above.
  EXPECT_NE(whole, clean);
}

// The band sounds through everything keyed, the silences included, and
// not a sample more: a stream at rest has nothing to render.
TEST(BandConditionsTest, TheBandSoundsOnlyWhileTheStreamHasSomethingKeyed) {
  constexpr int kRate = 8000;
  BandConditions conditions;
  conditions.snr_db = 0;
  conditions.stations = {{150, 0, {{0, 5}}, 6, 0}};
  ToneStream stream(kRate, SoundOptions{.band = conditions});
  // Conditions alone ask for no samples, although the station's mark begins at 0.
  EXPECT_EQ(stream.Wanted(kRate, 0, true), 0u);
  EXPECT_FALSE(stream.Unsettled());

  stream.queue().TryPush(ToneMessage::Play({100, 900, 700, 0, 0}));
  // Keeps the stream keyed to sample 2000, so samples 900 to 2000 are silence that still belongs
  // to it.
  stream.queue().TryPush(ToneMessage::HoldTo(2000));
  std::vector<float> samples;
  // Ends when the stream wants nothing more. The buffer grows before its address is taken, because
  // resizing may move it.
  while (const std::size_t count = stream.Wanted(kRate, 0, true)) {
    const std::size_t from = samples.size();
    samples.resize(from + count);
    stream.Render(samples.data() + from, count);
  }
  ASSERT_GE(samples.size(), 2000u);
  // Past the last keyed sample only the synth's tail may follow.
  EXPECT_LE(samples.size(), 2000u + static_cast<std::size_t>(ToneSynth::TailSamples(kRate)));
  // Counts exact zeros over 400 samples, which the caller must have available from that start.
  // With the band sounding, none should be zero.
  const auto silent_from = [&](std::size_t from) {
    std::size_t zeros = 0;
    for (std::size_t i = from; i < from + 400; ++i) {
      zeros += samples[i] == 0 ? 1 : 0;
    }
    return zeros;
  };
  EXPECT_EQ(silent_from(0), 0u) << "before the tone";
  EXPECT_EQ(silent_from(1500), 0u) << "in the keyed silence after it";
  EXPECT_FALSE(stream.Unsettled());
  EXPECT_EQ(stream.Wanted(kRate, 0, true), 0u) << "at rest again";
}

// The pitch at each sample of a sound, from its rising zero crossings.
std::vector<std::pair<std::size_t, double>> PitchAlong(const std::vector<float>& samples, int rate_hz) {
  std::vector<std::pair<std::size_t, double>> pitches;
  double last = -1;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      // Places the crossing between two samples on a straight line. From -0.2 to 0.6 it lies 0.25
      // of a sample after the first. The divisor cannot be 0, as one value is negative and the
      // other is not.
      const double at = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
      if (last >= 0) {
        // One cycle gives one pitch: crossings 80 samples apart at 48000 Hz are 600 Hz. The first
        // crossing only sets the starting point.
        pitches.emplace_back(i, rate_hz / (at - last));
      }
      last = at;
    }
  }
  return pitches;
}

TEST(BandConditionsTest, AChirpSlidesOntoThePitchAndKeepsTheKeyedInstants) {
  constexpr int kRate = 48000;
  auto render = [](double chirp_hz) {
    ToneSynth synth(kRate);
    synth.SetChirp(chirp_hz);
    // The sounds take samples 1000 to 13000 and 24000 to 48000, and the buffer runs 1000 samples
    // further for the tail.
    synth.Add({1000, 1000 + kRate / 4, 600, 0, 0});
    synth.Add({kRate / 2, kRate, 600, 0, 0});
    std::vector<float> samples(kRate + 1000);
    synth.Render(samples.data(), samples.size());
    return samples;
  };
  const std::vector<float> plain = render(0);
  const std::vector<float> chirped = render(80);
  // Where each sound begins and ends: the first and last sample with sound
  // before and after the gap between them.
  auto ends = [](const std::vector<float>& samples) {
    std::vector<std::size_t> found;
    // The split at 18000 falls in the gap between the sounds, so each range holds just one of
    // them.
    for (const auto& [from, to] : {std::pair<std::size_t, std::size_t>{0, kRate * 3 / 8},
                                   std::pair<std::size_t, std::size_t>{kRate * 3 / 8, samples.size()}}) {
      std::size_t first = to;
      std::size_t last = from;
      for (std::size_t i = from; i < to; ++i) {
        if (samples[i] != 0) {
          first = std::min(first, i);
          last = i;
        }
      }
      found.insert(found.end(), {first, last});
    }
    return found;
  };
  // Compares against the same keying without a chirp, so the envelope's own tail does not have to
  // be worked out here.
  EXPECT_EQ(ends(chirped), ends(plain));
  // Each key-down starts high and is on the pitch within 60 ms.
  for (const std::size_t start : {std::size_t{1000}, std::size_t{kRate / 2}}) {
    SCOPED_TRACE("key-down at sample " + std::to_string(start));
    const auto pitches =
        PitchAlong(std::vector<float>(chirped.begin() + static_cast<long>(start),
                                      chirped.begin() + static_cast<long>(start) + kRate / 5),
                   kRate);
    ASSERT_GT(pitches.size(), 10u);
    // 640 is half of the 80 Hz slide above 600, so the first measured cycle must still be well up.
    EXPECT_GT(pitches.front().second, 640);
    for (const auto& [sample, hz] : pitches) {
      // 48000 x 6 / 100 = 2880 samples, which is 60 ms.
      if (sample > kRate * 6 / 100) {
        EXPECT_NEAR(hz, 600, 1) << "at sample " << sample;
      }
    }
  }
}

}  // namespace
}  // namespace tonelark

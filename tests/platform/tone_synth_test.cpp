#include "platform/audio/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/timing.h"
#include "harness/half_level.h"
#include "platform/pc.h"

namespace tonelark {
namespace {

constexpr int kRate = 48000;
constexpr float kAmp = ToneSynth::kAmplitude;
constexpr double kEdge = 192;  // 4 ms at 48 kHz
// The first sample of a sound and the last: far below anything audible as a click.
constexpr float kClickBound = 1e-3f;

std::vector<float> Render(ToneSynth& synth, std::size_t count) {
  std::vector<float> out(count);
  synth.Render(out.data(), count);
  return out;
}

std::vector<float> RenderAll(const std::vector<ToneSegment>& segments, std::size_t count, int rate = kRate) {
  ToneSynth synth(rate);
  for (const ToneSegment& segment : segments) {
    EXPECT_TRUE(synth.Add(segment));
  }
  return Render(synth, count);
}

// Where a one-pitch rendering is heard; every sound in it grows from
// silence and stays within full level.
std::vector<HeardSpan> Heard(const std::vector<float>& out, int rate, int hz) {
  const HeardSound heard = HalfLevelPoints(out, rate, hz);
  EXPECT_EQ(heard.faults, std::vector<std::string>{});
  return heard.spans;
}

TEST(ToneSynthTest, ChunkedRenderMatchesOneRender) {
  const std::vector<ToneSegment> segments = {
      {100, 2600, 700},    {3000, 3001, 800},  {3010, 3012, 800},  {3020, 3023, 800},
      {3100, 3400, 1200},  {3400, 3717, 9000}, {3717, 4033, 8512}, {4033, 4350, 700},
      {5000, 6000, 30000}, {6000, 7000, 440},  {7100, 20000, 37},  {20000, 21000, 23999},
  };
  const std::vector<float> whole = RenderAll(segments, 22000);

  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> chunk_size(1, 700);
  for (int round = 0; round < 5; ++round) {
    ToneSynth synth(kRate);
    for (const ToneSegment& segment : segments) {
      ASSERT_TRUE(synth.Add(segment));
    }
    std::vector<float> chunked;
    while (chunked.size() < whole.size()) {
      const std::size_t count = std::min(chunk_size(random), whole.size() - chunked.size());
      const std::vector<float> part = Render(synth, count);
      chunked.insert(chunked.end(), part.begin(), part.end());
    }
    ASSERT_EQ(chunked, whole) << "round " << round;
  }
}

TEST(ToneSynthTest, ToneAndSilenceAreHeardForExactlyTheirKeyedLength) {
  // Dit, dah, dit as the trainer keys them: 1 dit between elements, a
  // character gap, a word gap, each boundary on the sample nearest its time
  // with the rest of its exact time as the edge's offset.
  constexpr int kHz = 700;
  const double pattern[] = {1, 1, 3, 3, 1, 7, 1, 1};  // tone, silence, tone, ...
  double worst_edge = 0;                              // heard half-level point against the keyed sample
  double worst_length = 0;                            // heard tone or silence against its exact length
  for (int rate : {48000, 44100}) {
    for (float wpm : {5.0f, 20.0f, 60.0f, 99.0f}) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, " << wpm << " wpm");
      const double dit = DitTicksForSpeed(wpm) / Speaker::kTicksPerSecond * rate;
      std::vector<ToneSegment> tones;
      std::vector<double> exact;  // start, end, start, ...
      double at = 1000.25;
      for (std::size_t i = 0; i < std::size(pattern); i += 2) {
        exact.push_back(at);
        const std::int64_t start = std::llround(at);
        const double start_offset = at - static_cast<double>(start);
        at += pattern[i] * dit;
        exact.push_back(at);
        const std::int64_t end = std::llround(at);
        tones.push_back({start, end, kHz, start_offset, at - static_cast<double>(end)});
        at += pattern[i + 1] * dit;
      }
      const std::vector<float> out = RenderAll(tones, static_cast<std::size_t>(at), rate);
      const std::vector<HeardSpan> heard = Heard(out, rate, kHz);
      ASSERT_EQ(heard.size(), tones.size());
      std::vector<double> edges;
      for (std::size_t k = 0; k < tones.size(); ++k) {
        EXPECT_NEAR(heard[k].rise, exact[2 * k], 0.05) << "tone " << k;
        EXPECT_NEAR(heard[k].fall, exact[2 * k + 1], 0.05) << "tone " << k;
        EXPECT_TRUE(heard[k].flat_top) << "tone " << k;
        worst_edge = std::max({worst_edge, std::fabs(heard[k].rise - exact[2 * k]),
                               std::fabs(heard[k].fall - exact[2 * k + 1])});
        edges.push_back(heard[k].rise);
        edges.push_back(heard[k].fall);
      }
      // Each tone and each silence between as long as keyed, to a tenth of
      // a sample: no rounding to whole samples.
      for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const double error = (edges[e + 1] - edges[e]) - (exact[e + 1] - exact[e]);
        EXPECT_LE(std::fabs(error), 0.1) << "span " << e;
        worst_length = std::max(worst_length, std::fabs(error));
      }
      // No sound ahead of half an edge before the first tone.
      const double edge = ToneSynth(rate).EdgeSamples(tones[0].end_sample - tones[0].start_sample);
      for (std::int64_t n = 0; n <= tones[0].start_sample - static_cast<std::int64_t>(std::ceil(edge / 2));
           ++n) {
        ASSERT_EQ(out[n], 0.0f) << n;
      }
    }
  }
  std::printf(
      "[ measured ] heard half-level points at most %.4f samples off the keyed time; tones and "
      "silences at most %.4f samples off their exact lengths (5, 20, 60, 99 wpm; 48 and 44.1 kHz)\n",
      worst_edge, worst_length);
}

TEST(ToneSynthTest, EdgeIsFourMillisecondsOrAQuarterOfTheTone) {
  const ToneSynth synth(kRate);
  EXPECT_EQ(synth.EdgeSamples(5000), kEdge);
  EXPECT_EQ(synth.EdgeSamples(768), kEdge);
  EXPECT_EQ(synth.EdgeSamples(500), 125);  // a dit at 99 wpm
  EXPECT_EQ(ToneSynth::LeadSamples(kRate), 96);
  EXPECT_EQ(ToneSynth::LeadSamples(44100), 89);  // 88.2 up
  // The rising edge is all there when the segment comes LeadSamples ahead.
  ToneSynth in_time(kRate);
  Render(in_time, 1000 - 96);
  ASSERT_TRUE(in_time.Add({1000, 2000, 700}));
  std::vector<float> out(1000 - 96, 0.0f);
  const std::vector<float> rest = Render(in_time, 1200);
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_EQ(out, RenderAll({{1000, 2000, 700}}, out.size()));
}

TEST(ToneSynthTest, TouchingTonesJoinWithoutEdgeAndKeepPhase) {
  // A falling sweep as the program keys it: 18 tones of 0.12 ticks.
  std::vector<ToneSegment> sweep;
  const double tone_samples = 0.12 / 18.2 * kRate;
  const std::int64_t first = 200;
  for (int k = 0; k < 18; ++k) {
    sweep.push_back({first + std::llround(k * tone_samples), first + std::llround((k + 1) * tone_samples),
                     9000 - static_cast<int>(std::lround(k * (8300.0 / 17)))});
  }
  const std::int64_t last = sweep.back().end_sample;
  const std::vector<float> out = RenderAll(sweep, static_cast<std::size_t>(last + 200));

  // Between the run's own edges, every sample is the full-level wave whose
  // phase has run on from the first sample of sound through every pitch.
  const double edge = ToneSynth(kRate).EdgeSamples(sweep[0].end_sample - sweep[0].start_sample);
  // The wave starts at phase 0 (a zero sample) just before the first sound.
  const auto wave_start =
      std::find_if(out.begin(), out.end(), [](float sample) { return sample != 0.0f; }) - out.begin() - 1;
  BandLimitedSquare wave(kRate);
  std::int64_t phase = 0;
  std::size_t tone = 0;
  for (std::int64_t i = wave_start; i < last; ++i) {
    while (i >= sweep[tone].end_sample) {
      ++tone;
    }
    if (i >= first + edge && i < last - edge) {
      wave.SetPitch(sweep[tone].hz);
      ASSERT_FLOAT_EQ(out[i], static_cast<float>(kAmp * wave.At(phase)))
          << "an edge or a broken phase at sample " << i;
    }
    phase = (phase + sweep[tone].hz) % kRate;
  }
  EXPECT_LT(std::fabs(out[wave_start]), kClickBound);
  EXPECT_LT(std::fabs(out[static_cast<std::size_t>(last + edge / 2) - 1]), kClickBound);
  EXPECT_EQ(out[static_cast<std::size_t>(last + edge / 2) + 1], 0.0f);
}

TEST(ToneSynthTest, TonesApartStartAfreshAndCloseOnesRunOn) {
  // Apart by more than their edges: the second tone sounds as it does alone.
  const std::vector<float> apart = RenderAll({{0, 1000, 700}, {1200, 2200, 700}}, 2400);
  const std::vector<float> alone = RenderAll({{1200, 2200, 700}}, 2400);
  EXPECT_TRUE(std::equal(apart.begin() + 1100, apart.end(), alone.begin() + 1100));

  // One sample apart: the edges overlap, the level dips, and the wave runs
  // on without a jump bigger than the steady tone's own.
  const std::vector<float> close = RenderAll({{0, 1000, 700}, {1001, 2000, 700}}, 2100);
  auto largest_step = [&](std::int64_t from, std::int64_t to) {
    float step = 0;
    for (std::int64_t i = from; i < to; ++i) {
      step = std::max(step, std::fabs(close[i + 1] - close[i]));
    }
    return step;
  };
  EXPECT_LE(largest_step(900, 1100), largest_step(300, 700));
  const std::vector<float> one = RenderAll({{0, 2000, 700}}, 2100);
  EXPECT_TRUE(std::equal(close.begin() + 1300, close.begin() + 1800, one.begin() + 1300));
}

TEST(ToneSynthTest, CutFallsFromItsSample) {
  // A tone cut at sample 5000 falls from there over one edge, just like a
  // tone keyed to end half an edge later; anything after the cut is gone.
  ToneSynth cut(kRate);
  ASSERT_TRUE(cut.Add({0, 10000, 700}));
  ASSERT_TRUE(cut.Add({10000, 11000, 900}));
  ASSERT_TRUE(cut.Add({12000, 13000, 700}));
  std::vector<float> out = Render(cut, 2000);
  cut.Cut(5000);
  const std::vector<float> rest = Render(cut, 12000);
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_EQ(out, RenderAll({{0, 5000 + 96, 700}}, 14000));
  EXPECT_EQ(std::fabs(out[5000]), std::fabs(RenderAll({{0, 10000, 700}}, 5001)[5000]));
  EXPECT_TRUE(cut.Idle());
}

TEST(ToneSynthTest, FallFromFallsAsACut) {
  // Sound already rendered, made to fall from a sample, is what a cut at
  // that sample would have rendered.
  constexpr std::int64_t kFrom = 20011;
  ToneSynth whole(kRate), cut(kRate);
  ASSERT_TRUE(whole.Add({1000, 100000, 700}));
  ASSERT_TRUE(cut.Add({1000, 100000, 700}));
  std::vector<float> taken(30000), expected(30000);
  whole.Render(taken.data(), taken.size());
  cut.Render(expected.data(), kFrom);
  cut.Cut(kFrom);
  cut.Render(expected.data() + kFrom, expected.size() - kFrom);
  whole.FallFrom(taken.data() + kFrom, taken.size() - kFrom);
  for (std::size_t n = 0; n < taken.size(); ++n) {
    ASSERT_NEAR(taken[n], expected[n], 1e-7) << n;
  }
}

TEST(ToneSynthTest, CutBeforeATonePlaysDropsIt) {
  ToneSynth synth(kRate);
  ASSERT_TRUE(synth.Add({100, 1000, 700}));
  ASSERT_TRUE(synth.Add({2000, 3000, 700}));
  synth.Cut(1500);
  EXPECT_EQ(Render(synth, 4000), RenderAll({{100, 1000, 700}}, 4000));
}

TEST(ToneSynthTest, CutOnAJoinLeavesTheFirstToneWhole) {
  // The second tone is dropped before it sounds: the first is heard for
  // exactly its keyed length, as if it had been keyed alone.
  ToneSynth synth(kRate);
  ASSERT_TRUE(synth.Add({100, 1000, 700}));
  ASSERT_TRUE(synth.Add({1000, 3000, 900}));
  std::vector<float> out = Render(synth, 500);
  synth.Cut(1000);
  const std::vector<float> rest = Render(synth, 3000);
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_EQ(out, RenderAll({{100, 1000, 700}}, 3500));
}

TEST(ToneSynthTest, LateCutStillFallsSmoothlyAtOnce) {
  struct Case {
    const char* what;
    std::vector<ToneSegment> segments;
    std::int64_t rendered;  // before the cut arrives
    std::int64_t cut;
  } cases[] = {
      // The first tone's would-be edge has passed at full level, joined to
      // the second one, which the cut drops.
      {"at a join", {{0, 1000, 700}, {1000, 3000, 900}}, 950, 1000},
      // The second tone has begun to rise towards a start after the cut.
      {"while rising", {{0, 1000, 700}, {1300, 3000, 900}}, 1240, 1250},
      {"in the past", {{0, 1000, 700}, {1000, 3000, 900}}, 1600, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToneSynth synth(kRate);
    for (const ToneSegment& segment : c.segments) {
      ASSERT_TRUE(synth.Add(segment));
    }
    std::vector<float> out = Render(synth, static_cast<std::size_t>(c.rendered));
    synth.Cut(c.cut);
    const std::vector<float> rest = Render(synth, 4000);
    out.insert(out.end(), rest.begin(), rest.end());
    const std::int64_t from = std::max(c.rendered, c.cut);
    const auto silent_from = static_cast<std::int64_t>(from + kEdge);
    for (std::int64_t i = silent_from; i < std::ssize(out); ++i) {
      ASSERT_EQ(out[i], 0.0f) << i;
    }
    // Sound goes on past the cut, then dies away to nothing.
    float after = 0;
    for (std::int64_t i = from; i < from + 48; ++i) {
      after = std::max(after, std::fabs(out[i]));
    }
    EXPECT_GT(after, 0.02f);
    EXPECT_LT(std::fabs(out[silent_from - 1]), kClickBound);
  }
}

TEST(ToneSynthTest, SegmentsOutOfReachAreSilentWithoutMovingOthers) {
  ToneSynth synth(kRate);
  // Half the rate and up cannot be rendered; a segment that overlaps the
  // previous one starts at its end.
  ASSERT_TRUE(synth.Add({0, 500, 24000}));
  ASSERT_TRUE(synth.Add({600, 1000, 700}));
  ASSERT_TRUE(synth.Add({900, 1400, 800}));
  const std::vector<float> first = Render(synth, 1500);
  EXPECT_EQ(first, RenderAll({{600, 1000, 700}, {1000, 1400, 800}}, 1500));
  // One that comes after its start sample rises from where rendering is,
  // without a jump, and still falls on its own end.
  ASSERT_TRUE(synth.Add({1200, 2000, 700}));
  std::vector<float> late(1500, 0.0f);
  const std::vector<float> rest = Render(synth, 600);
  late.insert(late.end(), rest.begin(), rest.end());
  const std::vector<HeardSpan> heard = Heard(late, kRate, 700);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_GT(heard[0].rise, 1500);
  EXPECT_NEAR(heard[0].fall, 2000, 0.05);
}

TEST(ToneSynthTest, FullSynthRefusesWithoutLosingAnything) {
  ToneSynth synth(kRate);
  for (std::size_t i = 0; i < ToneSynth::kMaxSegments; ++i) {
    const std::int64_t start = static_cast<std::int64_t>(i) * 10;
    ASSERT_TRUE(synth.Add({start, start + 5, 700}));
  }
  EXPECT_FALSE(synth.HasRoom());
  EXPECT_FALSE(synth.Add({100000, 100005, 700}));
  Render(synth, 15);
  EXPECT_TRUE(synth.HasRoom());
  EXPECT_TRUE(synth.Add({100000, 100005, 700}));
}

// The spectrum of `samples` at multiples of `step_hz` up to `top_hz`, where
// the samples hold a whole number of cycles of every multiple: a plain DFT
// then has no leakage, so every bin holds exactly its own component.
std::vector<double> Spectrum(const std::vector<float>& samples, int step_hz, int top_hz) {
  const std::size_t length = samples.size();
  std::vector<std::complex<double>> turns(length);
  for (std::size_t j = 0; j < length; ++j) {
    turns[j] = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(length));
  }
  std::vector<double> magnitudes;
  for (std::size_t bin = 0; bin * static_cast<std::size_t>(step_hz) <= static_cast<std::size_t>(top_hz);
       ++bin) {
    std::complex<double> sum = 0;
    for (std::size_t j = 0; j < length; ++j) {
      sum += static_cast<double>(samples[j]) * turns[bin * j % length];
    }
    magnitudes.push_back(std::abs(sum) * 2 / static_cast<double>(length));
  }
  return magnitudes;
}

TEST(BandLimitedSquareTest, AliasesAreAtLeast80dBDownUpTo8kHz) {
  constexpr int kTopHz = 8000;
  std::vector<int> pitches;
  for (int hz = 200; hz <= 1500; hz += 25) {
    pitches.push_back(hz);
  }
  pitches.push_back(777);
  for (int rate : {48000, 44100}) {
    double worst_db = -1000;
    int worst_hz = 0;
    for (int hz : pitches) {
      SCOPED_TRACE(testing::Message() << rate << " Hz rate, " << hz << " Hz tone");
      // One exact period of the whole signal, from the steady middle of a tone.
      const int step_hz = std::gcd(hz, rate);
      const auto period = static_cast<std::size_t>(rate / step_hz);
      const std::size_t skip = static_cast<std::size_t>(rate) / 20;
      const std::vector<float> tone =
          RenderAll({{0, static_cast<std::int64_t>(skip + period + skip), hz}}, skip + period, rate);
      const std::vector<double> spectrum = Spectrum(
          std::vector<float>(tone.begin() + static_cast<std::ptrdiff_t>(skip), tone.end()), step_hz, kTopHz);
      const std::size_t per_harmonic = static_cast<std::size_t>(hz / step_hz);
      const double fundamental = spectrum[per_harmonic];
      // A square's level: its fundamental is 4 / pi of the wave's amplitude.
      EXPECT_NEAR(fundamental, 4 / std::numbers::pi * kAmp, 1e-4);
      for (std::size_t bin = 0; bin < spectrum.size(); ++bin) {
        const double db = 20 * std::log10(spectrum[bin] / fundamental + 1e-30);
        if (bin % per_harmonic != 0) {
          if (db > worst_db) {
            worst_db = db;
            worst_hz = hz;
          }
          ASSERT_LT(db, -80) << "at " << bin * static_cast<std::size_t>(step_hz) << " Hz";
          continue;
        }
        // The same square to the ear: odd harmonics at 1 / k, no even ones.
        const std::size_t k = bin / per_harmonic;
        if (k % 2 == 1) {
          EXPECT_NEAR(spectrum[bin] / fundamental, 1.0 / static_cast<double>(k), 1e-4) << "harmonic " << k;
        } else {
          EXPECT_LT(db, -80) << "harmonic " << k;
        }
      }
    }
    std::printf(
        "[ measured ] at %d samples/s, the strongest component that is no harmonic, up to 8 kHz: %.1f dB "
        "(%d Hz tone)\n",
        rate, worst_db, worst_hz);
  }
}

TEST(BandLimitedSquareTest, HighPitchesBecomeSines) {
  // The top of a sweep: its third harmonic is past what the rate carries.
  for (int rate : {48000, 44100}) {
    SCOPED_TRACE(rate);
    BandLimitedSquare wave(rate);
    wave.SetPitch(9000);
    for (std::int64_t phase = 0; phase < rate; phase += 441) {
      EXPECT_NEAR(wave.At(phase), 4 / std::numbers::pi * std::sin(2 * std::numbers::pi * phase / rate),
                  1e-12);
    }
  }
}

}  // namespace
}  // namespace tonelark

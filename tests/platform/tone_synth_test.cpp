#include "platform/audio/tone_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace tonelark {
namespace {

constexpr int kRate = 48000;
constexpr float kAmp = ToneSynth::kAmplitude;
constexpr std::int64_t kEdge = 192;  // 4 ms at 48 kHz
// The first and last sample of an edge: far below anything audible as a click.
constexpr float kClickBound = 1e-3f;

std::vector<float> Render(ToneSynth& synth, std::size_t count) {
  std::vector<float> out(count);
  synth.Render(out.data(), count);
  return out;
}

std::vector<float> RenderAll(const std::vector<ToneSegment>& segments, std::size_t count) {
  ToneSynth synth(kRate);
  for (const ToneSegment& segment : segments) {
    EXPECT_TRUE(synth.Add(segment));
  }
  return Render(synth, count);
}

// The square wave with a phase that runs on across the whole span: sign of
// each sample from the sum of the frequencies of all samples before it.
float ExpectedSign(std::int64_t phase_sum) { return 2 * (phase_sum % kRate) < kRate ? 1.0f : -1.0f; }

TEST(ToneSynthTest, ChunkedRenderMatchesOneRender) {
  const std::vector<ToneSegment> segments = {
      {100, 2600, 700},     {3000, 3001, 800},    {3010, 3012, 800},   {3020, 3023, 800},
      {3100, 3400, 1200},   {3400, 3717, 9000},   {3717, 4033, 8512},  {4033, 4350, 700},
      {5000, 6000, 30000},  {6000, 7000, 440},    {7100, 20000, 37},   {20000, 21000, 23999},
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

TEST(ToneSynthTest, EdgesAfterAndBeforeSilenceAreSmooth) {
  struct Case {
    std::int64_t length;
    std::int64_t edge;
  } cases[] = {{5000, kEdge}, {384, kEdge}, {100, 50}, {7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::int64_t start = 50;
    const std::int64_t end = start + c.length;
    const std::vector<float> out = RenderAll({{start, end, 700}}, static_cast<std::size_t>(end + 50));
    ASSERT_EQ(ToneSynth(kRate).EdgeSamples(c.length), c.edge);

    for (std::int64_t i = 0; i < std::ssize(out); ++i) {
      if (i < start || i >= end) {
        ASSERT_EQ(out[i], 0.0f) << i;
      } else {
        ASSERT_NE(out[i], 0.0f) << i;  // every sample of the tone sounds, so its edges show in the signal
        ASSERT_LE(std::fabs(out[i]), kAmp) << i;
      }
    }
    // Sound starts and stops with no jump: the first and last samples are
    // nearly silent, and the level grows, then shrinks, smoothly.
    EXPECT_LT(std::fabs(out[start]), kClickBound * (c.length > 100 ? 1 : 100));
    EXPECT_LT(std::fabs(out[end - 1]), kClickBound * (c.length > 100 ? 1 : 100));
    for (std::int64_t i = 1; i < c.edge; ++i) {
      EXPECT_LT(std::fabs(out[start + i - 1]), std::fabs(out[start + i])) << i;
      EXPECT_LT(std::fabs(out[end - i]), std::fabs(out[end - i - 1])) << i;
    }
    // The falling edge mirrors the rising one.
    for (std::int64_t i = 0; i < c.edge; ++i) {
      EXPECT_EQ(std::fabs(out[start + i]), std::fabs(out[end - 1 - i])) << i;
    }
    // Full level between the edges.
    for (std::int64_t i = start + c.edge; i < end - c.edge; ++i) {
      ASSERT_EQ(std::fabs(out[i]), kAmp) << i;
    }
  }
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
  const std::vector<float> out = RenderAll(sweep, static_cast<std::size_t>(last + 100));

  std::int64_t phase_sum = 0;
  std::size_t tone = 0;
  for (std::int64_t i = first; i < last; ++i) {
    while (i >= sweep[tone].end_sample) {
      ++tone;
    }
    const float level = std::fabs(out[i]);
    if (i >= first + kEdge && i < last - kEdge) {
      ASSERT_EQ(level, kAmp) << "a ramp at sample " << i;
    }
    ASSERT_EQ(out[i], ExpectedSign(phase_sum) * level) << "phase broken at sample " << i;
    phase_sum += sweep[tone].hz;
  }
  EXPECT_LT(std::fabs(out[first]), kClickBound);
  EXPECT_LT(std::fabs(out[last - 1]), kClickBound);
}

TEST(ToneSynthTest, TonesApartFadeAndStartAfresh) {
  // One sample of silence between them: both edges are there and the
  // second tone starts its wave at the beginning of a cycle.
  const std::vector<float> out = RenderAll({{0, 1000, 700}, {1001, 2000, 700}}, 2100);
  EXPECT_LT(std::fabs(out[999]), kClickBound);
  EXPECT_EQ(out[1000], 0.0f);
  EXPECT_GT(out[1001], 0.0f);
  EXPECT_LT(out[1001], kClickBound);
  const std::vector<float> alone = RenderAll({{1001, 2000, 700}}, 2100);
  EXPECT_TRUE(std::equal(out.begin() + 1001, out.end(), alone.begin() + 1001));
}

TEST(ToneSynthTest, CutEqualsATone) {
  // A tone cut at sample 5000 sounds exactly like one that was to end there,
  // and anything after the cut is gone.
  ToneSynth cut(kRate);
  ASSERT_TRUE(cut.Add({0, 10000, 700}));
  ASSERT_TRUE(cut.Add({10000, 11000, 900}));
  ASSERT_TRUE(cut.Add({12000, 13000, 700}));
  std::vector<float> out = Render(cut, 2000);
  cut.Cut(5000);
  const std::vector<float> rest = Render(cut, 12000);
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_EQ(out, RenderAll({{0, 5000, 700}}, 14000));
  EXPECT_TRUE(cut.Idle());
}

TEST(ToneSynthTest, CutBeforeATonePlaysDropsIt) {
  ToneSynth synth(kRate);
  ASSERT_TRUE(synth.Add({100, 1000, 700}));
  ASSERT_TRUE(synth.Add({2000, 3000, 700}));
  synth.Cut(1500);
  EXPECT_EQ(Render(synth, 4000), RenderAll({{100, 1000, 700}}, 4000));
}

TEST(ToneSynthTest, LateCutStillFadesOrStopsAtOnce) {
  struct Case {
    const char* what;
    std::int64_t rendered;  // before the cut arrives
    std::int64_t cut;
    std::int64_t sound_ends;
  } cases[] = {
      // The cut lands between two joined tones after the first one's
      // would-be edge has passed at full level: it fades over what is left.
      {"at a join", 900, 1000, 1000},
      // Closer than an edge's length to what is rendered.
      {"less than an edge ahead", 1700, 1750, 1750},
      // Already rendered past: sound stops where rendering is.
      {"in the past", 1600, 1500, 1600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToneSynth synth(kRate);
    ASSERT_TRUE(synth.Add({0, 1000, 700}));
    ASSERT_TRUE(synth.Add({1000, 3000, 900}));
    std::vector<float> out = Render(synth, static_cast<std::size_t>(c.rendered));
    synth.Cut(c.cut);
    const std::vector<float> rest = Render(synth, 4000);
    out.insert(out.end(), rest.begin(), rest.end());
    for (std::int64_t i = c.sound_ends; i < std::ssize(out); ++i) {
      ASSERT_EQ(out[i], 0.0f) << i;
    }
    ASSERT_NE(out[c.sound_ends - 1], 0.0f);
    if (c.cut > c.rendered) {
      EXPECT_LT(std::fabs(out[c.sound_ends - 1]), 0.05f * kAmp);
    }
  }
}

TEST(ToneSynthTest, SegmentsOutOfReachAreSilentWithoutMovingOthers) {
  ToneSynth synth(kRate);
  // Half the rate and up cannot be rendered; a segment that overlaps the
  // previous one starts at its end; one in the past is clipped to now.
  ASSERT_TRUE(synth.Add({0, 500, 24000}));
  ASSERT_TRUE(synth.Add({600, 1000, 700}));
  ASSERT_TRUE(synth.Add({900, 1400, 800}));
  const std::vector<float> first = Render(synth, 1500);
  EXPECT_EQ(first, RenderAll({{600, 1000, 700}, {1000, 1400, 800}}, 1500));
  ASSERT_TRUE(synth.Add({1200, 2000, 700}));
  const std::vector<float> late = RenderAll({{1500, 2000, 700}}, 2100);
  EXPECT_EQ(Render(synth, 600), std::vector<float>(late.begin() + 1500, late.end()));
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

}  // namespace
}  // namespace tonelark

/*
 * Tests the analysis that reads keying back from recorded sound. RenderKeyed sends text through
 * the keyer, the scheduler and the synthesiser into a vector of samples; Check finds the tones in
 * it and compares their lengths, gaps and pitch with the elements the text should give, which
 * yields a SoundReport. The tests first feed clean renderings and measure how close the reading
 * is, then damage the samples or expect another text and look for the matching fault. Rendering
 * runs offline, so no sound device is needed.
 */
#include "harness/recording_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/keyer.h"
#include "engine/settings.h"
#include "engine/timing.h"
#include "harness/half_level.h"
#include "platform/audio/offline_clock.h"
#include "platform/audio/tone_scheduler.h"
#include "platform/audio/tone_stream.h"

namespace tonelark {
namespace {

constexpr int kRate = 44100;
// Keys 32 tones: 14 for PARIS, 8 for CQ and 10 for 73.
constexpr std::string_view kText = "PARIS CQ 73";

double DitSeconds(float wpm) { return DitTicksForSpeed(wpm) / Speaker::kTicksPerSecond; }

// `text` keyed at 20 wpm through the Keyer and the real scheduler and
// synthesiser, rendered offline as a device would play it, after a lead-in
// that is no whole number of anything.
std::vector<float> RenderKeyed(std::string_view text, float tone_hz, int rate_hz, float wpm = 20) {
  ToneStream stream(rate_hz);
  std::vector<float> samples;
  // The callback appends each rendered block, so `samples` is filled while the clock runs forward.
  OfflineClock clock(stream, {256, 93}, [&samples](std::int64_t, const float* data, std::size_t count) {
    samples.insert(samples.end(), data, data + count);
  });
  ToneScheduler speaker(clock, stream, &stream.queue());
  const CodeTables tables;
  Settings settings;
  settings.toneHz = tone_hz;
  settings.speedWpm = wpm;
  Keyer keyer(speaker, tables, [](std::string_view) {});
  // A frequency of 0 is a rest; it moves the first edge off any round sample position.
  speaker.Tone(0, 1.37);
  keyer.SendText(text, KeyingFor(settings));
  // Runs past the end of the schedule so that the last tone's fall and some silence are in the
  // recording.
  clock.SleepUntil(speaker.schedule_end_samples() / rate_hz + 0.2);
  return samples;
}

// The expected pitch is 800 Hz whatever was rendered, which is how a rendering at 812 Hz becomes a
// fault.
SoundReport Check(const std::vector<float>& samples, std::string_view keyed_text, int rate_hz = kRate,
                  float wpm = 20) {
  return CompareWithKeyed(FindTones(samples, rate_hz, 800),
                          KeyedElements(keyed_text, CodeTables(), DitSeconds(wpm)), 0, 800);
}

std::string Faults(const SoundReport& report) {
  std::string text;
  for (const std::string& fault : report.faults) {
    text += fault + "\n";
  }
  return text;
}

// The first sample of the silence after tone `index` (from 0), and its length.
std::pair<std::size_t, std::size_t> SilenceAfter(const std::vector<float>& samples, std::size_t index) {
  const std::vector<HeardTone> tones = FindTones(samples, kRate, 800);
  // Staying 200 samples away from both edges keeps a cut or an insertion out of the tones' rise
  // and fall. The silence has to be longer than 400 samples, since the length is unsigned.
  const auto from = static_cast<std::size_t>(tones.at(index).fall_s * kRate) + 200;
  const auto to = static_cast<std::size_t>(tones.at(index + 1).rise_s * kRate) - 200;
  return {from, to - from};
}

TEST(RecordingAnalysisTest, ReadsTheKeyingBackToASample) {
  double worst_samples = 0;
  for (int rate_hz : {44100, 48000, 22050}) {
    for (float wpm : {5.0f, 20.0f, 60.0f, 99.0f}) {
      SCOPED_TRACE(testing::Message() << rate_hz << " Hz, " << wpm << " wpm");
      const SoundReport report = Check(RenderKeyed(kText, 800, rate_hz, wpm), kText, rate_hz, wpm);
      worst_samples = std::max(
          {worst_samples, report.worst_tone_error_s * rate_hz, report.worst_silence_error_s * rate_hz});
      EXPECT_TRUE(report.ok()) << Faults(report);
      EXPECT_EQ(report.tones_heard, 32);
      // Each edge is keyed within half a sample of exact, so a length within
      // one; reading the level back adds a little.
      const double bound = 1.1 / rate_hz;
      EXPECT_LE(report.worst_tone_error_s, bound);
      EXPECT_LE(report.worst_silence_error_s, bound);
      EXPECT_LE(std::abs(report.total_error_s), bound);
      EXPECT_NEAR(report.lowest_hz, 800, 0.5);
      EXPECT_NEAR(report.highest_hz, 800, 0.5);
    }
  }
  std::printf("[ measured ] largest length error read back: %.3f samples\n", worst_samples);
}

TEST(RecordingAnalysisTest, EdgesAreReadWhereTheSynthesiserPutThem) {
  // The synthesiser's own half-level points, read with its own wave, are the
  // truth the recording's analysis must find without knowing the wave.
  for (int rate_hz : {44100, 48000}) {
    for (float wpm : {20.0f, 99.0f}) {
      SCOPED_TRACE(testing::Message() << rate_hz << " Hz, " << wpm << " wpm");
      const std::vector<float> samples = RenderKeyed(kText, 800, rate_hz, wpm);
      const HeardSound truth = HalfLevelPoints(samples, rate_hz, 800);
      const std::vector<HeardTone> found = FindTones(samples, rate_hz, 800);
      ASSERT_EQ(found.size(), truth.spans.size());
      for (std::size_t i = 0; i < found.size(); ++i) {
        // Found times are in seconds and the truth in samples, so both are compared in samples.
        EXPECT_NEAR(found[i].rise_s * rate_hz, truth.spans[i].rise, 0.05) << "tone " << i;
        EXPECT_NEAR(found[i].fall_s * rate_hz, truth.spans[i].fall, 0.05) << "tone " << i;
      }
    }
  }
}

TEST(RecordingAnalysisTest, SilenceInsertedOrLostIsFoundWhereItHappened) {
  const std::vector<float> clean = RenderKeyed(kText, 800, kRate);
  const auto [start, length] = SilenceAfter(clean, 4);
  ASSERT_GT(length, 200u);
  constexpr std::size_t kUnderrun = 13;  // 0.29 ms: just past the tolerance

  std::vector<float> underrun = clean;
  // Zeros in the middle of a silence make it 13 samples longer and move all later tones, so the
  // total length is off by the same amount.
  underrun.insert(underrun.begin() + static_cast<std::ptrdiff_t>(start), kUnderrun, 0.0f);
  SoundReport report = Check(underrun, kText);
  ASSERT_FALSE(report.ok());
  // Calling rfind at position 0 tests for a prefix. The fault counts tones from 1, so index 4 is
  // tone 5.
  EXPECT_EQ(report.faults.front().rfind("silence after tone 5 ", 0), 0u) << Faults(report);
  EXPECT_NEAR(report.worst_silence_error_s, kUnderrun / double{kRate}, 1.0 / kRate);
  EXPECT_NEAR(report.total_error_s, kUnderrun / double{kRate}, 1.0 / kRate);

  std::vector<float> lost = clean;
  lost.erase(lost.begin() + static_cast<std::ptrdiff_t>(start),
             lost.begin() + static_cast<std::ptrdiff_t>(start + kUnderrun));
  report = Check(lost, kText);
  ASSERT_FALSE(report.ok());
  // The total keeps its sign: a loss is negative.
  EXPECT_NEAR(report.total_error_s, -(kUnderrun / double{kRate}), 1.0 / kRate);
}

TEST(RecordingAnalysisTest, ShortDropoutInsideAToneIsFound) {
  std::vector<float> samples = RenderKeyed("T", 800, kRate);
  const std::vector<HeardTone> tones = FindTones(samples, kRate, 800);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_TRUE(tones[0].steady);
  const auto middle = static_cast<std::size_t>((tones[0].rise_s + tones[0].fall_s) / 2 * kRate);
  // Eight samples are about 0.18 ms, too short to split the tone in two, so the fault has to come
  // from the steadiness check.
  std::fill_n(samples.begin() + static_cast<std::ptrdiff_t>(middle), 8, 0.0f);
  const SoundReport report = Check(samples, "T");
  ASSERT_EQ(report.tones_heard, 1);
  EXPECT_FALSE(report.ok());
  EXPECT_NE(Faults(report).find("does not hold its level"), std::string::npos) << Faults(report);
}

TEST(RecordingAnalysisTest, WrongPitchMissingToneAndSilenceAreFaults) {
  SoundReport report = Check(RenderKeyed("PARIS", 812, kRate), "PARIS");
  EXPECT_FALSE(report.ok());
  EXPECT_NEAR(report.lowest_hz, 812, 0.5);

  // The E is expected but was not keyed: 14 tones for PARIS against 15.
  report = Check(RenderKeyed("PARIS", 800, kRate), "PARIS E");
  ASSERT_FALSE(report.ok());
  EXPECT_EQ(report.faults.back(), "heard 14 tones, keyed 15");

  const std::vector<float> silence(kRate, 0.0f);
  EXPECT_TRUE(FindTones(silence, kRate, 800).empty());
  report = Check(silence, "E");
  EXPECT_EQ(report.faults, std::vector<std::string>{"no tone heard"});
}

// An element is a tone and the silence after it. The last one of a character has 1 + 3 = 4 dits of
// silence, and a blank adds 3 more, so T in "T E" has 7.
TEST(RecordingAnalysisTest, KeyedElementsFollowTheKeyersRhythm) {
  const CodeTables tables;
  struct Case {
    std::string_view text;
    std::vector<KeyedElement> dits;  // in dits
  };
  const Case cases[] = {
      {"", {}},
      {"  ", {}},                                        // blanks before any element key nothing to measure
      {"E", {{1, 4}}},                                   // every element's silence, then the character gap
      {"a", {{1, 1}, {3, 4}}},                           // lower case finds its capital
      {"T E", {{3, 7}, {1, 4}}},                         // a blank adds a character gap
      {"E#E", {{1, 7}, {1, 4}}},                         // so does a character the table lacks
      {" [", {{3, 1}, {1, 1}, {1, 1}, {1, 1}, {3, 4}}},  // BT, under its substitute
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    // With a dit of 2 seconds the expected values are small whole numbers, so exact comparison
    // holds.
    const std::vector<KeyedElement> elements = KeyedElements(c.text, tables, 2.0);
    ASSERT_EQ(elements.size(), c.dits.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      EXPECT_EQ(elements[i].tone_s, 2.0 * c.dits[i].tone_s);
      EXPECT_EQ(elements[i].silence_s, 2.0 * c.dits[i].silence_s);
    }
  }
}

}  // namespace
}  // namespace tonelark

#include "platform/audio/tone_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "harness/half_level.h"
#include "platform/audio/offline_clock.h"
#include "platform/audio/sample_position.h"
#include "platform/audio/tone_stream.h"
#include "platform/sim/sim_pc.h"

namespace tonelark {
namespace {

constexpr int kRate = 48000;
// 20 wpm as the trainer computes it, in float.
const double kDit = 20.55f / 20 * 0.91f;
constexpr float kClickBound = 1e-3f;

// How close a heard edge must be to the keyed sample: well inside one.
constexpr double kHeardTolerance = 0.05;

// A Clock that passes everything on and notes how each wait was asked for.
class WatchedClock : public Clock {
 public:
  explicit WatchedClock(Clock& inner) : inner_(inner) {}
  double Now() const override { return inner_.Now(); }
  double SecondsSinceMidnight() const override { return inner_.SecondsSinceMidnight(); }
  void SleepUntil(double deadline) override {
    steps.push_back(deadline - inner_.Now());
    inner_.SleepUntil(deadline);
  }
  // A key typed at `key_at` ends the wait it falls in.
  void SleepUntilKeyOr(double deadline) override {
    if (key_at >= inner_.Now() && key_at < deadline) {
      inner_.SleepUntil(key_at);
      key_at = kNoKey;
      return;
    }
    SleepUntil(deadline);
  }
  static constexpr double kNoKey = 1e300;
  double key_at = kNoKey;
  std::vector<double> steps;

 private:
  Clock& inner_;
};

// The program thread and the callback taking turns: the scheduler's waits
// render the stream in the given chunk sizes.
struct Rig {
  explicit Rig(int rate = kRate, std::vector<std::size_t> chunks = {256, 100, 512, 33, 441}, bool keep = true,
               ToneLeads leads = {})
      : stream(rate),
        keep_samples(keep),
        heard(rate, [this](std::int64_t sample) { return hz_at(sample); }),
        offline(stream, chunks,
                [this](std::int64_t first, const float* data, std::size_t count) {
                  heard.Feed(first, data, count);
                  if (keep_samples) {
                    samples.insert(samples.end(), data, data + count);
                  }
                }),
        clock(offline),
        speaker(clock, stream, &stream.queue(), leads) {}

  // Every sound grew from silence and stayed within full level.
  ~Rig() { EXPECT_EQ(heard.faults(), std::vector<std::string>{}); }

  // Lets everything scheduled play out, and a little silence after.
  void PlayOut() { offline.SleepUntil(speaker.schedule_end_samples() / stream.rate_hz() + 0.1); }

  // A tone after idle is keyed this far past the rendered position.
  double start_lead_samples() const {
    return ToneLeads{}.start_lead_seconds * stream.rate_hz() +
           static_cast<double>(ToneSynth::LeadSamples(stream.rate_hz()));
  }
  double cut_lead_samples() const { return ToneLeads{}.cut_lead_seconds * stream.rate_hz(); }
  double lead_samples() const { return ToneLeads{}.lead_seconds * stream.rate_hz(); }

  // The last sample with any sound in it.
  float LastSound() const {
    for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
      if (*it != 0.0f) {
        return *it;
      }
    }
    return 0.0f;
  }

  ToneStream stream;
  bool keep_samples;
  std::vector<float> samples;
  std::function<int(std::int64_t)> hz_at = [](std::int64_t) { return 700; };  // the pitch keyed at a sample
  HalfLevelReader heard;
  OfflineClock offline;
  WatchedClock clock;
  ToneScheduler speaker;
};

// A tone as keyed, in exact ticks from the start of the first one.
struct TickSpan {
  long double start;
  long double end;
};

const std::map<char, std::string_view> kPatterns = {{'P', ".--."}, {'A', ".-"}, {'R', ".-."}, {'I', ".."},
                                                    {'S', "..."},  {'E', "."},  {'T', "-"}};

// Keys `text` with 1-dit silences between elements, 3 dits between
// characters and 7 between words, at `hz`; returns the exact times of the
// tones. `total` gets the length of everything keyed.
std::vector<TickSpan> Key(Speaker& speaker, std::string_view text, int hz, long double* total = nullptr) {
  std::vector<TickSpan> tones;
  long double now = 0;
  for (char c : text) {
    if (c == ' ') {
      speaker.Tone(0, 4 * kDit);
      now += 4 * static_cast<long double>(kDit);
      continue;
    }
    const std::string_view pattern = kPatterns.at(c);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const double length = pattern[i] == '.' ? kDit : 3 * kDit;
      speaker.Tone(hz, length);
      tones.push_back({now, now + length});
      now += length;
      const double gap = i + 1 < pattern.size() ? kDit : 3 * kDit;
      speaker.Tone(0, gap);
      now += gap;
    }
  }
  if (total != nullptr) {
    *total = now;
  }
  return tones;
}

// The exact time, in samples, `ticks` after `start_sample`.
long double ExactSampleAt(long double start_sample, long double ticks, int rate) {
  return start_sample + ticks * rate / static_cast<long double>(Speaker::kTicksPerSecond);
}

std::int64_t SampleAt(long double start_sample, long double ticks, int rate) {
  return std::llround(ExactSampleAt(start_sample, ticks, rate));
}

// A heard tone rises and falls through half level at the exact times of its
// start and end, between samples where they fall between samples.
void ExpectHeardAt(const HeardSpan& span, long double start, long double end) {
  EXPECT_NEAR(span.rise, static_cast<double>(start), kHeardTolerance);
  EXPECT_NEAR(span.fall, static_cast<double>(end), kHeardTolerance);
}

// Every tone is heard from its exact start to its exact end.
void ExpectExactTones(const std::vector<HeardSpan>& heard, const std::vector<TickSpan>& tones,
                      long double first_start, int rate) {
  ASSERT_EQ(heard.size(), tones.size());
  for (std::size_t k = 0; k < tones.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "tone " << k);
    ExpectHeardAt(heard[k], ExactSampleAt(first_start, tones[k].start, rate),
                  ExactSampleAt(first_start, tones[k].end, rate));
    if (testing::Test::HasFailure()) {
      return;
    }
  }
}

TEST(ToneSchedulerTest, KeysEveryElementAndGapToTheSample) {
  struct Case {
    int rate;
    std::vector<std::size_t> chunks;
  } cases[] = {{48000, {256}}, {48000, {256, 100, 512, 33, 441}}, {44100, {1, 7, 300}}, {8000, {64, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Rig rig(c.rate, c.chunks, false);
    const long double first_start =
        rig.stream.RenderedSamples() + static_cast<long double>(rig.start_lead_samples());
    const std::vector<TickSpan> tones = Key(rig.speaker, "PARIS PARIS", 700);
    rig.PlayOut();
    ExpectExactTones(rig.heard.spans(), tones, first_start, c.rate);
  }
}

TEST(ToneSchedulerTest, TenMinutesOfKeyingEndExactlyOnTime) {
  for (int rate : {48000, 44100}) {
    SCOPED_TRACE(rate);
    Rig rig(rate, {256, 100, 512, 33, 441}, false);
    const long double first_start =
        rig.stream.RenderedSamples() + static_cast<long double>(rig.start_lead_samples());
    std::string text;
    while (text.size() * 8 * kDit < 10 * 60 * Speaker::kTicksPerSecond) {
      text += "PARIS ";
    }
    long double total = 0;
    const std::vector<TickSpan> tones = Key(rig.speaker, text, 700, &total);
    ASSERT_GE(total / Speaker::kTicksPerSecond, 600);
    rig.PlayOut();
    ExpectExactTones(rig.heard.spans(), tones, first_start, rate);
    EXPECT_EQ(std::llround(rig.speaker.schedule_end_samples()), SampleAt(first_start, total, rate));
  }
}

TEST(ToneSchedulerTest, SweepJoinsWithoutEdgesAndKeepsPhase) {
  Rig rig;
  const long double first_start =
      rig.stream.RenderedSamples() + static_cast<long double>(rig.start_lead_samples());
  std::vector<int> hz;
  for (int k = 0; k < 18; ++k) {
    hz.push_back(9000 - static_cast<int>(std::lround(k * (8300.0 / 17))));
  }
  auto tone_at = [&](std::int64_t sample) {
    std::size_t k = 0;
    while (k + 1 < hz.size() && SampleAt(first_start, (k + 1) * 0.12L, kRate) <= sample) {
      ++k;
    }
    return k;
  };
  rig.hz_at = [&](std::int64_t sample) { return hz[tone_at(sample)]; };
  for (int pitch : hz) {
    rig.speaker.Tone(pitch, 0.12);
  }
  rig.PlayOut();
  const std::int64_t first = SampleAt(first_start, 0, kRate);
  const std::int64_t last = SampleAt(first_start, 18 * 0.12L, kRate);
  ASSERT_EQ(rig.heard.spans().size(), 1u);
  ExpectHeardAt(rig.heard.spans()[0], ExactSampleAt(first_start, 0, kRate),
                ExactSampleAt(first_start, 18 * 0.12L, kRate));

  // Between the run's own edges, every sample is the full-level wave whose
  // phase has run on through every pitch from the first sample of sound.
  const std::int64_t edge = std::llround(0.004 * kRate);
  const auto wave_start =
      std::find_if(rig.samples.begin(), rig.samples.end(), [](float x) { return x != 0.0f; }) -
      rig.samples.begin() - 1;
  BandLimitedSquare wave(kRate);
  std::int64_t phase = 0;
  for (std::int64_t i = wave_start; i < last; ++i) {
    const int pitch = hz[tone_at(i)];
    if (i >= first + edge && i < last - edge) {
      wave.SetPitch(pitch);
      ASSERT_FLOAT_EQ(rig.samples[i], static_cast<float>(ToneSynth::kAmplitude * wave.At(phase)))
          << "an edge or a broken phase at sample " << i;
    }
    phase = (phase + pitch) % kRate;
  }
}

TEST(ToneSchedulerTest, ZeroLengthRequestCutsTheTrailingSilence) {
  // A character ends with its silence; cut right away, the next tone follows
  // the last element without a pause, joined to it: one sound throughout.
  Rig rig;
  const long double first_start =
      rig.stream.RenderedSamples() + static_cast<long double>(rig.start_lead_samples());
  const std::int64_t join = SampleAt(first_start, kDit, kRate);
  rig.hz_at = [join](std::int64_t sample) { return sample < join ? 700 : 900; };
  rig.speaker.Tone(700, kDit);
  rig.speaker.Tone(0, 3 * kDit);
  rig.speaker.Tone(0, 0);
  rig.speaker.Tone(900, kDit);
  rig.speaker.Tone(0, kDit);
  rig.PlayOut();
  ASSERT_EQ(rig.heard.spans().size(), 1u);
  ExpectHeardAt(rig.heard.spans()[0], first_start, SampleAt(first_start, 2.0L * kDit, kRate));
}

TEST(ToneSchedulerTest, ZeroLengthRequestStopsASoundingToneSoon) {
  Rig rig;
  rig.speaker.Tone(700, 100);
  rig.offline.SleepUntil(rig.offline.Now() + 0.5);
  const std::int64_t rendered = rig.stream.RenderedSamples();
  rig.speaker.Tone(0, 0);
  // The sound falls from the cut's sample over one edge.
  const std::int64_t cut = std::llround(rendered + rig.cut_lead_samples());
  rig.offline.SleepUntil(rig.offline.Now() + 0.5);
  ASSERT_EQ(rig.heard.spans().size(), 1u);
  EXPECT_NEAR(rig.heard.spans()[0].fall, static_cast<double>(cut) + 0.002 * kRate, kHeardTolerance);
  EXPECT_LT(std::fabs(rig.LastSound()), kClickBound);
  // The next tone does not wait for the rest of the one that was cut.
  const std::int64_t now = rig.stream.RenderedSamples();
  rig.speaker.Tone(700, kDit);
  rig.PlayOut();
  ASSERT_EQ(rig.heard.spans().size(), 2u);
  EXPECT_NEAR(rig.heard.spans()[1].rise, static_cast<double>(std::llround(now + rig.start_lead_samples())),
              kHeardTolerance);
}

TEST(ToneSchedulerTest, ANewToneTakesTheStartLeadAndACutTheLongerCutLead) {
  ToneLeads leads;
  leads.start_lead_seconds = 0.006;
  leads.cut_lead_seconds = 0.012;
  Rig rig(kRate, {256, 100, 512, 33, 441}, true, leads);
  const std::int64_t idle = rig.stream.RenderedSamples();
  rig.speaker.Tone(700, 100);
  rig.offline.SleepUntil(rig.offline.Now() + 0.5);
  const std::int64_t rendered = rig.stream.RenderedSamples();
  rig.speaker.Tone(0, 0);
  rig.offline.SleepUntil(rig.offline.Now() + 0.5);
  ASSERT_EQ(rig.heard.spans().size(), 1u);
  // Heard from the start lead on: the rising edge begins half an edge before.
  EXPECT_NEAR(rig.heard.spans()[0].rise,
              static_cast<double>(std::llround(idle + 0.006 * kRate + ToneSynth::LeadSamples(kRate))),
              kHeardTolerance);
  const std::int64_t cut = std::llround(rendered + 0.012 * kRate);
  EXPECT_NEAR(rig.heard.spans()[0].fall, static_cast<double>(cut) + 0.002 * kRate, kHeardTolerance);
  EXPECT_LT(std::fabs(rig.LastSound()), kClickBound);
}

TEST(ToneSchedulerTest, ZeroLengthRequestDropsTheToneJustStarted) {
  // The program has seen the second tone start and stops it at once: the
  // first plays out whole, the second not at all.
  Rig rig;
  const long double first_start =
      rig.stream.RenderedSamples() + static_cast<long double>(rig.start_lead_samples());
  rig.speaker.Tone(700, kDit);
  rig.speaker.Tone(900, kDit);
  rig.speaker.Tone(0, 0);
  rig.PlayOut();
  ASSERT_EQ(rig.heard.spans().size(), 1u);
  ExpectHeardAt(rig.heard.spans()[0], first_start, SampleAt(first_start, kDit, kRate));
  EXPECT_LT(std::fabs(rig.LastSound()), kClickBound);
}

TEST(ToneSchedulerTest, HushCutsTheSoundingToneAndDropsTheOneSeenBegun) {
  // Where Tone(0, 0) would let the first tone play out (the program has
  // seen the second begin), a hush cuts at the earliest sample it can.
  Rig rig;
  const long double first_start =
      rig.stream.RenderedSamples() + static_cast<long double>(rig.start_lead_samples());
  rig.speaker.Tone(700, kDit);
  rig.speaker.Tone(900, kDit);
  const std::int64_t rendered = rig.stream.RenderedSamples();
  rig.speaker.Hush();
  EXPECT_TRUE(rig.stream.TakeHush());
  EXPECT_FALSE(rig.stream.TakeHush()) << "once per hush";
  rig.PlayOut();
  ASSERT_EQ(rig.heard.spans().size(), 1u);
  const double cut = static_cast<double>(std::llround(rendered + rig.cut_lead_samples()));
  EXPECT_NEAR(rig.heard.spans()[0].fall, cut + 0.002 * kRate, kHeardTolerance);
  EXPECT_LT(rig.heard.spans()[0].fall, static_cast<double>(ExactSampleAt(first_start, kDit, kRate)));
  EXPECT_LT(std::fabs(rig.LastSound()), kClickBound);
}

TEST(ToneSchedulerTest, TakeBackRewritesTheLatestSoundAsAFallThenSilence) {
  Rig rig;
  rig.speaker.Tone(700, 100);
  rig.offline.SleepUntil(rig.offline.Now() + 0.5);
  const auto edge = static_cast<std::size_t>(std::ceil(ToneSynth::kEdgeSeconds * kRate));
  std::vector<float> out(kRate);
  EXPECT_EQ(rig.stream.TakeBack(out.data(), edge - 1), 0u) << "shorter than a fall: nothing to gain";

  const std::size_t asked = kRate;  // a second: more than is kept
  const std::size_t count = rig.stream.TakeBack(out.data(), asked);
  ASSERT_EQ(count, static_cast<std::size_t>(std::ceil(ToneStream::kHistorySeconds * kRate)));
  // It starts as the sound it replaces, never louder, and is silent from an
  // edge on (the fall's shape is a cut's: ToneSynthTest.FallFromFallsAsACut).
  const std::size_t from = rig.samples.size() - count;
  EXPECT_EQ(out[0], rig.samples[from]);
  for (std::size_t n = 1; n < count; ++n) {
    ASSERT_LE(std::fabs(out[n]), std::fabs(rig.samples[from + n])) << n;
    if (n >= edge) {
      ASSERT_EQ(out[n], 0.0f) << n;
    }
  }
  // What was still to come is gone: the tone does not sound on.
  const std::size_t before = rig.samples.size();
  rig.offline.SleepUntil(rig.offline.Now() + 0.5);
  ASSERT_GT(rig.samples.size(), before);
  EXPECT_TRUE(std::all_of(rig.samples.begin() + static_cast<std::ptrdiff_t>(before), rig.samples.end(),
                          [](float x) { return x == 0.0f; }));
}

TEST(ToneSchedulerTest, AToneAfterIdleStartsAtTheStartLead) {
  Rig rig;
  rig.speaker.Tone(700, kDit);
  rig.speaker.Tone(0, kDit);
  // The program is busy for a while; then the learner presses a key.
  rig.offline.SleepUntil(rig.offline.Now() + 2.0);
  const std::int64_t rendered = rig.stream.RenderedSamples();
  rig.speaker.Tone(700, kDit);
  rig.PlayOut();
  const long double start = rendered + static_cast<long double>(rig.start_lead_samples());
  ASSERT_EQ(rig.heard.spans().size(), 2u);
  ExpectHeardAt(rig.heard.spans()[1], start, SampleAt(start, kDit, kRate));
}

TEST(ToneSchedulerTest, WaitsEndOnTimeAndSleepRatherThanSpin) {
  Rig rig;
  const double max_chunk = 512;
  const double slice = ToneLeads{}.slice_seconds * kRate;
  std::size_t tones = 0;
  for (int repeat = 0; repeat < 3; ++repeat) {
    for (double ticks : {kDit, 3 * kDit, 0.12, 7 * kDit, 18.2}) {
      const double previous_end = rig.speaker.schedule_end_samples();
      const bool must_wait = rig.stream.RenderedSamples() + rig.lead_samples() < previous_end;
      rig.speaker.Tone(700, ticks);
      ++tones;
      // Returned once the previous tone ended in program time, and no later
      // than the step of the position that showed it plus one slice.
      const double program_time = static_cast<double>(rig.stream.RenderedSamples()) + rig.lead_samples();
      EXPECT_GE(program_time, previous_end);
      if (must_wait) {
        EXPECT_LT(program_time, previous_end + max_chunk + slice);
      }
    }
  }
  for (double step : rig.clock.steps) {
    ASSERT_GE(step, 0.9 * ToneLeads{}.slice_seconds);
  }
  EXPECT_LE(rig.clock.steps.size(), 12 * tones);
}

TEST(ToneSchedulerTest, SoundFinishedIsNotTheQueueBeingEmpty) {
  Rig rig;
  rig.speaker.Tone(700, 18.2);
  rig.offline.SleepUntil(rig.offline.Now() + 0.1);
  EXPECT_TRUE(rig.stream.queue().Empty());
  EXPECT_FALSE(rig.speaker.SoundFinished());
  rig.offline.SleepUntil(rig.offline.Now() + 1.0);
  EXPECT_TRUE(rig.speaker.SoundFinished());
}

// A device that stops asking for sound: its position stands still until told.
class StuckSource : public SamplePositionSource {
 public:
  std::int64_t RenderedSamples() const override { return position; }
  int rate_hz() const override { return kRate; }
  bool AwaitingSound() const override { return awaiting; }
  std::int64_t position = 0;
  bool awaiting = false;
};

TEST(ToneSchedulerTest, ADeviceThatSaysItWaitsIsBelievedOnlySoLong) {
  // A device that never starts but says it waits for its first samples: the
  // program waits out the longest start, then keys on by the Clock. Idle
  // before, however long, does not count: nothing was scheduled ahead.
  const ToneLeads leads;
  for (double idle_seconds : {0.0, 60.0}) {
    SCOPED_TRACE(idle_seconds);
    SimClock clock;
    StuckSource source;
    source.awaiting = true;
    ToneQueue nobody_reads;
    ToneScheduler speaker(clock, source, &nobody_reads);
    clock.SleepUntil(clock.Now() + idle_seconds);
    speaker.Position();
    const double start = clock.Now();
    speaker.Tone(700, 18.2);
    speaker.Tone(700, 18.2);
    const double waited = clock.Now() - start;
    EXPECT_GE(waited, leads.longest_start_seconds + leads.stall_seconds);
    EXPECT_LT(waited, leads.longest_start_seconds + leads.stall_seconds + 1.2);
  }
}

TEST(ToneSchedulerTest, ADeviceThatStopsNeverHangsTheProgram) {
  SimClock clock;
  StuckSource source;
  ToneQueue nobody_reads;
  ToneScheduler speaker(clock, source, &nobody_reads);
  const double start = clock.Now();
  speaker.Tone(700, 18.2);
  speaker.Tone(700, 18.2);
  // After the stall time the Clock stands in for the position.
  const double expected =
      0.5 + 0.012 + static_cast<double>(ToneSynth::LeadSamples(kRate)) / kRate + 1.0 - 0.030;
  EXPECT_NEAR(clock.Now() - start, expected, 0.002);
  // Far more tones than the queue holds; the full queue must not block.
  for (std::size_t i = 0; i < 2 * ToneQueue::kCapacity; ++i) {
    speaker.Tone(700, 1);
  }
  EXPECT_NEAR(clock.Now() - start, expected + 1.0 + (2 * ToneQueue::kCapacity - 1) / 18.2, 0.002);

  // The device runs again: the position carries on from where it had got to.
  const std::int64_t before = speaker.Position();
  source.position = 1000;
  EXPECT_EQ(speaker.Position(), before);
  source.position = 1000 + 4800;
  EXPECT_EQ(speaker.Position(), before + 4800);
}

TEST(ToneSchedulerTest, RefusesOnlyWhatTheToneServiceForbids) {
  struct Case {
    double hz;
    double ticks;
    bool valid;
  } cases[] = {
      {0, 1, true},        {37, 1, true},       {36.6, 1, true},   {32767, 1, true},
      {32767.4, 1, true},  {700, 0, true},      {700, 1e-6, true}, {700, 65535.99, true},
      {0, 65535.99, true}, {1, 1, false},       {36, 1, false},    {36.5, 1, false},
      {-1, 1, false},      {32767.5, 1, false}, {32768, 1, false}, {700, -0.001, false},
      {700, 65536, false}, {0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz, " << c.ticks << " ticks");
    SimClock clock;
    ClockPositionSource source(clock);
    ToneScheduler speaker(clock, source, nullptr);
    speaker.Tone(700, 1);  // something to cut, for the 0-tick cases
    const double end_before = speaker.schedule_end_samples();
    if (c.valid) {
      EXPECT_NO_THROW(speaker.Tone(c.hz, c.ticks));
      if (c.ticks > 0) {
        EXPECT_NEAR(speaker.schedule_end_samples() - end_before, c.ticks * source.rate_hz() / 18.2, 1e-6);
      } else {
        EXPECT_LT(speaker.schedule_end_samples(), end_before);
      }
    } else {
      try {
        speaker.Tone(c.hz, c.ticks);
        ADD_FAILURE() << "accepted";
      } catch (const BasicError& error) {
        EXPECT_EQ(error.code(), kIllegalFunctionCall);
      }
      EXPECT_EQ(speaker.schedule_end_samples(), end_before);
    }
  }
}

// One timeline: the program's clock while it keys is where it stands on the
// schedule, so a pause after keyed tones starts where the last tone handed
// over starts and the tone after it starts exactly where the pause ends,
// however far the rendered position runs behind or ahead.
TEST(ToneSchedulerTest, APauseAfterKeyingIsHeardExactlyAsLongAsItIs) {
  enum class Pause { kSleep, kSleepOrKey, kSlices };
  struct Case {
    Pause pause;
    double seconds;
  } cases[] = {
      {Pause::kSleep, 0.7772}, {Pause::kSleepOrKey, 3.0}, {Pause::kSlices, 0.25}, {Pause::kSleep, 0.0001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.pause) << " " << c.seconds);
    Rig rig;
    Clock& program = rig.speaker.clock();
    rig.speaker.Tone(700, 3 * kDit);
    rig.speaker.Tone(0, kDit);
    const double gap_start = rig.speaker.schedule_end_samples();
    rig.speaker.Tone(0, 3 * kDit);  // the character gap: the pause starts with it
    const double start_s = program.Now();
    switch (c.pause) {
      case Pause::kSleep:
        program.SleepUntil(start_s + c.seconds);
        break;
      case Pause::kSleepOrKey:
        program.SleepUntilKeyOr(start_s + c.seconds);
        break;
      case Pause::kSlices:  // as the counting loop polls its timer event
        for (int k = 1; k <= 250; ++k) {
          program.SleepUntil(start_s + c.seconds * k / 250);
        }
        break;
    }
    EXPECT_NEAR(program.Now(), start_s + std::max(c.seconds, 0.0), 1e-9);
    rig.speaker.Tone(700, kDit);
    rig.PlayOut();
    const long double gap =
        std::max<long double>(c.seconds * kRate, 3 * kDit * kRate / Speaker::kTicksPerSecond);
    ASSERT_EQ(rig.heard.spans().size(), 2u);
    EXPECT_NEAR(rig.heard.spans()[1].rise, static_cast<double>(gap_start + gap), kHeardTolerance);
  }
}

TEST(ToneSchedulerTest, TheProgramsTimeIsTheStartOfTheToneItAskedForLast) {
  Rig rig;
  Clock& program = rig.speaker.clock();
  rig.speaker.Tone(700, kDit);
  const double first_s = program.Now();
  long double ticks = 0;
  for (int k = 0; k < 40; ++k) {
    rig.speaker.Tone(k % 2 == 0 ? 0 : 700, kDit);
    ticks += kDit;
    EXPECT_NEAR(program.Now(), first_s + static_cast<double>(ticks / Speaker::kTicksPerSecond), 1e-9);
    // The wall clock runs behind it, by no more than the lead.
    EXPECT_LE(rig.offline.Now(), program.Now());
    EXPECT_GE(rig.offline.Now(), program.Now() - ToneLeads{}.lead_seconds - 0.011);
  }
}

TEST(ToneSchedulerTest, AKeyEndsAPauseWhereTheSoundCanStillChange) {
  Rig rig;
  Clock& program = rig.speaker.clock();
  rig.speaker.Tone(700, kDit);
  rig.speaker.Tone(0, kDit);
  const double silence_end = rig.speaker.schedule_end_samples();
  const double start_s = program.Now();
  rig.clock.key_at = rig.offline.Now() + 1.0;
  program.SleepUntilKeyOr(start_s + 3.0);
  const double key_sample = rig.offline.Now() * kRate;
  EXPECT_LT(program.Now(), start_s + 1.2);
  rig.speaker.Tone(700, kDit);
  rig.PlayOut();
  ASSERT_EQ(rig.heard.spans().size(), 2u);
  EXPECT_GT(rig.heard.spans()[1].rise, silence_end);
  EXPECT_LE(rig.heard.spans()[1].rise, key_sample + 512 + rig.cut_lead_samples() + 1);
}

TEST(ToneSchedulerTest, AWaitForAKeyHoldsNothingSoTheKeySoundsAtOnce) {
  Rig rig;
  Clock& program = rig.speaker.clock();
  rig.speaker.Tone(700, kDit);
  rig.speaker.Tone(0, 3 * kDit);
  const double keyed_end = rig.speaker.schedule_end_samples();
  program.AwaitKeyUntil(program.Now() + 2.0);
  EXPECT_EQ(rig.speaker.schedule_end_samples(), keyed_end);
  const std::int64_t rendered = rig.stream.RenderedSamples();
  rig.speaker.Tone(700, kDit);
  rig.PlayOut();
  ASSERT_EQ(rig.heard.spans().size(), 2u);
  ExpectHeardAt(rig.heard.spans()[1], rendered + static_cast<long double>(rig.start_lead_samples()),
                SampleAt(rendered + static_cast<long double>(rig.start_lead_samples()), kDit, kRate));
}

}  // namespace
}  // namespace tonelark

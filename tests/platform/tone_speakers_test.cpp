#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/audio/speakers.h"
#include "platform/audio/tone_synth.h"
#include "platform/sim/sim_pc.h"

namespace tonelark {
namespace {

constexpr double kLead = 0.030;
// The scheduler's start lead, and half an edge for the rising edge to begin
// before the keyed start.
constexpr double kStartLead = 0.012 + ToneSynth::kEdgeSeconds / 2;
// A wait ends within a slice of its time, give or take a sample.
constexpr double kWaitTolerance = 0.0015;

TEST(ToneSpeakersTest, SilentSpeakerKeepsTheTimingOfSound) {
  SimClock clock;
  std::unique_ptr<Speaker> speaker = MakeSilentSpeaker(clock);
  const double t0 = clock.Now();
  speaker->Tone(700, 18.2);  // after idle: starts a start lead from now
  EXPECT_EQ(clock.Now(), t0);
  speaker->Tone(0, 9.1);  // waits for the first to end, less the lead
  EXPECT_NEAR(clock.Now() - t0, kStartLead + 1.0 - kLead, kWaitTolerance);
  speaker->Tone(0, 0);  // cuts the silence just started
  speaker->Tone(900, 1);
  EXPECT_NEAR(clock.Now() - t0, kStartLead + 1.0 - kLead, kWaitTolerance);

  // An hour of dits later, the clock is where the sound is: no drift.
  const double dit = 20.55f / 20 * 0.91f;
  const int dits = static_cast<int>(3600 * 18.2 / (2 * dit));
  for (int i = 0; i < dits; ++i) {
    speaker->Tone(700, dit);
    speaker->Tone(0, dit);
  }
  const double last_silence_start = kStartLead + 1.0 + 1 / 18.2 + (2.0 * dits - 1) * dit / 18.2;
  EXPECT_NEAR(clock.Now() - t0, last_silence_start - kLead, kWaitTolerance);
}

// fd 2 into a file while alive.
class CapturedStderr {
 public:
  CapturedStderr() {
    std::fflush(stderr);
    std::FILE* file = std::tmpfile();
    capture_ = dup(fileno(file));
    std::fclose(file);
    saved_ = dup(STDERR_FILENO);
    dup2(capture_, STDERR_FILENO);
  }
  ~CapturedStderr() { Restore(); }
  // Everything written to fd 2 so far; fd 2 is restored.
  std::string Text() {
    Restore();
    std::string text;
    char buffer[256];
    lseek(capture_, 0, SEEK_SET);
    for (ssize_t n; (n = read(capture_, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  void Restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
  }
  int capture_ = -1;
  int saved_ = -1;
};

TEST(ToneSpeakersTest, OpeningTheSoundDeviceSaysNothingOnTheTerminal) {
  SimClock clock;
  std::string why_not;
  CapturedStderr captured;
  std::unique_ptr<Speaker> speaker = OpenSoundSpeaker(clock, &why_not);
  if (speaker != nullptr) {
    speaker->Tone(0, 0);
    speaker.reset();
  }
  const std::string chatter = captured.Text();
  EXPECT_EQ(chatter, "");
  if (speaker == nullptr) {
    EXPECT_FALSE(why_not.empty());
  }
}

// One meaning of Tone, a pause and Now() on the simulated PC and on a real
// back end's timeline: the same script of tones and pauses puts every tone
// at the same time, from the first one's start, on both.
TEST(ToneSpeakersTest, SilentSpeakerAndSimulatedSpeakerKeepOneTimeline) {
  auto script = [](Speaker& speaker, std::vector<double>& starts) {
    Clock& clock = speaker.clock();
    const double dit = 20.55f / 25 * 0.96f;
    for (int group = 0; group < 3; ++group) {
      for (int element = 0; element < 5; ++element) {
        speaker.Tone(800, element % 2 == 0 ? dit : 3 * dit);
        starts.push_back(clock.Now());
        speaker.Tone(0, dit);
      }
      speaker.Tone(0, 3 * dit);
      // A pause after a group, then one a key may end, then one shorter
      // than the gap it follows.
      clock.SleepUntil(clock.Now() + 0.7772);
      speaker.Tone(800, dit);
      starts.push_back(clock.Now());
      speaker.Tone(0, dit);
      clock.SleepUntilKeyOr(clock.Now() + 3.0);
      speaker.Tone(800, dit);
      starts.push_back(clock.Now());
      speaker.Tone(0, 3 * dit);
      clock.SleepUntil(clock.Now() + 0.01);
    }
  };
  SimClock sim_clock;
  SimSpeaker sim(sim_clock);
  std::vector<double> keyed;
  script(sim, keyed);

  SimClock wall;
  std::unique_ptr<Speaker> silent = MakeSilentSpeaker(wall);
  std::vector<double> silent_starts;
  script(*silent, silent_starts);

  ASSERT_EQ(silent_starts.size(), keyed.size());
  for (std::size_t k = 0; k < keyed.size(); ++k) {
    EXPECT_NEAR(silent_starts[k] - silent_starts[0], keyed[k] - keyed[0], 1e-9) << "tone " << k;
  }
}

}  // namespace
}  // namespace tonelark

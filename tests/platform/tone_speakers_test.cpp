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

}  // namespace
}  // namespace tonelark

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/audio/sound_backends.h"
#include "platform/audio/speakers.h"

namespace tonelark {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Opening never holds the program longer than this, the server and the
// device together: a local server answers in a few milliseconds, so one
// that has not in this time is taken to be stopped.
constexpr auto kOpenBudget = std::chrono::milliseconds(1500);
// What the device keeps of the budget, however long the server took: ALSA
// straight to a card opens in a few milliseconds.
constexpr auto kDeviceShare = std::chrono::milliseconds(300);
// A server gone away is asked again at most this often (Clock seconds), each
// time for at most kReconnectWait, so that keying on while it is down costs
// next to nothing.
constexpr double kRetrySeconds = 2;
constexpr auto kReconnectWait = std::chrono::milliseconds(500);
// The silence that waits out the previous tone on the lost connection.
constexpr double kSettleTicks = 1e-6;

constexpr char kServerLost[] = "The sound server went away; the sound is off until it is back.";
constexpr char kServerBack[] = "The sound server is back, and with it the sound.";

// A server speaker that survives the server's restart: once the connection
// has failed, the next tone connects anew (after waiting out the previous
// tone, so the timing holds), and the news is told once each way. Until a
// connection is back the tones keep their timing in silence.
class ReconnectingSpeaker final : public Speaker {
 public:
  ReconnectingSpeaker(Clock& clock, std::unique_ptr<ServerSpeaker> speaker, SoundNews news,
                      SoundOptions options)
      : clock_(clock), speaker_(std::move(speaker)), news_(std::move(news)), options_(std::move(options)) {}

  void Hush() override { speaker_->Hush(); }

  Clock& clock() override { return timeline_; }

 protected:
  void Play(int hz, double ticks) override {
    if (ticks > 0 && speaker_->ServerLost()) {
      Reconnect();
    }
    speaker_->Tone(hz, ticks);
  }

 private:
  void Reconnect() {
    if (!lost_told_) {
      lost_told_ = true;
      Tell(kServerLost);
    }
    const double now = clock_.Now();
    if (now < next_try_seconds_) {
      return;
    }
    next_try_seconds_ = now + kRetrySeconds;
    speaker_->Tone(0, kSettleTicks);
    std::unique_ptr<ServerSpeaker> fresh =
        OpenPulseSpeaker(clock_, nullptr, SteadyClock::now() + kReconnectWait, options_);
    if (fresh == nullptr) {
      return;
    }
    speaker_ = std::move(fresh);
    lost_told_ = false;
    Tell(kServerBack);
  }

  void Tell(const char* news) const {
    if (news_) {
      news_(news);
    }
  }

  // The program's clock across connections: the timeline of the one in
  // use, which never goes back when a fresh connection starts its own.
  class Timeline final : public Clock {
   public:
    explicit Timeline(ReconnectingSpeaker& owner) : owner_(owner) {}
    double Now() const override {
      floor_ = std::max(floor_, owner_.speaker_->clock().Now());
      return floor_;
    }
    double SecondsSinceMidnight() const override { return owner_.clock_.SecondsSinceMidnight(); }
    void SleepUntil(double deadline) override { owner_.speaker_->clock().SleepUntil(deadline); }
    void SleepUntilKeyOr(double deadline) override { owner_.speaker_->clock().SleepUntilKeyOr(deadline); }
    void AwaitKeyUntil(double deadline) override { owner_.speaker_->clock().AwaitKeyUntil(deadline); }

   private:
    ReconnectingSpeaker& owner_;
    mutable double floor_ = 0;
  };

  Clock& clock_;
  std::unique_ptr<ServerSpeaker> speaker_;
  Timeline timeline_{*this};
  SoundNews news_;
  SoundOptions options_;  // for a new connection too
  bool lost_told_ = false;
  double next_try_seconds_ = 0;
};

}  // namespace

std::unique_ptr<Speaker> OpenSoundSpeaker(Clock& clock, std::string* why_not, SoundNews news,
                                          const SoundOptions& options) {
  // TONELARK_SOUND=alsa skips the server, to try the ALSA path on a machine
  // that has both.
  const char* setting = std::getenv("TONELARK_SOUND");
  const bool alsa_only = setting != nullptr && std::strcmp(setting, "alsa") == 0;
  const SteadyClock::time_point give_up = SteadyClock::now() + kOpenBudget;
  std::string server_reason;
  if (!alsa_only) {
    if (std::unique_ptr<ServerSpeaker> speaker =
            OpenPulseSpeaker(clock, &server_reason, give_up - kDeviceShare, options)) {
      return std::make_unique<ReconnectingSpeaker>(clock, std::move(speaker), std::move(news), options);
    }
  }
  std::string device_reason;
  const SteadyClock::time_point device_give_up = std::max(give_up, SteadyClock::now() + kDeviceShare);
  if (std::unique_ptr<Speaker> speaker = OpenAlsaSpeaker(clock, &device_reason, device_give_up, options)) {
    return speaker;
  }
  if (why_not != nullptr) {
    *why_not = alsa_only ? device_reason : server_reason + ", " + device_reason;
  }
  return nullptr;
}

}  // namespace tonelark

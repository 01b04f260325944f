// ALSA's default device behind the Speaker, for a machine with no sound
// server: a writer thread that sleeps while nothing is to be played, writes
// a tone the moment it is asked for and drains the device when the schedule
// is over, so waiting costs nothing.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/audio/on_demand.h"
#include "platform/audio/quiet_stderr.h"
#include "platform/audio/sound_backends.h"
#include "platform/audio/tone_scheduler.h"
#include "platform/audio/tone_stream.h"

namespace tonelark {

namespace {

constexpr unsigned kPreferredRateHz = 48000;
// The device's buffer; ALSA has no cheap way to change it while running.
constexpr unsigned kBufferMicroseconds = 20000;
constexpr std::size_t kPieceSamples = 256;

// ALSA reports later trouble too (an underrun) straight to stderr, which
// would land on the screen; the sound just carries on, so say nothing.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaSpeaker final : public Speaker {
 public:
  AlsaSpeaker(Clock& clock, snd_pcm_t* pcm, int rate_hz, int channels)
      : pcm_(pcm),
        channels_(channels),
        holdback_(HoldbackSamples(rate_hz)),
        tones_(rate_hz),
        scheduler_(clock, tones_, &tones_.queue(), OnDemandLeads(rate_hz)) {
    tones_.SetAwaiting(true);
    writer_ = std::thread([this] { Write(); });
  }

  ~AlsaSpeaker() override {
    try {
      scheduler_.Play(0, 0);
    } catch (...) {
      // Closing goes on regardless.
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    news_.notify_one();
    writer_.join();
    snd_pcm_close(pcm_);
  }

 protected:
  void Play(int hz, double ticks) override {
    scheduler_.Play(hz, ticks);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_ = true;
    }
    news_.notify_one();
  }

 private:
  // The writer thread: idle until told, then writes what is settled, the
  // rest once no news has come for a while, and drains when all is out.
  void Write() {
    std::unique_lock<std::mutex> lock(mutex_);
    bool running = false;
    bool release = false;
    for (;;) {
      if (!running) {
        news_.wait(lock, [this] { return stop_ || pending_; });
      }
      if (pending_) {
        pending_ = false;
        release = false;
      }
      lock.unlock();
      const std::size_t count = tones_.Wanted(kPieceSamples, holdback_, release || stop_);
      if (count > 0) {
        if (!running) {
          tones_.SetAwaiting(false);
          snd_pcm_prepare(pcm_);
          running = true;
        }
        WritePiece(count);
        lock.lock();
        continue;
      }
      if (tones_.Unsettled() && !release && !stop_) {
        lock.lock();
        release = !news_.wait_for(lock, std::chrono::duration<double>(kReleaseSeconds),
                                  [this] { return stop_ || pending_; });
        continue;
      }
      if (running) {
        snd_pcm_drain(pcm_);  // plays out what is written
        running = false;
      }
      release = false;
      lock.lock();
      if (stop_) {
        return;
      }
      if (!pending_) {
        tones_.SetAwaiting(true);
      }
    }
  }

  void WritePiece(std::size_t count) {
    std::array<float, kPieceSamples> mono{};
    std::array<float, 2 * kPieceSamples> both{};
    tones_.Render(mono.data(), count);
    const float* out = mono.data();
    if (channels_ == 2) {
      for (std::size_t i = 0; i < count; ++i) {
        both[2 * i] = mono[i];
        both[2 * i + 1] = mono[i];
      }
      out = both.data();
    }
    std::size_t done = 0;
    while (done < count) {
      const snd_pcm_sframes_t written =
          snd_pcm_writei(pcm_, out + done * channels_, static_cast<snd_pcm_uframes_t>(count - done));
      if (written < 0) {
        if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
          return;  // the device is gone; the scheduler follows the Clock
        }
        continue;
      }
      done += static_cast<std::size_t>(written);
    }
  }

  snd_pcm_t* pcm_;
  int channels_;
  std::int64_t holdback_;
  ToneStream tones_;
  ToneScheduler scheduler_;
  std::mutex mutex_;
  std::condition_variable news_;
  bool pending_ = false;
  bool stop_ = false;
  std::thread writer_;
};

// Mono float where the device takes it, else the same on two channels; the
// device starts with the first sample written.
bool Configure(snd_pcm_t* pcm, int* rate_hz, int* channels) {
  for (int count : {1, 2}) {
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, count,
                           kPreferredRateHz, 1, kBufferMicroseconds) < 0) {
      continue;
    }
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (snd_pcm_sw_params_current(pcm, sw) < 0 || snd_pcm_get_params(pcm, &buffer, &period) < 0 ||
        snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) < 0 || snd_pcm_sw_params(pcm, sw) < 0) {
      return false;
    }
    *rate_hz = static_cast<int>(kPreferredRateHz);
    *channels = count;
    return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<Speaker> OpenAlsaSpeaker(Clock& clock, std::string* why_not) {
  snd_lib_error_set_handler(&IgnoreAlsaError);
  QuietStderr quiet;
  snd_pcm_t* pcm = nullptr;
  int rate_hz = 0;
  int channels = 0;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    if (why_not != nullptr) {
      *why_not = "no sound device";
    }
    return nullptr;
  }
  if (!Configure(pcm, &rate_hz, &channels)) {
    snd_pcm_close(pcm);
    if (why_not != nullptr) {
      *why_not = "the sound device takes no format we play";
    }
    return nullptr;
  }
  return std::make_unique<AlsaSpeaker>(clock, pcm, rate_hz, channels);
}

}  // namespace tonelark

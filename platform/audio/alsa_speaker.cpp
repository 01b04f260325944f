// ALSA's default device behind the Speaker, for a machine with no sound
// server: a writer thread that sleeps while nothing is to be played, writes
// a tone the moment it is asked for and drains the device when the schedule
// is over, so waiting costs nothing. The writer thread is the one consumer
// of the tone queue; the program thread only pushes and tells it.
#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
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

// The library is loaded only when no sound server answers, so that a
// program on a server never has it resident.
struct AlsaLibrary {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler = nullptr;
  decltype(&snd_pcm_open) pcm_open = nullptr;
  decltype(&snd_pcm_close) pcm_close = nullptr;
  decltype(&snd_pcm_set_params) pcm_set_params = nullptr;
  decltype(&snd_pcm_get_params) pcm_get_params = nullptr;
  decltype(&snd_pcm_sw_params_sizeof) pcm_sw_params_sizeof = nullptr;
  decltype(&snd_pcm_sw_params_current) pcm_sw_params_current = nullptr;
  decltype(&snd_pcm_sw_params_set_start_threshold) pcm_sw_params_set_start_threshold = nullptr;
  decltype(&snd_pcm_sw_params) pcm_sw_params = nullptr;
  decltype(&snd_pcm_prepare) pcm_prepare = nullptr;
  decltype(&snd_pcm_drain) pcm_drain = nullptr;
  decltype(&snd_pcm_writei) pcm_writei = nullptr;
  decltype(&snd_pcm_delay) pcm_delay = nullptr;
  decltype(&snd_pcm_recover) pcm_recover = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

// nullptr when the library or any of its functions is missing.
const AlsaLibrary* LoadAlsa() {
  static const AlsaLibrary* const loaded = []() -> const AlsaLibrary* {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      return nullptr;
    }
    static AlsaLibrary alsa;
    const bool found =
        Find(library, "snd_lib_error_set_handler", &alsa.lib_error_set_handler) &&
        Find(library, "snd_pcm_open", &alsa.pcm_open) && Find(library, "snd_pcm_close", &alsa.pcm_close) &&
        Find(library, "snd_pcm_set_params", &alsa.pcm_set_params) &&
        Find(library, "snd_pcm_get_params", &alsa.pcm_get_params) &&
        Find(library, "snd_pcm_sw_params_sizeof", &alsa.pcm_sw_params_sizeof) &&
        Find(library, "snd_pcm_sw_params_current", &alsa.pcm_sw_params_current) &&
        Find(library, "snd_pcm_sw_params_set_start_threshold", &alsa.pcm_sw_params_set_start_threshold) &&
        Find(library, "snd_pcm_sw_params", &alsa.pcm_sw_params) &&
        Find(library, "snd_pcm_prepare", &alsa.pcm_prepare) &&
        Find(library, "snd_pcm_drain", &alsa.pcm_drain) &&
        Find(library, "snd_pcm_writei", &alsa.pcm_writei) &&
        Find(library, "snd_pcm_delay", &alsa.pcm_delay) &&
        Find(library, "snd_pcm_recover", &alsa.pcm_recover);
    return found ? &alsa : nullptr;
  }();
  return loaded;
}

// ALSA reports later trouble too (an underrun) straight to stderr, which
// would land on the screen; the sound just carries on, so say nothing.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaSpeaker final : public Speaker {
 public:
  AlsaSpeaker(Clock& clock, const AlsaLibrary& alsa, snd_pcm_t* pcm, int rate_hz, int channels,
              std::int64_t buffer_samples, const SoundOptions& options)
      : alsa_(alsa),
        pcm_(pcm),
        channels_(channels),
        holdback_(HoldbackSamples(rate_hz)),
        buffer_samples_(buffer_samples),
        tones_(rate_hz, options),
        scheduler_(clock, tones_, &tones_.queue(), OnDemandLeads(rate_hz)) {
    tones_.SetAwaiting(true);
    scheduler_.OnHandover([this] { TellWriter(); });
    writer_ = std::thread([this] {
      tones_.ConsumeOnOneThread();
      Write();
    });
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
    alsa_.pcm_close(pcm_);
  }

  Clock& clock() override { return scheduler_.clock(); }

  // The device's buffer is short (kBufferMicroseconds), so the scheduler's
  // cut alone stops the sound at once: nothing queued is worth taking back.
  void Hush() override { scheduler_.Hush(); }

 protected:
  void Play(int hz, double ticks) override { scheduler_.Play(hz, ticks); }

 private:
  void TellWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_ = true;
      handovers_ = idle_ ? 0 : handovers_ + 1;
    }
    news_.notify_one();
  }

  // Written and not yet played, as the device says; 0 when it is not running.
  double QueuedSeconds(bool running) const {
    snd_pcm_sframes_t frames = 0;
    if (!running || alsa_.pcm_delay(pcm_, &frames) < 0 || frames < 0) {
      return 0;
    }
    return static_cast<double>(frames) / tones_.rate_hz();
  }

  // The writer thread: idle until told, then writes what is settled, the
  // rest at the release point (DecideFill), and drains when all is out.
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
      idle_ = false;
      const int handovers = handovers_;
      lock.unlock();
      const double queued_seconds = QueuedSeconds(running);
      const FillDecision fill = DecideFill({handovers, queued_seconds, !running});
      const std::size_t room =
          std::min(kPieceSamples, static_cast<std::size_t>(fill.room_seconds * tones_.rate_hz()));
      const std::size_t count = tones_.Wanted(room, holdback_, release || stop_);
      if (count > 0) {
        if (!running) {
          alsa_.pcm_prepare(pcm_);
          unstarted_samples_ = buffer_samples_ + static_cast<std::int64_t>(kPieceSamples);
          running = true;
        }
        // Until the device has taken samples from a full buffer it has not
        // started: through a sound server's plugin every prepare makes a
        // new stream, which the server may hold still for a second or two.
        // The position then stands still on purpose, not for a stopped
        // device, or the program would key on by its clock and lose the
        // tones' places.
        tones_.SetAwaiting(unstarted_samples_ > 0);
        WritePiece(count);
        unstarted_samples_ -= std::min<std::int64_t>(unstarted_samples_, static_cast<std::int64_t>(count));
        lock.lock();
        continue;
      }
      if (tones_.Unsettled() && !release && !stop_) {
        const bool settled_left = tones_.Wanted(kPieceSamples, holdback_, false) > 0;
        if (fill.release && !settled_left) {
          release = true;
          lock.lock();
          continue;
        }
        // Room, or the release point, comes as the device plays on.
        const double wait_seconds =
            settled_left ? kRequestSeconds / 4 : std::max(queued_seconds - kReleaseQueuedSeconds, 0.0005);
        lock.lock();
        news_.wait_for(lock, std::chrono::duration<double>(wait_seconds),
                       [this] { return stop_ || pending_; });
        continue;
      }
      release = false;
      if (running) {
        // Everything is written, so the position is final: say so before
        // the drain, which blocks while the device plays out (through a
        // sound server for as long as the server holds the stream still),
        // or the program would take the still position for a stopped
        // device and key on by its clock, ahead of the samples.
        tones_.SetAwaiting(true);
        alsa_.pcm_drain(pcm_);  // plays out what is written
        running = false;
      }
      lock.lock();
      if (stop_) {
        return;
      }
      if (!pending_) {
        tones_.SetAwaiting(true);
        idle_ = true;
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
          alsa_.pcm_writei(pcm_, out + done * channels_, static_cast<snd_pcm_uframes_t>(count - done));
      if (written < 0) {
        if (alsa_.pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
          return;  // the device is gone; the scheduler follows the Clock
        }
        continue;
      }
      done += static_cast<std::size_t>(written);
    }
  }

  const AlsaLibrary& alsa_;
  snd_pcm_t* pcm_;
  int channels_;
  std::int64_t holdback_;
  std::int64_t buffer_samples_;
  // Samples still to write before the device must have started.
  std::int64_t unstarted_samples_ = 0;
  ToneStream tones_;
  ToneScheduler scheduler_;
  std::mutex mutex_;
  std::condition_variable news_;
  bool pending_ = false;
  bool stop_ = false;
  // Handovers since the writer was last idle; both under mutex_.
  int handovers_ = 0;
  bool idle_ = true;
  std::thread writer_;
};

// Mono float where the device takes it, else the same on two channels; the
// device starts with the first sample written.
bool Configure(const AlsaLibrary& alsa, snd_pcm_t* pcm, int* rate_hz, int* channels,
               std::int64_t* buffer_samples) {
  for (int count : {1, 2}) {
    if (alsa.pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, count,
                            kPreferredRateHz, 1, kBufferMicroseconds) < 0) {
      continue;
    }
    auto* sw = static_cast<snd_pcm_sw_params_t*>(alloca(alsa.pcm_sw_params_sizeof()));
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (alsa.pcm_sw_params_current(pcm, sw) < 0 || alsa.pcm_get_params(pcm, &buffer, &period) < 0 ||
        alsa.pcm_sw_params_set_start_threshold(pcm, sw, 1) < 0 || alsa.pcm_sw_params(pcm, sw) < 0) {
      return false;
    }
    *rate_hz = static_cast<int>(kPreferredRateHz);
    *channels = count;
    *buffer_samples = static_cast<std::int64_t>(buffer);
    return true;
  }
  return false;
}

// Opening and configuring ALSA's default device, on a thread of its own:
// through ALSA's plugin for a sound server that does not answer, opening
// waits on the server with no limit of its own, so the program stops
// waiting at its deadline and leaves the open behind, which closes the
// device itself should it ever finish.
struct AlsaOpening {
  std::mutex mutex;
  std::condition_variable done_news;
  bool done = false;
  bool abandoned = false;
  snd_pcm_t* pcm = nullptr;
  int rate_hz = 0;
  int channels = 0;
  std::int64_t buffer_samples = 0;
  std::string why_not;
};

void OpenAndConfigure(const AlsaLibrary& alsa, AlsaOpening& opening) {
  snd_pcm_t* pcm = nullptr;
  int rate_hz = 0;
  int channels = 0;
  std::int64_t buffer_samples = 0;
  std::string why_not;
  if (alsa.pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    pcm = nullptr;
    why_not = "no sound device";
  } else if (!Configure(alsa, pcm, &rate_hz, &channels, &buffer_samples)) {
    alsa.pcm_close(pcm);
    pcm = nullptr;
    why_not = "the sound device takes no format we play";
  }
  std::lock_guard<std::mutex> lock(opening.mutex);
  if (opening.abandoned) {
    if (pcm != nullptr) {
      alsa.pcm_close(pcm);
    }
    return;
  }
  opening.pcm = pcm;
  opening.rate_hz = rate_hz;
  opening.channels = channels;
  opening.buffer_samples = buffer_samples;
  opening.why_not = why_not;
  opening.done = true;
  opening.done_news.notify_one();
}

}  // namespace

std::unique_ptr<Speaker> OpenAlsaSpeaker(Clock& clock, std::string* why_not,
                                         std::chrono::steady_clock::time_point give_up,
                                         const SoundOptions& options) {
  const AlsaLibrary* alsa = LoadAlsa();
  if (alsa == nullptr) {
    if (why_not != nullptr) {
      *why_not = "no sound library";
    }
    return nullptr;
  }
  alsa->lib_error_set_handler(&IgnoreAlsaError);
  RouteLibraryLogAway();
  QuietStderr quiet;
  auto opening = std::make_shared<AlsaOpening>();
  std::thread([alsa, opening] { OpenAndConfigure(*alsa, *opening); }).detach();
  std::unique_lock<std::mutex> lock(opening->mutex);
  if (!opening->done_news.wait_until(lock, give_up, [&opening] { return opening->done; })) {
    opening->abandoned = true;
    if (why_not != nullptr) {
      *why_not = "the sound device does not answer";
    }
    return nullptr;
  }
  if (opening->pcm == nullptr) {
    if (why_not != nullptr) {
      *why_not = opening->why_not;
    }
    return nullptr;
  }
  return std::make_unique<AlsaSpeaker>(clock, *alsa, opening->pcm, opening->rate_hz, opening->channels,
                                       opening->buffer_samples, options);
}

}  // namespace tonelark

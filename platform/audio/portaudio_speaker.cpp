// The sound card behind the Speaker: one PortAudio output stream, opened at
// start-up and kept running, whose callback renders the tone stream.
#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#ifdef TONELARK_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include "platform/audio/speakers.h"
#include "platform/audio/tone_scheduler.h"
#include "platform/audio/tone_stream.h"
#include "platform/audio/tone_synth.h"

namespace tonelark {

namespace {

// The callback's chunk; small, so a tone after silence can start soon.
constexpr double kChunkSeconds = 0.005;
// Beyond a burst, for the program thread between reading the position and
// handing the tone over.
constexpr double kStartMarginSeconds = 0.0015;
// How long a started stream may take to ask for its first chunk.
constexpr auto kFirstCallbackTimeout = std::chrono::milliseconds(500);
// How long closing lets the last tone fade out.
constexpr auto kFadeOutTimeout = std::chrono::milliseconds(200);

// Sends fd 2 to /dev/null while alive: the sound libraries print their
// probing of devices there, and the terminal belongs to the screen.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) {
      dup2(null, STDERR_FILENO);
    }
    if (null >= 0) {
      close(null);
    }
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

#ifdef TONELARK_HAVE_ALSA
// ALSA reports later trouble too (an underrun) straight to stderr, which
// would land on the screen; the sound just carries on, so say nothing.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

void SilenceSoundLibraries() {
#ifdef TONELARK_HAVE_ALSA
  snd_lib_error_set_handler(&IgnoreAlsaError);
#endif
}

void SetReason(std::string* why_not, const std::string& reason) {
  if (why_not != nullptr) {
    *why_not = reason;
  }
}

class PortAudioSpeaker final : public Speaker {
 public:
  // Takes over an initialised PortAudio.
  PortAudioSpeaker(Clock& clock, int rate_hz) : clock_(clock), stream_(rate_hz) {}

  ~PortAudioSpeaker() override {
    if (scheduler_ != nullptr) {
      try {
        scheduler_->Play(0, 0);
        const auto give_up = std::chrono::steady_clock::now() + kFadeOutTimeout;
        while (!scheduler_->SoundFinished() && std::chrono::steady_clock::now() < give_up) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      } catch (...) {
        // Closing goes on regardless.
      }
    }
    QuietStderr quiet;
    if (pa_stream_ != nullptr) {
      Pa_StopStream(pa_stream_);
      Pa_CloseStream(pa_stream_);
    }
    Pa_Terminate();
  }

  // Opens and starts the stream on `device`; "" on success, else the reason.
  std::string Start(PaDeviceIndex device, double suggested_latency) {
    const int chunk = std::max(16, static_cast<int>(std::lround(kChunkSeconds * stream_.rate_hz())));
    PaStreamParameters output{};
    output.device = device;
    output.sampleFormat = paFloat32;
    output.suggestedLatency = suggested_latency;
    PaError error = paNoError;
    // Mono where the device takes it; otherwise the same sample on two channels.
    for (int channels : {1, 2}) {
      output.channelCount = channels;
      error = Pa_OpenStream(&pa_stream_, nullptr, &output, stream_.rate_hz(), static_cast<unsigned long>(chunk),
                            paNoFlag, &PortAudioSpeaker::Callback, this);
      if (error == paNoError) {
        channels_ = channels;
        break;
      }
      pa_stream_ = nullptr;
      if (error != paInvalidChannelCount) {
        break;
      }
    }
    if (error != paNoError) {
      return std::string("cannot open the sound device: ") + Pa_GetErrorText(error);
    }
    error = Pa_StartStream(pa_stream_);
    if (error != paNoError) {
      return std::string("cannot start the sound device: ") + Pa_GetErrorText(error);
    }
    scheduler_ = std::make_unique<ToneScheduler>(clock_, stream_, &stream_.queue(), LeadsFor(chunk));
    return "";
  }

  // Blocks in real time until the stream has asked for sound, up to a limit.
  bool AwaitFirstCallback() const {
    const auto give_up = std::chrono::steady_clock::now() + kFirstCallbackTimeout;
    while (stream_.RenderedSamples() == 0) {
      if (std::chrono::steady_clock::now() >= give_up) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

 protected:
  void Play(int hz, double ticks) override { scheduler_->Play(hz, ticks); }

 private:
  // The host may call the callback for several chunks in a burst, one
  // device period, so the leads must cover a period as well as a chunk. A
  // new tone needs only that (its rising edge lies inside its own samples),
  // which keeps the time from a key to its sound short; a cut needs room
  // for the falling edge as well.
  ToneLeads LeadsFor(int chunk) const {
    double burst_seconds = static_cast<double>(chunk) / stream_.rate_hz();
    if (const PaStreamInfo* info = Pa_GetStreamInfo(pa_stream_)) {
      burst_seconds = std::max(burst_seconds, info->outputLatency / 2);
    }
    ToneLeads leads;
    leads.start_lead_seconds = burst_seconds + kStartMarginSeconds;
    leads.cut_lead_seconds = std::max(leads.cut_lead_seconds, burst_seconds + ToneSynth::kEdgeSeconds + 0.003);
    leads.lead_seconds = std::max(leads.lead_seconds, leads.cut_lead_seconds + burst_seconds + 0.005);
    return leads;
  }

  static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags, void* user) {
    static_cast<PortAudioSpeaker*>(user)->Fill(static_cast<float*>(output), frames);
    return paContinue;
  }

  void Fill(float* out, unsigned long frames) {
    if (channels_ == 1) {
      stream_.Render(out, frames);
      return;
    }
    while (frames > 0) {
      const std::size_t count = std::min<std::size_t>(frames, scratch_.size());
      stream_.Render(scratch_.data(), count);
      for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] = scratch_[i];
        out[2 * i + 1] = scratch_[i];
      }
      out += 2 * count;
      frames -= count;
    }
  }

  Clock& clock_;
  ToneStream stream_;
  PaStream* pa_stream_ = nullptr;
  int channels_ = 1;
  std::array<float, 1024> scratch_{};
  std::unique_ptr<ToneScheduler> scheduler_;
};

}  // namespace

std::unique_ptr<Speaker> OpenSoundSpeaker(Clock& clock, std::string* why_not) {
  SilenceSoundLibraries();
  std::unique_ptr<PortAudioSpeaker> speaker;
  std::string reason;
  {
    QuietStderr quiet;
    const PaError error = Pa_Initialize();
    if (error != paNoError) {
      reason = std::string("no sound: ") + Pa_GetErrorText(error);  // nothing to terminate
    } else {
      const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
      const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
      if (info == nullptr || info->defaultSampleRate <= 0) {
        reason = "no sound output device";
        Pa_Terminate();
      } else {
        // From here the speaker owns PortAudio and ends it on every path.
        speaker = std::make_unique<PortAudioSpeaker>(clock, static_cast<int>(std::lround(info->defaultSampleRate)));
        reason = speaker->Start(device, info->defaultLowOutputLatency);
      }
    }
  }
  if (speaker != nullptr && reason.empty() && !speaker->AwaitFirstCallback()) {
    reason = "the sound device does not run";
  }
  if (!reason.empty()) {
    speaker.reset();
    SetReason(why_not, reason);
    return nullptr;
  }
  return speaker;
}

}  // namespace tonelark

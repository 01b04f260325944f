// The sound server behind the Speaker: one libpulse playback stream, written
// on demand. While the program waits nothing is queued and the stream is
// corked, so waiting wakes nobody; a tone is written the moment it is asked
// for; tones back to back get a deep buffer (DecideFill). The stream never
// waits for a prebuffer, so after an underrun the server plays on by its own
// clock and the samples that came late are dropped: what follows stays on
// its keyed time.
//
// The tone queue's consumer side runs under the mainloop's lock, on the
// program thread as it hands a message over (so the message is written at
// once) and on the mainloop's thread as the server asks for more: never two
// at a time.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>
#include <utility>

#include "platform/audio/on_demand.h"
#include "platform/audio/quiet_stderr.h"
#include "platform/audio/sound_backends.h"
#include "platform/audio/tone_scheduler.h"
#include "platform/audio/tone_stream.h"

namespace tonelark {

namespace {

// How long closing lets the last tone play out.
constexpr auto kCloseTimeout = std::chrono::milliseconds(400);
constexpr std::size_t kFrameBytes = sizeof(float);
constexpr std::size_t kAnyRoom = std::numeric_limits<std::int32_t>::max();
// A hush leaves this much beyond the server's read position as it was,
// which the server may already have mixed; the fall begins after it.
constexpr double kTakeBackMarginSeconds = 0.003;

std::uint32_t BytesFor(double seconds, int rate_hz) {
  return static_cast<std::uint32_t>(std::max(1.0, seconds * rate_hz)) * kFrameBytes;
}

class PulseSpeaker final : public ServerSpeaker {
 public:
  PulseSpeaker(Clock& clock, SoundOptions options) : clock_(clock), options_(std::move(options)) {}

  ~PulseSpeaker() override {
    if (scheduler_ != nullptr) {
      try {
        scheduler_->Play(0, 0);
      } catch (...) {
        // Closing goes on regardless.
      }
    }
    if (loop_ == nullptr) {
      return;
    }
    pa_threaded_mainloop_lock(loop_);
    if (StreamReady()) {
      closing_ = true;
      Handover();
      // Played out once the stream has run dry and corked itself.
      const auto give_up = std::chrono::steady_clock::now() + kCloseTimeout;
      while (!corked_ && StreamReady() && std::chrono::steady_clock::now() < give_up) {
        Unlocked([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
      }
    }
    if (stream_ != nullptr) {
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
      pa_stream_set_started_callback(stream_, nullptr, nullptr);
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }

  // Connects to the server and opens the stream, corked, by `give_up`; ""
  // on success, else the reason.
  std::string Open(std::chrono::steady_clock::time_point give_up) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) {
      return "no sound server";
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Tonelark");
    if (context_ == nullptr) {
      return "no sound server";
    }
    pa_context_set_state_callback(context_, &PulseSpeaker::OnContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop_) < 0) {
      return "no sound server";
    }
    pa_threaded_mainloop_lock(loop_);
    std::string reason = OpenLocked(give_up);
    pa_threaded_mainloop_unlock(loop_);
    return reason;
  }

  Clock& clock() override { return scheduler_->clock(); }

  bool ServerLost() const override { return lost_.load(std::memory_order_relaxed); }

  // Cuts the schedule; the mainloop then asks the server how far it has
  // played, to take back what it holds beyond (OnHushTiming).
  void Hush() override { scheduler_->Hush(); }

 protected:
  void Play(int hz, double ticks) override { scheduler_->Play(hz, ticks); }

 private:
  std::string OpenLocked(std::chrono::steady_clock::time_point give_up) {
    auto context_settled = [this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; };
    if (!WaitLocked(context_settled, give_up) || pa_context_get_state(context_) != PA_CONTEXT_READY) {
      // Still on the way at the deadline: a server is there (it took the
      // connection) but does not answer, as when it is stopped.
      return PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ? "the sound server does not answer"
                                                                : "no sound server";
    }
    // The default sink's own rate, so the server need not resample.
    int rate_hz = 0;
    pa_operation* query =
        pa_context_get_sink_info_by_name(context_, "@DEFAULT_SINK@", &PulseSpeaker::OnSinkInfo, &rate_hz);
    if (query == nullptr) {
      return "no sound output device";
    }
    WaitLocked([query] { return pa_operation_get_state(query) != PA_OPERATION_RUNNING; }, give_up);
    pa_operation_unref(query);
    if (rate_hz <= 0) {
      return "no sound output device";
    }
    rate_hz_ = rate_hz;
    holdback_ = HoldbackSamples(rate_hz);
    tones_ = std::make_unique<ToneStream>(rate_hz, options_);
    tones_->SetAwaiting(true);

    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(rate_hz), 1};
    stream_ = pa_stream_new(context_, "Morse", &format, nullptr);
    if (stream_ == nullptr) {
      return "cannot open a sound stream";
    }
    pa_stream_set_state_callback(stream_, &PulseSpeaker::OnStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseSpeaker::OnWrite, this);
    pa_stream_set_underflow_callback(stream_, &PulseSpeaker::OnUnderflow, this);
    pa_stream_set_started_callback(stream_, &PulseSpeaker::OnStarted, this);
    const pa_buffer_attr attr = BufferFor();
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_EARLY_REQUESTS);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
      return "cannot open a sound stream";
    }
    auto stream_settled = [this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; };
    if (!WaitLocked(stream_settled, give_up) || !StreamReady()) {
      return "the sound server does not play";
    }
    scheduler_ = std::make_unique<ToneScheduler>(clock_, *tones_, &tones_->queue(), OnDemandLeads(rate_hz));
    scheduler_->OnHandover([this] {
      pa_threaded_mainloop_lock(loop_);
      Handover();
      pa_threaded_mainloop_unlock(loop_);
    });
    return "";
  }

  // Room for the deep buffer, asked for in pieces of kRequestSeconds, which
  // with early requests is also how far ahead the server mixes; no
  // prebuffer, so the server never waits for samples: after a dropout it
  // plays on by its own clock.
  pa_buffer_attr BufferFor() const {
    pa_buffer_attr attr{};
    attr.maxlength = BytesFor(2 * kDeepBufferSeconds, rate_hz_);
    attr.tlength = BytesFor(kDeepBufferSeconds, rate_hz_);
    attr.prebuf = 0;
    attr.minreq = BytesFor(kRequestSeconds, rate_hz_);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    return attr;
  }

  // Waits on the mainloop, its lock held, until `done` or the deadline.
  template <typename Done>
  bool WaitLocked(Done done, std::chrono::steady_clock::time_point give_up) {
    while (!done()) {
      if (std::chrono::steady_clock::now() >= give_up ||
          !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
        return done();
      }
      Unlocked([] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
    }
    return true;
  }

  template <typename Action>
  void Unlocked(Action action) {
    pa_threaded_mainloop_unlock(loop_);
    action();
    pa_threaded_mainloop_lock(loop_);
  }

  bool StreamReady() const { return stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY; }

  // A message from the program (a new tone, silence or cut), on the
  // program thread: counted, and taken in by the mainloop.
  void Handover() {
    back_to_back_ = awaiting_ ? 0 : back_to_back_ + 1;
    release_ = closing_;
    Pump();
    if (tones_->TakeHush() && StreamReady() && !corked_) {
      Unref(pa_stream_update_timing_info(stream_, &PulseSpeaker::OnHushTiming, this));
    }
  }

  // Writes what is settled, as far as the buffer's depth allows; then, with
  // nothing settled left, releases the rest once the sound queued runs low
  // (a program that sends on has long handed its next tone over by then) or,
  // with nothing at all, goes idle.
  void Pump() {
    if (!StreamReady()) {
      return;
    }
    const std::size_t deep_bytes = BytesFor(kDeepBufferSeconds, rate_hz_);
    for (;;) {
      const std::size_t writable = pa_stream_writable_size(stream_);
      if (writable == static_cast<std::size_t>(-1)) {
        return;
      }
      // The server asks to be filled to the deep buffer; what it holds is
      // the rest of it.
      const std::size_t queued_bytes = deep_bytes > writable ? deep_bytes - writable : 0;
      const double queued_seconds =
          static_cast<double>(queued_bytes) / static_cast<double>(kFrameBytes * rate_hz_);
      const FillDecision fill = DecideFill({back_to_back_, queued_seconds, awaiting_});
      const auto room = static_cast<std::size_t>(fill.room_seconds * rate_hz_);
      std::size_t count = tones_->Wanted(room, holdback_, release_);
      if (count == 0) {
        if (!release_ && fill.release && tones_->Unsettled() &&
            tones_->Wanted(kAnyRoom, holdback_, false) == 0) {
          release_ = true;
          continue;
        }
        break;
      }
      if (awaiting_) {
        Resume();
      }
      void* data = nullptr;
      std::size_t bytes = count * kFrameBytes;
      if (pa_stream_begin_write(stream_, &data, &bytes) < 0 || bytes < kFrameBytes) {
        return;
      }
      count = std::min(count, bytes / kFrameBytes);
      tones_->Render(static_cast<float*>(data), count);
      pa_stream_write(stream_, data, count * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    }
    if (tones_->Wanted(kAnyRoom, holdback_, release_) == 0 && !tones_->Unsettled()) {
      GoIdle();
    }
    // Otherwise the server asks for more as it plays.
  }

  void Resume() {
    awaiting_ = false;
    tones_->SetAwaiting(false);
    if (corked_) {
      corked_ = false;
      dry_ = false;
      Unref(pa_stream_cork(stream_, 0, nullptr, nullptr));
    }
  }

  // Everything is written: once it has played, cork and empty the stream,
  // so that nothing runs until the next tone.
  void GoIdle() {
    if (awaiting_) {
      return;
    }
    awaiting_ = true;
    tones_->SetAwaiting(true);
    back_to_back_ = 0;
    if (dry_) {
      CorkEmpty();  // it ran dry while sending and has not played since
    }
  }

  void CorkEmpty() {
    corked_ = true;
    Unref(pa_stream_cork(stream_, 1, nullptr, nullptr));
    Unref(pa_stream_flush(stream_, nullptr, nullptr));
  }

  static void Unref(pa_operation* operation) {
    if (operation != nullptr) {
      pa_operation_unref(operation);
    }
  }

  // A server that goes away (a restart) fails the context, and the stream
  // with it: from then on nothing plays until the speaker is opened anew.
  static void OnContextState(pa_context* context, void* self) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
      static_cast<PulseSpeaker*>(self)->lost_.store(true, std::memory_order_relaxed);
    }
  }

  static void OnStreamState(pa_stream* stream, void* self) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
      static_cast<PulseSpeaker*>(self)->lost_.store(true, std::memory_order_relaxed);
      // Nobody plays any more: the scheduler must see the position stand
      // still and follow the Clock.
      static_cast<PulseSpeaker*>(self)->tones_->SetAwaiting(false);
    }
  }

  static void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* rate_hz) {
    if (eol == 0 && info != nullptr) {
      *static_cast<int*>(rate_hz) = static_cast<int>(info->sample_spec.rate);
    }
  }

  static void OnWrite(pa_stream*, std::size_t, void* self) { static_cast<PulseSpeaker*>(self)->Pump(); }

  // The server has played everything written. While sending that is a
  // dropout: the server plays on by its clock, so what follows stays on
  // time. Once the writer is idle it is the end of the sound: cork and empty
  // the stream, so the next tone starts the moment it is written.
  static void OnUnderflow(pa_stream*, void* self) {
    auto* speaker = static_cast<PulseSpeaker*>(self);
    speaker->dry_ = true;
    if (speaker->awaiting_ && !speaker->corked_) {
      speaker->CorkEmpty();
    }
  }

  static void OnStarted(pa_stream*, void* self) { static_cast<PulseSpeaker*>(self)->dry_ = false; }

  static void OnHushTiming(pa_stream*, int success, void* self) {
    if (success != 0) {
      static_cast<PulseSpeaker*>(self)->TakeBackQueued();
    }
  }

  // Overwrites the samples queued beyond what the server plays now (less a
  // margin for its own mixing ahead) with the cut's fall and silence, so a
  // hush is heard at once rather than after the deep buffer.
  void TakeBackQueued() {
    const pa_timing_info* timing = StreamReady() ? pa_stream_get_timing_info(stream_) : nullptr;
    if (timing == nullptr || timing->read_index_corrupt != 0 || timing->write_index_corrupt != 0 || corked_) {
      return;
    }
    const double played_since = static_cast<double>(pa_timeval_age(&timing->timestamp)) / 1e6;
    const auto queued = static_cast<std::int64_t>((timing->write_index - timing->read_index) / kFrameBytes);
    const std::int64_t back = queued - std::llround((played_since + kTakeBackMarginSeconds) * rate_hz_);
    if (back <= 0) {
      return;
    }
    void* data = nullptr;
    std::size_t bytes = static_cast<std::size_t>(back) * kFrameBytes;
    if (pa_stream_begin_write(stream_, &data, &bytes) < 0 || bytes < kFrameBytes) {
      return;
    }
    const std::size_t count = tones_->TakeBack(static_cast<float*>(data), bytes / kFrameBytes);
    if (count == 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    const auto rewrite_bytes = static_cast<std::int64_t>(count * kFrameBytes);
    pa_stream_write(stream_, data, count * kFrameBytes, nullptr, -rewrite_bytes, PA_SEEK_RELATIVE);
  }

  Clock& clock_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  int rate_hz_ = 0;
  std::int64_t holdback_ = 0;
  SoundOptions options_;  // kept until the stream is made
  std::unique_ptr<ToneStream> tones_;
  std::unique_ptr<ToneScheduler> scheduler_;

  // Set by the mainloop's thread once the server or the stream has failed.
  std::atomic<bool> lost_{false};

  // The writer's state; all under the mainloop's lock.
  bool release_ = false;
  bool awaiting_ = true;
  bool corked_ = true;
  bool dry_ = false;      // the server has run out of samples and not played since
  bool closing_ = false;  // the last samples go out at once
  int back_to_back_ = 0;
};

}  // namespace

std::unique_ptr<ServerSpeaker> OpenPulseSpeaker(Clock& clock, std::string* why_not,
                                                std::chrono::steady_clock::time_point give_up,
                                                const SoundOptions& options) {
  RouteLibraryLogAway();
  auto speaker = std::make_unique<PulseSpeaker>(clock, options);
  std::string reason;
  {
    QuietStderr quiet;
    reason = speaker->Open(give_up);
    if (!reason.empty()) {
      speaker.reset();
    }
  }
  if (!reason.empty()) {
    if (why_not != nullptr) {
      *why_not = reason;
    }
    return nullptr;
  }
  return speaker;
}

}  // namespace tonelark

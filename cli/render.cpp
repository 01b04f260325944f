#include "cli/render.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/keying_options.h"
#include "cli/stop_signals.h"
#include "cli/text_keying.h"
#include "platform/audio/offline_clock.h"
#include "platform/audio/tone_scheduler.h"
#include "platform/audio/tone_stream.h"

namespace tonelark {

namespace {

struct AudioFormat {
  const char* extension;
  int format;
};

constexpr AudioFormat kAudioFormats[] = {
    {".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},          {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},          {".opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
};

// ".wav, .flac, .ogg, .opus, .mp3".
std::string AudioTypeList() {
  std::string list;
  for (const AudioFormat& format : kAudioFormats) {
    list += (list.empty() ? "" : ", ") + std::string(format.extension);
  }
  return list;
}

constexpr OptionRange kRateRange{8000, 192000};
// The progress bar shows only for texts longer than this much sound.
constexpr double kProgressAfterSeconds = 5;
constexpr int kProgressWidth = 40;

struct RenderOptions {
  KeyingOptions keying;
  std::string input = "-";
  std::string output;
  int rate = kDefaultRenderRate;
};

// Refuses what is no whole number in a message of this program's, before
// the conversion to int would refuse it in the parser's words.
CLI::Validator WholeNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const bool whole = !text.empty() && std::all_of(text.begin(), text.end(),
                                                        [](unsigned char c) { return std::isdigit(c) != 0; });
        return whole ? std::string() : "'" + text + "' is no whole number";
      },
      "", "WholeNumber");
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

std::string Extension(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return {};
  }
  return Lower(name.substr(dot));
}

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// The output written under a temporary name beside it, put in its place
// only once complete; removed on every other way out.
class TemporaryOutput {
 public:
  TemporaryOutput(const std::string& output, const SF_INFO& format) : output_(output) {
    const std::size_t slash = output.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : output.substr(0, slash);
    const std::string base = slash == std::string::npos ? output : output.substr(slash + 1);
    std::string pattern = folder + "/." + base + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
      Fail(std::strerror(errno));
    }
    path_ = pattern;
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    SF_INFO info = format;
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (file_ == nullptr) {
      const std::string why = sf_strerror(nullptr);
      close(fd);
      unlink(path_.c_str());  // the destructor does not run for a constructor that throws
      Fail(why);
    }
  }

  ~TemporaryOutput() {
    if (file_ != nullptr) {
      sf_close(file_);
    }
    if (!path_.empty()) {
      unlink(path_.c_str());
    }
  }
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  void Write(const float* samples, std::size_t count) {
    if (count == 0) {
      return;
    }
    if (sf_writef_float(file_, samples, static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count)) {
      Fail(sf_strerror(file_));
    }
  }

  // Completes the file and puts it in the output's place.
  void Commit() {
    SNDFILE* file = file_;
    file_ = nullptr;
    sf_write_sync(file);
    if (sf_close(file) != 0) {
      Fail(sf_strerror(nullptr));
    }
    if (std::rename(path_.c_str(), output_.c_str()) != 0) {
      Fail(std::strerror(errno));
    }
    path_.clear();
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw CommandFailure("cannot write " + Quoted(output_) + ": " + why);
  }

  std::string output_;
  std::string path_;
  SNDFILE* file_ = nullptr;
};

// A bar on stderr for a long render, when stderr is a terminal and the
// input's size is known (a file, not a pipe).
class Progress {
 public:
  explicit Progress(std::optional<std::size_t> total)
      : total_(std::max<std::size_t>(total.value_or(1), 1)), shown_(total && isatty(2) == 1) {}
  ~Progress() {
    if (drawn_) {
      std::fprintf(stderr, "\r%*s\r", kProgressWidth + 30, "");
    }
  }

  void Update(std::size_t done, double sound_seconds) {
    if (!shown_ || sound_seconds < kProgressAfterSeconds) {
      return;
    }
    const int percent = static_cast<int>(100 * std::min(done, total_) / total_);
    if (drawn_ && percent == percent_) {
      return;
    }
    percent_ = percent;
    drawn_ = true;
    const int filled = percent * kProgressWidth / 100;
    std::fprintf(stderr, "\rtonelark render: [%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(kProgressWidth - filled, '.').c_str(), percent);
    std::fflush(stderr);
  }

 private:
  std::size_t total_;
  bool shown_;
  bool drawn_ = false;
  int percent_ = -1;
};

// Keys the input a line at a time as it is read.
void RenderText(TextInput& input, Keying keying, int rate, TemporaryOutput& output) {
  ToneStream stream(rate);
  // Sound from `origin`, where the schedule begins, up to `limit`, known
  // once all is keyed.
  std::int64_t origin = std::numeric_limits<std::int64_t>::max();
  std::int64_t limit = std::numeric_limits<std::int64_t>::max();
  const std::size_t chunk = static_cast<std::size_t>(std::max(1, rate / 200));
  OfflineClock clock(stream, {chunk}, [&](std::int64_t first, const float* samples, std::size_t count) {
    StopSignals::ThrowIfPending();  // within a chunk, however long a line
    const std::int64_t from = std::max(first, origin);
    const std::int64_t to = std::min(first + static_cast<std::int64_t>(count), limit);
    if (to > from) {
      output.Write(samples + (from - first), static_cast<std::size_t>(to - from));
    }
  });
  // Offline the scheduler always gets every tone before it is due, so a
  // tone after idle needs no start lead: the text's timing is then exactly
  // the keying's from the first sample of the file.
  ToneLeads leads;
  leads.start_lead_seconds = 0;
  ToneScheduler speaker(clock, stream, &stream.queue(), leads);

  TextKeyer keyer(speaker, keying, [](std::string_view) {});
  Progress progress(input.size());
  // The file starts where the lead-in silence does, wherever the schedule
  // put that.
  speaker.Tone(0, kRenderLeadInSeconds * Speaker::kTicksPerSecond);
  origin = std::llround(speaker.schedule_end_samples() - kRenderLeadInSeconds * rate);
  std::string line;
  while (input.NextLine(line)) {
    keyer.KeyLine(line);
    progress.Update(input.consumed(), static_cast<double>(stream.RenderedSamples() - origin) / rate);
  }
  limit = std::llround(speaker.schedule_end_samples());
  clock.SleepUntil(static_cast<double>(limit + static_cast<std::int64_t>(chunk)) / rate);
}

int Render(const RenderOptions& options) {
  const int format = AudioFormatFor(options.output);
  if (format == 0) {
    throw UsageError("cannot write " + Quoted(options.output) + ": not a sound file type it writes (" +
                     AudioTypeList() + ")");
  }
  SF_INFO info{};
  info.samplerate = options.rate;
  info.channels = 1;
  info.format = format;
  if (sf_format_check(&info) == 0) {
    throw UsageError("cannot write " + Quoted(options.output) + ": this system's libsndfile does not write " +
                     Extension(options.output) + " files at " + std::to_string(options.rate) + " Hz");
  }
  const Settings settings = ResolveSettings(options.keying);
  TextInput input(options.input);
  StopSignals stop_signals;
  try {
    TemporaryOutput output(options.output, info);
    RenderText(input, KeyingFor(settings), options.rate, output);
    output.Commit();
  } catch (const ProgramStop& e) {
    DieBy(e.signal_number());  // the partial file is gone by now
    return 128 + e.signal_number();
  } catch (const BasicError& e) {
    throw CommandFailure(KeyingRefused(e, settings));
  }
  return kExitOk;
}

}  // namespace

int AudioFormatFor(std::string_view output_name) {
  const std::string extension = Extension(output_name);
  for (const AudioFormat& format : kAudioFormats) {
    if (extension == format.extension) {
      return format.format;
    }
  }
  return 0;
}

Subcommand RenderSubcommand() {
  return {"render", "key a text into a sound file (" + AudioTypeList() + ")",
          [](CLI::App& command) -> SubcommandRun {
            auto options = std::make_shared<RenderOptions>();
            AddKeyingOptions(command, options->keying);
            command.add_option("--rate", options->rate, "samples per second, 8000 to 192000")
                ->type_name("HZ")
                ->check(WholeNumber() & NumberIn(kRateRange))
                ->capture_default_str();
            command
                .add_option("-o,--output", options->output,
                            "the sound file to write; its type follows its extension")
                ->type_name("OUT")
                ->required();
            command.add_option("FILE", options->input, "the text to key; - or none for standard input")
                ->type_name("");
            return [options] { return Render(*options); };
          }};
}

}  // namespace tonelark

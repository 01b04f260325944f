#include "cli/render.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/conditions_options.h"
#include "cli/keying_options.h"
#include "cli/sound_file_writer.h"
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

// Extensions must be lower case with their dot, since they are compared with what Extension
// returns. No row may have format 0, which AudioFormatFor uses for "not found".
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
  ConditionsOptions conditions;
  std::string input = "-";
  std::string output;
  int rate = kDefaultRenderRate;
  std::optional<double> volume;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

std::string Extension(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: "takes.v2/out" has its dot at 5 and its slash
  // at 8, so it has no extension. "out.tar.WAV" gives ".wav".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return {};
  }
  return Lower(name.substr(dot));
}

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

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
    // Lines that do not change the whole percentage cause no redraw.
    if (drawn_ && percent == percent_) {
      return;
    }
    percent_ = percent;
    drawn_ = true;
    // For example, 500 of 2000 bytes is 25 percent, which fills 25 * 40 / 100 = 10 of the 40
    // places.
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
void RenderText(TextInput& input, Keying keying, const Conditions& conditions, double amplitude, int rate,
                SoundFileWriter& output) {
  ToneStream stream(rate, SoundOptions{amplitude, conditions.band});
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

  const std::unique_ptr<Speaker> fist = MakeFist(speaker, conditions, keying);
  TextKeyer keyer(fist ? *fist : speaker, keying, [](std::string_view) {});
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

// Whether libsndfile opens a file of this type and rate for writing, tried on
// a file in memory that is thrown away: some types refuse a rate only when
// opened (Opus at 22050 Hz), which is a bad option, not a failed write.
bool OpensForWriting(SF_INFO info) {
  SF_VIRTUAL_IO discard{};
  discard.get_filelen = [](void*) -> sf_count_t { return 0; };
  discard.seek = [](sf_count_t, int, void*) -> sf_count_t { return 0; };
  discard.read = [](void*, sf_count_t, void*) -> sf_count_t { return 0; };
  discard.write = [](const void*, sf_count_t count, void*) -> sf_count_t { return count; };
  discard.tell = [](void*) -> sf_count_t { return 0; };
  SNDFILE* file = sf_open_virtual(&discard, SFM_WRITE, &info, nullptr);
  if (file == nullptr) {
    return false;
  }
  sf_close(file);
  return true;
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
  if (sf_format_check(&info) == 0 || !OpensForWriting(info)) {
    throw UsageError("cannot write " + Quoted(options.output) + ": this system's libsndfile does not write " +
                     Extension(options.output) + " files at " + std::to_string(options.rate) + " Hz");
  }
  const Settings settings = ResolveSettings(options.keying);
  const Conditions conditions = ResolveConditions(options.conditions, settings);
  TextInput input(options.input);
  StopSignals stop_signals;
  try {
    SoundFileWriter output(options.output, info);
    RenderText(input, KeyingFor(settings, options.keying.scale), conditions, AmplitudeFor(options.volume),
               options.rate, output);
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
  // The comparison is exact because Extension has already lowered the case: "Take.WAV" matches
  // ".wav", while "take" yields an empty extension and falls through to 0.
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
            AddConditionsOptions(command, options->conditions);
            AddVolumeOption(command, options->volume);
            command.add_option("--rate", options->rate, "samples per second, 8000 to 192000")
                ->type_name("HZ")
                ->check(WholeNumberIn(kRateRange))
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

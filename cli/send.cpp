#include "cli/send.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/conditions_options.h"
#include "cli/keying_options.h"
#include "cli/sound_choice.h"
#include "cli/standard_output.h"
#include "cli/stop_signals.h"
#include "cli/text_keying.h"

namespace tonelark {

namespace {

struct SendOptions {
  KeyingOptions keying;
  ConditionsOptions conditions;
  std::string input = "-";
  std::optional<double> volume;
};

// Why standard output took no more, for the one line that reports it.
class EchoFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The echo must reach standard output as it is keyed; where it cannot (a
// full disk, a closed output) keying on would only hide the failure.
void EchoNow(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw EchoFailed(StdoutFailure(errno));
  }
}

int Send(const SendOptions& options) {
  if (const std::string problem = SoundSettingProblem(); !problem.empty()) {
    throw UsageError(problem);
  }
  const Settings settings = ResolveSettings(options.keying);
  const Conditions conditions = ResolveConditions(options.conditions, settings);
  TextInput input(options.input);
  StopSignals stop_signals;
  StoppableClock clock;
  std::string notice;
  std::unique_ptr<Speaker> speaker = OpenSpeakerOrSilence(
      clock, notice,
      [](const std::string& news) { std::fprintf(stderr, "tonelark send: %s\n", news.c_str()); },
      SoundOptions{AmplitudeFor(options.volume), conditions.band});
  if (!notice.empty()) {
    if (notice.back() == '.') {
      notice.pop_back();
    }
    // Keying a text no one hears is a failure a script must see, unless
    // silence was asked for.
    if (!SoundOffByChoice()) {
      throw CommandFailure(notice + "; nothing is keyed (TONELARK_SOUND=off echoes the text without sound).");
    }
    std::fprintf(stderr, "tonelark send: %s; the text is echoed at its pace.\n", notice.c_str());
  }
  bool mid_line = false;  // so a stop ends a line the echo has begun
  const Keying keying = KeyingFor(settings, options.keying.scale);
  std::unique_ptr<Speaker> fist = MakeFist(*speaker, conditions, keying);
  TextKeyer keyer(fist ? *fist : *speaker, keying, [&mid_line](std::string_view text) {
    EchoNow(text);
    mid_line = text.empty() ? mid_line : text.back() != '\n';
  });
  int stop_signal = 0;
  std::string echo_failure;
  try {
    std::string line;
    while (input.NextLine(line)) {
      keyer.KeyLine(line);
    }
  } catch (const ProgramStop& e) {
    stop_signal = e.signal_number();
  } catch (const EchoFailed& e) {
    echo_failure = e.what();
  } catch (const BasicError& e) {
    throw CommandFailure(KeyingRefused(e, settings));
  }
  if (stop_signal != 0 || !echo_failure.empty()) {
    speaker->Hush();  // at once, not at the end of the character
  }
  fist.reset();
  speaker.reset();  // closes the device once the sound has ended or been cut
  if (!echo_failure.empty()) {
    throw CommandFailure(echo_failure);
  }
  if (stop_signal != 0) {
    if (mid_line) {
      try {
        EchoNow("\n");
      } catch (const EchoFailed&) {
        // The stop is what the shell must see.
      }
    }
    DieBy(stop_signal);
  }
  return kExitOk;
}

}  // namespace

Subcommand SendSubcommand() {
  return {"send", "key a text through the speaker, echoing it as it sounds",
          [](CLI::App& command) -> SubcommandRun {
            auto options = std::make_shared<SendOptions>();
            AddKeyingOptions(command, options->keying);
            AddConditionsOptions(command, options->conditions);
            AddVolumeOption(command, options->volume);
            command.add_option("FILE", options->input, "the text to key; - or none for standard input")
                ->type_name("");
            return [options] { return Send(*options); };
          }};
}

}  // namespace tonelark

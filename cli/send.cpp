#include "cli/send.h"

#include <cstdio>
#include <memory>
#include <string>

#include "cli/conditions_options.h"
#include "cli/keying_options.h"
#include "cli/sound_choice.h"
#include "cli/stop_signals.h"
#include "cli/text_keying.h"

namespace tonelark {

namespace {

struct SendOptions {
  KeyingOptions keying;
  ConditionsOptions conditions;
  std::string input = "-";
};

void EchoNow(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int Send(const SendOptions& options) {
  const Settings settings = ResolveSettings(options.keying);
  const Conditions conditions = ResolveConditions(options.conditions, settings);
  TextInput input(options.input);
  StopSignals stop_signals;
  StoppableClock clock;
  std::string notice;
  std::unique_ptr<Speaker> speaker = OpenSpeakerOrSilence(clock, notice, &conditions.band);
  if (!notice.empty()) {
    if (notice.back() == '.') {
      notice.pop_back();
    }
    std::fprintf(stderr, "tonelark send: %s; the text is echoed at its pace.\n", notice.c_str());
  }
  bool mid_line = false;  // so a stop ends a line the echo has begun
  std::unique_ptr<Speaker> fist = MakeFist(*speaker, conditions, KeyingFor(settings));
  TextKeyer keyer(fist ? *fist : *speaker, KeyingFor(settings), [&mid_line](std::string_view text) {
    EchoNow(text);
    mid_line = text.empty() ? mid_line : text.back() != '\n';
  });
  int stop_signal = 0;
  try {
    std::string line;
    while (input.NextLine(line)) {
      keyer.KeyLine(line);
    }
  } catch (const ProgramStop& e) {
    stop_signal = e.signal_number();
  } catch (const BasicError& e) {
    throw CommandFailure(KeyingRefused(e, settings));
  }
  if (stop_signal != 0) {
    speaker->Hush();  // at once, not at the end of the character
  }
  fist.reset();
  speaker.reset();  // closes the device once the sound has ended or been cut
  if (stop_signal != 0) {
    if (mid_line) {
      EchoNow("\n");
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
            command.add_option("FILE", options->input, "the text to key; - or none for standard input")
                ->type_name("");
            return [options] { return Send(*options); };
          }};
}

}  // namespace tonelark

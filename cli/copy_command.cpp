#include "cli/copy_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "cli/conditions_options.h"
#include "cli/history_place.h"
#include "cli/keying_options.h"
#include "cli/plain_lines.h"
#include "cli/presentation_options.h"
#include "cli/sound_choice.h"
#include "cli/stop_signals.h"
#include "copy/char_set.h"
#include "copy/copy_session.h"
#include "copy/history.h"
#include "copy/plain_copy_session.h"
#include "copy/stats_table.h"
#include "platform/posix/posix_disk.h"
#include "platform/terminal/terminal.h"
#include "shell/program.h"

namespace tonelark {

namespace {

constexpr int kMaxGroups = 1000;

struct CopyOptions {
  KeyingOptions keying;
  ConditionsOptions conditions;
  PresentationOptions presentation;
  std::optional<std::string> chars;
  std::optional<int> koch;
  int groups = 20;
  int groupSize = 5;
};

// The sound notice as the opening page says it, when it is a fault and not
// silence asked for; else empty.
std::string SoundProblem(std::string notice) {
  if (notice.empty() || SoundOffByChoice()) {
    return "";
  }
  if (notice.back() == '.') {
    notice.pop_back();
  }
  return notice;
}

// Ends the process by a stop signal the way the shell expects, after the
// sound and the terminal are given back; else the status.
int Finish(int status, int stop_signal) {
  if (stop_signal != 0) {
    DieBy(stop_signal);
    return 128 + stop_signal;
  }
  return status;
}

// The session in plain lines on the standard streams: no full screen.
int RunPlainCopy(CopySetup& setup, const Settings& settings, const Conditions& conditions,
                 const Keying& keying) {
  StopSignals stop_signals;
  StoppableClock clock;
  std::string sound_notice;
  std::unique_ptr<Speaker> speaker = OpenSpeakerOrSilence(
      clock, sound_notice,
      [](const std::string& news) { std::fprintf(stderr, "tonelark copy: %s\n", news.c_str()); },
      SoundOptions{.band = conditions.band});
  const std::unique_ptr<Speaker> fist = MakeFist(*speaker, conditions, keying);
  setup.soundProblem = SoundProblem(sound_notice);
  PosixDisk disk(".");
  StdioLines lines;
  Random random;
  const CodeTables tables;
  int stop_signal = 0;
  try {
    RunPlainCopySession(
        PlainCopyKit{lines, fist ? *fist : *speaker, speaker->clock(), disk, random, tables, settings},
        setup);
  } catch (const ProgramStop& e) {
    stop_signal = e.signal_number();
    speaker->Hush();
  } catch (const BasicError& e) {
    speaker->Hush();
    throw CommandFailure(e.what());
  }
  speaker.reset();  // lets the last tone finish
  return Finish(kExitOk, stop_signal);
}

int RunCopy(const CopyOptions& options) {
  if (const std::string problem = SoundSettingProblem(); !problem.empty()) {
    throw UsageError(problem);
  }
  CopySetup setup;
  setup.groups = options.groups;
  setup.groupSize = options.groupSize;
  setup.kochLevel = options.koch.value_or(0);
  if (options.chars) {
    std::variant<CharSet, CharSetError> set = ParseCharSet(CodeTables{}, *options.chars);
    if (const CharSetError* error = std::get_if<CharSetError>(&set)) {
      throw UsageError(error->message);
    }
    setup.chars = std::get<CharSet>(set);
  }
  const Settings settings = ResolveSettings(options.keying);
  const Conditions conditions = ResolveConditions(options.conditions, settings);
  const HistoryPlace place = FindHistoryFolder();
  setup.historyFolder = place.folder;
  setup.historyProblem = place.problem;
  setup.historyUnwritable = place.unwritable;
  setup.startedAt = UtcNow();
  setup.echoDelaySeconds = options.presentation.echoDelaySeconds;
  if (ResolvePresentation(options.presentation) == Presentation::kPlain) {
    return RunPlainCopy(setup, settings, conditions, KeyingFor(settings, options.keying.scale));
  }

  Screen screen;
  std::string why_not;
  std::unique_ptr<Terminal> terminal = Terminal::Open(screen, &why_not);
  if (!terminal) {
    throw CommandFailure(why_not);
  }
  std::string sound_notice;
  std::unique_ptr<Speaker> speaker =
      OpenSpeakerOrSilence(terminal->clock(), sound_notice, {}, SoundOptions{.band = conditions.band});
  const std::unique_ptr<Speaker> fist =
      MakeFist(*speaker, conditions, KeyingFor(settings, options.keying.scale));
  setup.soundProblem = SoundProblem(sound_notice);
  PosixDisk disk(".");
  Pc pc{screen, terminal->keys(), fist ? *fist : *speaker, speaker->clock(), disk};
  int status = kExitOk;
  int stop_signal = 0;
  std::string message;
  {
    Program program(pc);
    program.settings = settings;
    program.sender.SetSpeedScale(options.keying.scale);
    try {
      RunCopySession(CopyKitOf(program), setup);
    } catch (const ProgramStop& e) {
      stop_signal = e.signal_number();
    } catch (const InputEnded&) {
      message = "the terminal closed.";
      status = kExitFailure;
    } catch (const BasicError& e) {
      message = e.what();
      status = kExitFailure;
    }
  }
  speaker.reset();  // lets the last tone finish
  terminal.reset();
  if (!message.empty()) {
    std::fprintf(stderr, "tonelark copy: %s\n", message.c_str());
  }
  return Finish(status, stop_signal);
}

int RunStats(const PresentationOptions& options) {
  const std::optional<std::string> folder = HistoryFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!folder) {
    throw CommandFailure("neither XDG_DATA_HOME nor HOME names a folder.");
  }
  const std::string path = *folder + "/" + kHistoryFileName;
  PosixDisk disk(".");
  const HistoryRead read = ReadHistory(disk, path);
  if (read.state == HistoryState::kUnreadable) {
    throw CommandFailure(path + ": " + read.problem);
  }
  if (read.history.damagedLines > 0) {
    std::fprintf(stderr, "tonelark stats: warning: %s: %d damaged line(s) left out\n", path.c_str(),
                 read.history.damagedLines);
  }
  const bool plain = ResolvePresentation(options) == Presentation::kPlain;
  const CodeTables tables;
  std::fputs((plain ? StatsSentences : StatsTable)(read.history, tables).c_str(), stdout);
  if (const std::string sending = (plain ? SendingStatsSentences : SendingStatsTable)(read.history, tables);
      !sending.empty()) {
    std::fputs(("\n" + sending).c_str(), stdout);
  }
  return kExitOk;
}

}  // namespace

CopyKit CopyKitOf(Program& program) {
  return {program.console,  program.windows, program.sender, program.pc.screen, program.pc.speaker,
          program.pc.clock, program.pc.disk, program.random, program.tables};
}

Subcommand CopySubcommand() {
  return {"copy", "copy practice: Tonelark keys groups, you type what you heard",
          [](CLI::App& command) -> SubcommandRun {
            auto options = std::make_shared<CopyOptions>();
            CLI::Option* chars = command
                                     .add_option("--chars", options->chars,
                                                 "the characters to draw from, e.g. EISH5 (not with --koch)")
                                     ->type_name("SET");
            command
                .add_option("--koch", options->koch,
                            "the first N characters of the teaching order, 1 to 40 (the default; N from the "
                            "history, else 2)")
                ->type_name("N")
                ->check(WholeNumberIn({1, kMaxKochLevel}))
                ->excludes(chars);
            command.add_option("--groups", options->groups, "groups in the session, 1 to 1000 (default 20)")
                ->type_name("N")
                ->check(WholeNumberIn({1, kMaxGroups}));
            command.add_option("--group-size", options->groupSize, "characters a group, 1 to 10 (default 5)")
                ->type_name("N")
                ->check(WholeNumberIn({1, kMaxGroupSize}));
            AddKeyingOptions(command, options->keying);
            AddConditionsOptions(command, options->conditions);
            AddPresentationOptions(command, options->presentation);
            return [options] { return RunCopy(*options); };
          }};
}

Subcommand StatsSubcommand() {
  return {"stats", "the copy and sending practice history per character",
          [](CLI::App& command) -> SubcommandRun {
            auto options = std::make_shared<PresentationOptions>();
            AddPlainOption(command, *options);
            return [options] { return RunStats(*options); };
          }};
}

}  // namespace tonelark

/*
 * Runs copy practice and prints the practice history. CopySubcommand and StatsSubcommand register
 * the options and hand back the functions to run after parsing. RunCopy turns the options into one
 * CopySetup and then goes one of two ways: RunPlainCopy, which opens speaker, clock and disk
 * itself and works on the standard streams, or RunOnTerminal, which supplies a Program for the
 * full screen. RunStats reads the history file and writes it to standard output as CSV, JSON,
 * sentences or tables. Bad input leaves as UsageError and failed work as CommandFailure, which
 * RunCommandLine turns into messages and exit statuses.
 */
#include "cli/copy_command.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/conditions_options.h"
#include "cli/history_place.h"
#include "cli/keying_options.h"
#include "cli/plain_lines.h"
#include "cli/presentation_options.h"
#include "cli/sound_choice.h"
#include "cli/stop_signals.h"
#include "cli/terminal_session.h"
#include "common/progress.h"
#include "copy/char_set.h"
#include "copy/copy_session.h"
#include "copy/history.h"
#include "copy/plain_copy_session.h"
#include "copy/stats_table.h"
#include "drills/drill_figures.h"
#include "drills/drill_kit.h"
#include "platform/posix/posix_disk.h"
#include "shell/program.h"

namespace tonelark {

namespace {

constexpr int kMaxGroups = 1000;

// The defaults here are repeated in the help texts of CopySubcommand; change both together. An
// empty koch or chars means the option was not given.
struct CopyOptions {
  KeyingOptions keying;
  ConditionsOptions conditions;
  PresentationOptions presentation;
  std::optional<std::string> chars;
  std::optional<int> koch;
  int groups = 20;
  int groupSize = 5;
  bool words = false;
  bool calls = false;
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
  // 0 means no signal came. DieBy is expected to end the process; if it comes back, the status
  // follows the shell's custom of 128 plus the signal, so SIGINT (2) gives 130.
  if (stop_signal != 0) {
    DieBy(stop_signal);
    return 128 + stop_signal;
  }
  return status;
}

// The session in plain lines on the standard streams: no full screen.
int RunPlainCopy(CopySetup& setup, const Settings& settings, const Conditions& conditions,
                 const Keying& keying) {
  // Locals are destroyed in reverse order: the speaker goes before the clock it was opened with,
  // and the stop signals go last.
  StopSignals stop_signals;
  StoppableClock clock;
  std::string sound_notice;
  // News of the sound goes to stderr, so the session's lines on standard output stay unmixed.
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
    // The session keys through the fist when there is one, but its clock comes from the speaker
    // underneath.
    RunPlainCopySession(
        PlainCopyKit{lines, fist ? *fist : *speaker, speaker->clock(), disk, random, tables, settings},
        setup);
  } catch (const ProgramStop& e) {
    // The signal is only kept here, because Finish may end the process and the speaker has to be
    // released before that.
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
  // Checked before anything is opened or read, so a wrong sound setting ends the command at once.
  if (const std::string problem = SoundSettingProblem(); !problem.empty()) {
    throw UsageError(problem);
  }
  CopySetup setup;
  setup.groups = options.groups;
  setup.groupSize = options.groupSize;
  // 0 lies outside the option's range of 1 and up, so it can stand for "not given".
  setup.kochLevel = options.koch.value_or(0);
  // The parser refuses --words with --calls, so the order of the two tests decides nothing.
  setup.material = options.words   ? CopyMaterial::kWords
                   : options.calls ? CopyMaterial::kCalls
                                   : CopyMaterial::kGroups;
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
  // From here the two ways part. Everything put into setup above serves both; soundProblem is
  // filled in on each way separately, since it is known only once the sound has been opened.
  if (ResolvePresentation(options.presentation) == Presentation::kPlain) {
    return RunPlainCopy(setup, settings, conditions, KeyingFor(settings, options.keying.scale));
  }

  // The function borrows setup by reference from this frame, so it has to run before RunCopy
  // returns.
  return RunOnTerminal("copy", settings, conditions, KeyingFor(settings, options.keying.scale),
                       [&](Program& program, const std::string& soundProblem) {
                         program.sender.SetSpeedScale(options.keying.scale);
                         setup.soundProblem = soundProblem;
                         RunCopySession(CopyKitOf(program), setup);
                       });
}

struct StatsOptions {
  PresentationOptions presentation;
  bool csv = false;
  bool json = false;
};

// Every session of the history, copy practice's and the drills', in the
// order of the file; the lines of a known drill that cannot be read are
// counted, those of drills this version does not know passed over.
std::vector<SessionFigures> AllFigures(const History& history, int& unread) {
  std::vector<SessionFigures> figures;
  for (const std::string& line : history.lines) {
    if (IsDrillLine(line)) {
      const std::optional<DrillLine> drill = ParseDrillLine(line);
      if (drill && !KnownDrill(*drill)) {
        continue;  // a drill of a later version
      }
      // Two failures end in the same count: a line that does not parse, and a known drill whose
      // figures cannot be made.
      if (const std::optional<SessionFigures> f = drill ? DrillFigures(*drill) : std::nullopt) {
        figures.push_back(*f);
      } else {
        ++unread;
      }
    } else if (const std::optional<SessionRecord> record = ParseSession(line)) {
      figures.push_back(CopyFigures(*record));
    }
  }
  return figures;
}

int RunStats(const StatsOptions& options) {
  const std::optional<std::string> folder = HistoryFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!folder) {
    throw CommandFailure("neither XDG_DATA_HOME nor HOME names a folder.");
  }
  const std::string path = *folder + "/" + kHistoryFileName;
  PosixDisk disk(".");
  const HistoryRead read = ReadHistory(disk, path);
  // Only kUnreadable stops the command; in any other state it goes on with the lines that were
  // read, even if there are none.
  if (read.state == HistoryState::kUnreadable) {
    throw CommandFailure(path + ": " + read.problem);
  }
  int unread = 0;
  const std::vector<SessionFigures> figures = AllFigures(read.history, unread);
  // damagedLines comes from reading the file and unread from AllFigures: 2 and 1 give a warning of
  // 3. It goes to stderr, so CSV and JSON on standard output stay whole.
  if (read.history.damagedLines + unread > 0) {
    std::fprintf(stderr, "tonelark stats: warning: %s: %d damaged line(s) left out\n", path.c_str(),
                 read.history.damagedLines + unread);
  }
  if (options.csv) {
    std::fputs(ProgressCsv(figures).c_str(), stdout);
  } else if (options.json) {
    std::fputs(ProgressJson(figures).c_str(), stdout);
  } else {
    const bool plain = ResolvePresentation(options.presentation) == Presentation::kPlain;
    const CodeTables tables;
    // The expression picks one of two functions, which therefore need the same signature. Both get
    // the whole history and not the figures.
    std::fputs((plain ? StatsSentences : StatsTable)(read.history, tables).c_str(), stdout);
    // The chart belongs to the table form only, and is left out when there is nothing to draw.
    if (!plain && !figures.empty()) {
      std::fputs(("\n" + ProgressChart(figures)).c_str(), stdout);
    }
    // An empty result prints nothing, not even the blank line that sets it off.
    if (const std::string sending = (plain ? SendingStatsSentences : SendingStatsTable)(read.history, tables);
        !sending.empty()) {
      std::fputs(("\n" + sending).c_str(), stdout);
    }
  }
  // Failed writes are not tested for here: RunCommandLine flushes standard output afterwards and
  // turns a failure there into the exit status.
  return kExitOk;
}

}  // namespace

CopyKit CopyKitOf(Program& program) {
  // Matched to the fields of CopyKit by position, so the order here has to follow the struct.
  return {program.console,  program.windows, program.sender, program.pc.screen, program.pc.speaker,
          program.pc.clock, program.pc.disk, program.random, program.tables};
}

Subcommand CopySubcommand() {
  return {
      "copy", "copy practice: Tonelark keys groups, you type what you heard",
      [](CLI::App& command) -> SubcommandRun {
        // Shared with the returned function: the parser writes into it after this lambda has
        // returned, and the function reads it later still.
        auto options = std::make_shared<CopyOptions>();
        // Exclusions work in both directions, so each pair is stated once, on the option defined
        // later; the earlier one has to exist by then.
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
        CLI::Option* koch = command.get_option("--koch");
        command
            .add_option("--groups", options->groups,
                        "groups, words or calls in the session, 1 to 1000 (default 20)")
            ->type_name("N")
            ->check(WholeNumberIn({1, kMaxGroups}));
        CLI::Option* size =
            command.add_option("--group-size", options->groupSize, "characters a group, 1 to 10 (default 5)")
                ->type_name("N")
                ->check(WholeNumberIn({1, kMaxGroupSize}));
        CLI::Option* words =
            command
                .add_flag(
                    "--words", options->words,
                    "words of the word list instead of groups (not with --chars, --koch or --group-size)")
                ->excludes(chars)
                ->excludes(koch)
                ->excludes(size);
        command
            .add_flag(
                "--calls", options->calls,
                "made-up call signs instead of groups (not with --chars, --koch, --group-size or --words)")
            ->excludes(chars)
            ->excludes(koch)
            ->excludes(size)
            ->excludes(words);
        AddKeyingOptions(command, options->keying);
        AddConditionsOptions(command, options->conditions);
        AddPresentationOptions(command, options->presentation);
        return [options] { return RunCopy(*options); };
      }};
}

Subcommand StatsSubcommand() {
  return {"stats", "the practice history: copy and sending per character, per day and drill",
          [](CLI::App& command) -> SubcommandRun {
            auto options = std::make_shared<StatsOptions>();
            CLI::Option* csv = command.add_flag("--csv", options->csv,
                                                "every session and character as CSV, for other tools");
            command
                .add_flag("--json", options->json,
                          "every session and character as JSON, for other tools (not with --csv)")
                ->excludes(csv);
            AddPlainOption(command, options->presentation);
            return [options] { return RunStats(*options); };
          }};
}

}  // namespace tonelark

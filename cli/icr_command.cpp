/*
 * Runs the character recognition drill on a set taken from --chars, else --koch, else the level
 * the copy history has reached. IcrSubcommand binds the options to a shared IcrOptions and returns
 * the function that runs after parsing. RunIcr then settles the characters, settings and
 * conditions before RunOnTerminal starts, so a refused value ends the command first. The link to
 * the history waits until then, because it is read through the program's own disk.
 */
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "cli/conditions_options.h"
#include "cli/drill_commands.h"
#include "cli/history_place.h"
#include "cli/keying_options.h"
#include "cli/sound_choice.h"
#include "cli/terminal_session.h"
#include "copy/char_set.h"
#include "copy/drill.h"
#include "copy/history.h"
#include "drills/drill_kit.h"
#include "drills/icr_drill.h"
#include "platform/posix/posix_disk.h"
#include "shell/program.h"

namespace tonelark {

namespace {

constexpr int kMaxCount = 500;

struct IcrOptions {
  KeyingOptions keying;
  ConditionsOptions conditions;
  std::optional<std::string> chars;
  std::optional<int> koch;
  int count = 50;
};

// With neither --chars nor --koch: the Koch set copy practice has reached.
int KochLevelOfHistory(const HistoryPlace& place) {
  // No folder means no history to take a level from, so the learner starts at the first Koch
  // level.
  if (place.folder.empty()) {
    return kFirstKochLevel;
  }
  PosixDisk disk(".");
  const HistoryRead read = ReadHistory(disk, place.folder + "/" + kHistoryFileName);
  return KochLevelFromHistory(read.history);
}

int RunIcr(const IcrOptions& options) {
  // Tested first, so a bad sound setting ends the command before the history folder is made.
  if (const std::string problem = SoundSettingProblem(); !problem.empty()) {
    throw UsageError(problem);
  }
  IcrSetup setup;
  setup.count = options.count;
  const HistoryPlace place = FindHistoryFolder();
  if (options.chars) {
    // The variant holds either the set or the reason it was refused; the error must be ruled out
    // before the set is taken.
    std::variant<CharSet, CharSetError> set = ParseCharSet(CodeTables{}, *options.chars);
    if (const CharSetError* error = std::get_if<CharSetError>(&set)) {
      throw UsageError(error->message);
    }
    setup.chars = std::get<CharSet>(set);
  } else {
    setup.chars = KochSet(CodeTables{}, options.koch.value_or(KochLevelOfHistory(place)));
  }
  setup.settings = ResolveSettings(options.keying);
  setup.scale = options.keying.scale;
  setup.startedAt = UtcNow();
  // Needs the resolved settings, so it comes after ResolveSettings.
  const Conditions conditions = ResolveConditions(options.conditions, setup.settings);
  return RunOnTerminal("icr", setup.settings, conditions, KeyingFor(setup.settings, setup.scale),
                       [&](Program& program, const std::string& soundProblem) {
                         // setup is captured by reference and completed here, since the warnings
                         // depend on whether sound was found and on the state of the history.
                         const DrillHistory history = OpenDrillHistory(program.pc.disk, place, soundProblem);
                         setup.warnings = DrillWarnings(history);
                         RunIcrDrill(DrillServicesOf(program), setup, history);
                       });
}

}  // namespace

Subcommand IcrSubcommand() {
  return {"icr", "instant character recognition: press each character's key as soon as you know it",
          [](CLI::App& command) -> SubcommandRun {
            // The parser writes into these fields after this function has returned, so the options
            // live in a shared pointer that the returned function keeps alive.
            auto options = std::make_shared<IcrOptions>();
            CLI::Option* chars =
                command.add_option("--chars", options->chars, "the characters to draw from, e.g. EISH5")
                    ->type_name("SET");
            command
                .add_option("--koch", options->koch,
                            "the first N characters of the teaching order, 1 to 40 (the default; N from the "
                            "copy history, else 2)")
                ->type_name("N")
                ->check(WholeNumberIn({1, kMaxKochLevel}))
                ->excludes(chars);
            command.add_option("--count", options->count, "characters in the drill, 1 to 500 (default 50)")
                ->type_name("N")
                ->check(WholeNumberIn({1, kMaxCount}));
            AddKeyingOptions(command, options->keying);
            AddConditionsOptions(command, options->conditions);
            return [options] { return RunIcr(*options); };
          }};
}

}  // namespace tonelark

/*
 * Turns the command line of a call-sign speed test into a ready setup and runs the drill on the
 * terminal. Parsing fills an options record, and a later run step resolves it into speeds, pitches
 * and, if asked, calls read from a file. Bad input is thrown as an error before the terminal
 * session starts. The history is opened inside that session, since it needs the running program's
 * disk and the sound problem reported there.
 */
#include <charconv>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "cli/conditions_options.h"
#include "cli/drill_commands.h"
#include "cli/history_place.h"
#include "cli/keying_options.h"
#include "cli/sound_choice.h"
#include "cli/terminal_session.h"
#include "drills/calls_drill.h"
#include "drills/drill_kit.h"
#include "engine/upper_case.h"
#include "shell/program.h"

namespace tonelark {

namespace {

constexpr int kMaxCalls = 1000;
constexpr OptionRange kStepRange{0.5, 10};

// The optionals keep "not given" apart from a value, which decides where the pitch and the calls
// come from.
struct CallsOptions {
  KeyingOptions keying;
  ConditionsOptions conditions;
  int calls = 50;
  std::optional<std::string> file;
  std::optional<std::string> hzRange;
  float step = 1;
};

// Dropping \r matters because the file is read in binary, so CRLF endings reach this point. For "
// K1A\r" the first kept index is 1 and the last 3, giving length 3.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return "";
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// An empty file is not a read failure: it returns empty text, and RunCalls then reports that no
// call was found.
std::string ReadCallsFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw CommandFailure(path + ": cannot be read.");
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    throw CommandFailure(path + ": cannot be read.");
  }
  return text.str();
}

int RunCalls(const CallsOptions& options) {
  if (const std::string problem = SoundSettingProblem(); !problem.empty()) {
    throw UsageError(problem);
  }
  CallsSetup setup;
  setup.calls = options.calls;
  setup.stepWpm = options.step;
  setup.settings = ResolveSettings(options.keying);
  setup.scale = options.keying.scale;
  // An explicit range wins over a single pitch; with neither, the setup keeps its own default
  // bounds.
  if (options.hzRange) {
    if (!ParseHzRange(*options.hzRange, setup.lowHz, setup.highHz)) {
      throw UsageError("--hz-range: '" + *options.hzRange + "' is not LOW-HIGH in hertz from " +
                       std::to_string(static_cast<int>(kHzRange.low)) + " to " +
                       std::to_string(static_cast<int>(kHzRange.high)));
    }
  } else if (options.keying.hz) {
    setup.lowHz = setup.highHz = static_cast<int>(*options.keying.hz);
  }
  if (options.file) {
    // Uses tables of its own, because the program that holds the session's tables is only handed
    // over inside the RunOnTerminal callback.
    setup.fromFile = ParseCallsFile(ReadCallsFile(*options.file), CodeTables{});
    if (setup.fromFile.empty()) {
      throw UsageError(*options.file + ": no call in the file");
    }
  }
  // Must come before the conditions and keying are worked out, so that both see the raised speed.
  if (setup.settings.speedWpm < kCallsFloorWpm) {
    setup.settings.speedWpm = kCallsFloorWpm;
  }
  const HistoryPlace place = FindHistoryFolder();
  setup.startedAt = UtcNow();
  const Conditions conditions = ResolveConditions(options.conditions, setup.settings);
  return RunOnTerminal("calls", setup.settings, conditions, KeyingFor(setup.settings, setup.scale),
                       [&](Program& program, const std::string& soundProblem) {
                         const DrillHistory history = OpenDrillHistory(program.pc.disk, place, soundProblem);
                         setup.warnings = DrillWarnings(history);
                         RunCallsDrill(DrillServicesOf(program), setup, history);
                       });
}

}  // namespace

// Values are matched to fields by position, so this order must follow the declaration of
// DrillServices.
DrillServices DrillServicesOf(Program& p) {
  return {p.console,  p.windows, p.pc.screen, p.pc.keys, p.pc.speaker,
          p.pc.clock, p.keyer,   p.tables,    p.random};
}

// One bad line rejects the whole file. Blank lines are skipped but still counted, so error
// messages give the true line number. Repeated calls are kept.
std::vector<std::string> ParseCallsFile(const std::string& text, const CodeTables& tables) {
  std::vector<std::string> calls;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string call = UpperCase(Trimmed(line));
    if (call.empty()) {
      continue;
    }
    if (call.size() > kMaxCallLength) {
      throw UsageError("line " + std::to_string(number) + ": '" + call + "' is longer than " +
                       std::to_string(kMaxCallLength) + " characters");
    }
    for (char sign : call) {
      const bool typeable = (sign >= 'A' && sign <= 'Z') || (sign >= '0' && sign <= '9') || sign == '/';
      if (!typeable || !tables.FindCode(std::string_view(&sign, 1))) {
        throw UsageError("line " + std::to_string(number) + ": '" + call +
                         "' holds a character that is no letter, digit or /");
      }
    }
    calls.push_back(call);
  }
  return calls;
}

// Writes low and high only on success. The first dash splits the text: "500-900" gives 500 and
// 900, "-500" fails on an empty first part, and "500--900" reads -900 and fails because low
// exceeds high.
bool ParseHzRange(const std::string& text, int& low, int& high) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) {
    return false;
  }
  // from_chars stops quietly at the first character it can't use, so the end check is what refuses
  // "900Hz". Overflow comes back as an error code.
  const auto whole = [](std::string_view part, int& value) {
    const auto [end, err] = std::from_chars(part.data(), part.data() + part.size(), value);
    return !part.empty() && err == std::errc() && end == part.data() + part.size();
  };
  int a = 0;
  int b = 0;
  if (!whole(std::string_view(text).substr(0, dash), a) ||
      !whole(std::string_view(text).substr(dash + 1), b)) {
    return false;
  }
  if (a < kHzRange.low || b > kHzRange.high || a > b) {
    return false;
  }
  low = a;
  high = b;
  return true;
}

Subcommand CallsSubcommand() {
  return {"calls", "call-sign speed test: the speed rises with each call copied right",
          [](CLI::App& command) -> SubcommandRun {
            // Shared ownership keeps the record alive after this function returns: the parser
            // writes into its fields later, and the returned run step reads them after that.
            auto options = std::make_shared<CallsOptions>();
            command.add_option("--calls", options->calls, "calls in the test, 1 to 1000 (default 50)")
                ->type_name("N")
                ->check(WholeNumberIn({1, kMaxCalls}));
            command.add_option("--file", options->file, "draw the calls from FILE, one call a line")
                ->type_name("FILE");
            command
                .add_option("--hz-range", options->hzRange,
                            "each call at a pitch drawn from LOW to HIGH hertz (default 500-900; --hz alone "
                            "gives one pitch)")
                ->type_name("LOW-HIGH");
            command
                .add_option("--step", options->step,
                            "wpm up after a call right, down after a miss, 0.5 to 10 (default 1)")
                ->type_name("WPM")
                ->check(NumberIn(kStepRange));
            AddKeyingOptions(command, options->keying);
            AddConditionsOptions(command, options->conditions);
            return [options] { return RunCalls(*options); };
          }};
}

}  // namespace tonelark

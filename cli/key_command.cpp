/*
 * Runs a sending session: the learner keys on the terminal, a serial line or an input device, and
 * the result goes to the practice history. RunKey works in a fixed order: it parses the options
 * and draws the targets, opens the key's device, then the terminal, then the speaker, and only
 * then starts the session. Devices are watched on the terminal's clock, so edges and session share
 * one time. When the session ends, SaveToHistory runs as its callback; errors are held back and
 * printed once the terminal is closed.
 */
#include "cli/key_command.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include "cli/history_place.h"
#include "cli/keying_options.h"
#include "cli/sound_choice.h"
#include "cli/stop_signals.h"
#include "common/call_sign_draw.h"
#include "common/word_list.h"
#include "copy/char_set.h"
#include "copy/history.h"
#include "generators/random_words.h"
#include "platform/posix/key_inputs.h"
#include "platform/posix/posix_disk.h"
#include "platform/terminal/terminal.h"
#include "sending/key_session.h"
#include "shell/console.h"
#include "shell/random.h"
#include "shell/window_kit.h"

namespace tonelark {

namespace {

constexpr int kMaxTargets = 1000;
constexpr int kDrillGroupSize = 5;

struct KeyOptions {
  std::string input = "terminal";
  std::string keyer = "straight";
  // Unset values are left to ResolveSettings, which takes them from the settings file.
  std::optional<float> wpm;
  std::optional<float> hz;
  std::optional<std::string> chars;
  std::optional<int> koch;
  bool words = false;
  bool calls = false;
  int groups = 10;
  // An empty list means that the option was not given.
  std::vector<std::string> straight_keys;
  std::vector<std::string> dit_keys;
  std::vector<std::string> dah_keys;
};

// Where the key comes in from.
struct KeyInput {
  enum class Kind { kTerminal, kSerial, kEvdev } kind = Kind::kTerminal;
  std::string device;
};

// Splits the text at a known prefix: "serial:/dev/ttyS0" gives kSerial and "/dev/ttyS0".
KeyInput ParseInput(const std::string& text) {
  if (text == "terminal") {
    return {};
  }
  for (const auto& [prefix, kind] :
       {std::pair{"serial:", KeyInput::Kind::kSerial}, std::pair{"evdev:", KeyInput::Kind::kEvdev}}) {
    const std::string head = prefix;
    // The size test refuses a bare "serial:" or "evdev:", which names no device.
    if (text.rfind(head, 0) == 0 && text.size() > head.size()) {
      return {kind, text.substr(head.size())};
    }
  }
  throw UsageError("--input: '" + text + "' is not terminal, serial:DEVICE or evdev:DEVICE");
}

KeyerMode ParseKeyer(const std::string& text) {
  if (text == "straight") {
    return KeyerMode::kStraight;
  }
  if (text == "iambic-a") {
    return KeyerMode::kIambicA;
  }
  if (text == "iambic-b") {
    return KeyerMode::kIambicB;
  }
  throw UsageError("--keyer: '" + text + "' is not straight, iambic-a or iambic-b");
}

// The drill's targets and how the intro names them; none for free sending.
void ChooseTargets(const KeyOptions& options, SendingSetup& setup) {
  const CodeTables tables;
  Random random;
  // The seed is cut to 0 to 99999, so each run draws its own targets from at most 100000
  // sequences.
  random.Randomize(static_cast<double>(std::random_device{}() % 100000));
  CharSet set;
  if (options.chars) {
    std::variant<CharSet, CharSetError> parsed = ParseCharSet(tables, *options.chars);
    if (const CharSetError* error = std::get_if<CharSetError>(&parsed)) {
      throw UsageError(error->message);
    }
    set = std::get<CharSet>(parsed);
    setup.drill = "groups of " + set;
  } else if (options.koch) {
    set = KochSet(tables, *options.koch);
    setup.drill = "groups of " + set + " (Koch level " + std::to_string(*options.koch) + ")";
  }
  // With no drill option none of the branches is taken, so the targets stay empty and the number
  // of groups has no effect.
  for (int i = 0; i < options.groups; ++i) {
    if (!set.empty()) {
      std::string group;
      for (int k = 0; k < kDrillGroupSize; ++k) {
        // Scales the draw to an index: with five characters a draw of 0.5 gives 2.5, cut to index
        // 2. The remainder keeps the index inside the set should the product round up to 5, which
        // becomes 0.
        group += set[static_cast<std::size_t>(random.Next() * static_cast<float>(set.size())) % set.size()];
      }
      setup.targets.push_back(group);
    } else if (options.words) {
      std::string word(Word(DrawWordNumber(random)));
      for (char& c : word) {
        // Moves a letter by the distance between the cases, so 'c' (99) becomes 'C' (67). This
        // holds for the letters a to z alone; a word list with other characters would need another
        // conversion.
        c = static_cast<char>(c - 'a' + 'A');
      }
      setup.targets.push_back(word);
      setup.drill = "common words";
    } else if (options.calls) {
      setup.targets.push_back(DrawCallSign(random, tables).text);
      setup.drill = "call signs";
    }
  }
}

// The session as the history keeps it.
SessionRecord RecordOf(const SendingResult& result, const std::string& started_at) {
  SessionRecord record;
  record.sending = true;
  record.startedAt = started_at;
  // Rounded to one decimal: 17.26 becomes 172.6, then 173, then 17.3. A speed that is not positive
  // is kept as 0.
  record.wpm = result.fist.wpm > 0 ? static_cast<float>(std::round(result.fist.wpm * 10) / 10) : 0;
  record.groupsDone = result.targets_done;
  record.groupsPlanned = result.targets_planned;
  for (const auto& [sign, score] : result.per_char) {
    // The tally takes the right ones first and the total second; swapping them would compile but
    // turn the score round.
    record.perChar[sign] = Tally{score.right, score.sent};
  }
  return record;
}

// Returns the sentence that tells the learner what became of the session, and reports failures the
// same way, so a session that cannot be saved still ends normally. The checks go from the session
// itself to the folder, then the file, and the first that fails decides the sentence.
std::string SaveToHistory(const SendingResult& result, const HistoryPlace& place,
                          const std::string& started_at, Disk& disk) {
  // Edges without a measured speed count as nothing keyed, so such a session leaves no record.
  if (!result.keyed || result.fist.wpm == 0) {
    return "Nothing was keyed: the history is left as it was.";
  }
  if (place.folder.empty()) {
    return "Not saved: " + place.problem;
  }
  if (!place.unwritable.empty()) {
    return "Not saved: " + place.unwritable;
  }
  const std::string path = place.folder + "/" + kHistoryFileName;
  // Read before saving so that a history that cannot be understood is left alone and not replaced
  // by one holding just this session.
  const HistoryRead read = ReadHistory(disk, path);
  if (read.state == HistoryState::kUnreadable) {
    return "Not saved: the history could not be read (" + read.problem + ").";
  }
  if (const std::optional<std::string> failure = SaveSession(disk, path, RecordOf(result, started_at))) {
    return "Not saved (" + *failure + "): " + path;
  }
  return "Saved in " + path;
}

int RunKey(const KeyOptions& options) {
  // Everything that can be refused as a usage error is parsed before a device or the terminal is
  // opened.
  const KeyInput input = ParseInput(options.input);
  SendingSetup setup;
  setup.keyer = ParseKeyer(options.keyer);
  // Spacing and gap factor have no option here and stay unset, so ResolveSettings consults the
  // settings file even when --wpm and --hz are both given.
  KeyingOptions keying;
  keying.wpm = options.wpm;
  keying.hz = options.hz;
  const Settings settings = ResolveSettings(keying);
  setup.wpm = settings.speedWpm;
  setup.hz = static_cast<int>(std::lround(settings.toneHz));
  ChooseTargets(options, setup);
  // Without the option, the key names that SendingSetup starts with stay in force; the serial case
  // below replaces them.
  if (!options.straight_keys.empty()) {
    setup.keys.straight = options.straight_keys;
  }
  if (!options.dit_keys.empty()) {
    setup.keys.dit = options.dit_keys;
  }
  if (!options.dah_keys.empty()) {
    setup.keys.dah = options.dah_keys;
  }
  const HistoryPlace place = FindHistoryFolder();
  // Taken before the terminal opens, so the record carries the start of the session and not the
  // time of saving.
  const std::string started_at = UtcNow();

  // Declared before the terminal so that they are destroyed after it, also when something throws:
  // the terminal is handed the source below but does not own it.
  std::unique_ptr<KeyEdgeSource> source;
  std::unique_ptr<StatusLineReader> serial;
  std::unique_ptr<InputDevice> events;
  std::string why_not;
  switch (input.kind) {
    case KeyInput::Kind::kTerminal:
      setup.input = "the terminal";
      break;
    case KeyInput::Kind::kSerial:
      // Opened now but watched later, because the watcher needs the clock of a terminal that does
      // not exist yet.
      serial = OpenSerialPort(input.device, &why_not);
      if (!serial) {
        throw CommandFailure(why_not);
      }
      setup.input = input.device + " (CTS, DSR)";
      // The options are tested, not setup.keys, so a line the user named survives and any other is
      // replaced by a status line. CTS serves both the straight key and the dit paddle, DSR the
      // dah paddle.
      if (options.straight_keys.empty()) {
        setup.keys.straight = {"cts"};
      }
      if (options.dit_keys.empty()) {
        setup.keys.dit = {"cts"};
      }
      if (options.dah_keys.empty()) {
        setup.keys.dah = {"dsr"};
      }
      // The key's edges come from the serial line, so those of the terminal must not count as
      // keying.
      setup.terminal_edges = false;
      break;
    case KeyInput::Kind::kEvdev:
      // The key names are left as they are, since an input device reports keys and not status
      // lines.
      events = OpenInputDevice(input.device, &why_not);
      if (!events) {
        throw CommandFailure(why_not);
      }
      setup.input = input.device;
      setup.terminal_edges = false;
      break;
  }

  Screen screen;
  std::unique_ptr<Terminal> terminal = Terminal::Open(screen, &why_not);
  if (!terminal) {
    throw CommandFailure(why_not);
  }
  // The watcher takes over the device and stamps edges with the terminal's clock; on another clock
  // their times could not be compared with the session's.
  if (serial) {
    source = WatchStatusLines(std::move(serial), input.device, terminal->clock());
  } else if (events) {
    source = WatchInputEvents(std::move(events), terminal->clock());
  }
  // For terminal input there is no source, as the terminal supplies the edges itself.
  if (source) {
    terminal->AddEdgeSource(*source);
  }
  std::string sound_notice;
  std::unique_ptr<Speaker> speaker = OpenSpeakerOrSilence(terminal->clock(), sound_notice);
  PosixDisk disk(".");
  // The session keeps the key edges' time, the terminal's wall clock: the
  // sidetone is open-ended, so the speaker's timeline would hold still or
  // run ahead of the edges while the key is down.
  Pc pc{screen, terminal->keys(), *speaker, terminal->clock(), disk};
  // Declared outside the block so that the outcome survives it, while the console and windows,
  // which use pc, are gone before the speaker and the terminal are closed.
  int status = kExitOk;
  int stop_signal = 0;
  std::string message;
  {
    Console console(pc);
    WindowKit windows(pc);
    const SendingServices services{console, windows, pc.keys, pc.clock, pc.speaker};
    try {
      // The callback runs while the session is still up, so disk, place and started_at can be
      // captured by reference.
      const SendingResult result = RunSendingSession(services, setup, [&](const SendingResult& done) {
        return SaveToHistory(done, place, started_at, disk);
      });
      // A lost input ends the session by a normal return, not an exception, yet the command must
      // still exit as failed.
      if (!result.lost.empty()) {
        message = result.lost;
        status = kExitFailure;
      }
    } catch (const ProgramStop& e) {
      // Just noted here; the signal is acted on after the terminal has been closed.
      stop_signal = e.signal_number();
    } catch (const InputEnded&) {
      message = "the terminal closed.";
      status = kExitFailure;
    } catch (const BasicError& e) {
      message = e.what();
      status = kExitFailure;
    }
  }
  // The speaker goes first because it was opened on the terminal's clock. The terminal must be
  // closed before anything is printed, so that the message lands on the ordinary screen.
  speaker.reset();
  terminal.reset();
  if (!message.empty()) {
    std::fprintf(stderr, "tonelark key: %s\n", message.c_str());
  }
  if (stop_signal != 0) {
    DieBy(stop_signal);  // as the shell expects of a program stopped
    // Should DieBy return, the exit status follows the shell's convention: signal 2 gives 130.
    status = 128 + stop_signal;
  }
  return status;
}

}  // namespace

Subcommand KeySubcommand() {
  return {"key", "sending practice: you key, Tonelark decodes and measures your fist",
          [](CLI::App& command) -> SubcommandRun {
            // Shared with the returned function, as the parser fills the fields after this one has
            // returned.
            auto options = std::make_shared<KeyOptions>();
            command
                .add_option("--input", options->input,
                            "where the key is: terminal (the default), serial:DEVICE or evdev:DEVICE")
                ->type_name("FROM");
            command.add_option("--keyer", options->keyer, "straight (the default), iambic-a or iambic-b")
                ->type_name("MODE");
            command.add_option("--wpm", options->wpm, "the paddle keyer's speed and the decoder's start")
                ->type_name("WPM")
                ->check(NumberIn(kWpmRange));
            command.add_option("--hz", options->hz, "the sidetone's pitch")
                ->type_name("HZ")
                ->check(NumberIn(kHzRange));
            CLI::Option* chars =
                command.add_option("--chars", options->chars, "a drill of groups from these characters")
                    ->type_name("SET");
            CLI::Option* koch = command
                                    .add_option("--koch", options->koch,
                                                "a drill of groups from the first N of the teaching order")
                                    ->type_name("N")
                                    ->check(CLI::Range(1, kMaxKochLevel));
            CLI::Option* words = command.add_flag("--words", options->words, "a drill of common words");
            CLI::Option* calls = command.add_flag("--calls", options->calls, "a drill of call signs");
            // Each call adds to the option the chain starts from, so the three lines cover all six
            // pairs of the four drills. ChooseTargets relies on at most one being given.
            chars->excludes(koch)->excludes(words)->excludes(calls);
            koch->excludes(words)->excludes(calls);
            words->excludes(calls);
            command.add_option("--groups", options->groups, "targets in a drill (default 10)")
                ->type_name("N")
                ->check(CLI::Range(1, kMaxTargets));
            command
                .add_option("--straight-key", options->straight_keys,
                            "the straight key (default space, left-ctrl)")
                ->type_name("KEY");
            command.add_option("--dit-key", options->dit_keys, "the dit paddle (default left-ctrl)")
                ->type_name("KEY");
            command.add_option("--dah-key", options->dah_keys, "the dah paddle (default right-ctrl)")
                ->type_name("KEY");
            return [options] { return RunKey(*options); };
          }};
}

}  // namespace tonelark

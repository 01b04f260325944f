/*
 * Plays a generator mode from the main menu to its end by booking keys and screen looks on the
 * virtual clock before the menu runs. SetUpProgram wraps the mode so that entering it starts
 * Watch, which looks again every 5 ms until the stop condition holds, then queues the stop key and
 * the name answers. Those callbacks leave their findings in shared fields for the test to read
 * afterwards. ChooseItem must come before AnswerAt and Heard, since both count from the `start_s`
 * it sets.
 */
#include "tests/support/generator_test.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "app/modes.h"

namespace tonelark {

using key::kDown;
using key::kEnter;

std::string RowOf(const Screen& screen, int row) {
  std::string text = screen.RowBytes(row);
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= Screen::kRows; ++row) {
    text += RowOf(screen, row) + "\n";
  }
  return text;
}

std::vector<std::string> LinesOf(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // A closing CR LF adds no empty line and an empty file gives no lines at all; "a\r\nb" becomes
  // "a" and "b<no CR LF>".
  while (at < file.size()) {
    const std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(file.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

GeneratorTest::GeneratorTest(int item, void (*run_mode)(const GeneratorKit&), std::string sending_text)
    : item_(item),
      run_mode_([run_mode](Program& p) { run_mode(GeneratorKitOf(p)); }),
      sending_text_(std::move(sending_text)) {}

void GeneratorTest::SetUpProgram() {
  RunStartUp();
  clock.set_limit(clock.Now() + 4000);
  returns = 0;
  seen.clear();
  // A mode left by an exception skips what follows `run_mode_`, so `returns` then lags behind
  // `runs`. `runs` is not reset here and goes on counting over restarts.
  program->modes[static_cast<std::size_t>(item_)] = [this](Program& p) {
    ++runs;
    Arm();
    run_mode_(p);
    ++returns;
    depth_after_return = std::max(depth_after_return, p.windows.depth());
  };
}

void GeneratorTest::RestartProgram() {
  program = std::make_unique<Program>(*pc);
  SetUpProgram();
}

void GeneratorTest::ClearFolderButRecordingSettings() {
  for (const std::string& file : FileNames()) {
    RemoveFile(file);
  }
  WriteFile("DEFAULT.VAL", "800,20,1,10,400,1200,10,30,\"ON\",1\r\n");
}

void GeneratorTest::RecordEveryOtherRun(const std::string& odd_run_keys, const std::string& even_run_keys) {
  program->modes[static_cast<std::size_t>(item_)] = [this, odd_run_keys, even_run_keys](Program& p) {
    ++runs;
    const bool odd = runs % 2 == 1;
    Recording(odd);
    // An empty name still sends Enter, while an unset one sends nothing. Without this reset a run
    // that does not record would get an Enter meant for a name prompt.
    name_typed_ahead.reset();
    if (odd) {
      name_typed_ahead = "";
    }
    keys.Type(odd ? odd_run_keys : even_run_keys);
    Arm();
    run_mode_(p);
    depth_after_return = std::max(depth_after_return, p.windows.depth());
  };
}

void GeneratorTest::Recording(bool on) {
  program->settings.writeRandom = on ? 1 : 0;
  program->settings.writeRandomText = on ? "ON" : "Off";
}

std::string GeneratorTest::MenuKeys() const {
  std::string keys_to_item;
  for (int i = 1; i < item_; ++i) {
    keys_to_item += kDown;
  }
  return keys_to_item + kEnter;
}

void GeneratorTest::ChooseItem() {
  start_s = clock.Now();
  keys.Answer(MenuKeys());
}

// `view` is filled by a later clock event, so the optional passed in must still exist then. With
// `after_s` 2 it is caught 1.9 seconds after the choice.
void GeneratorTest::AnswerAt(double after_s, const std::string& answer, std::optional<Screen>& view) {
  keys.TypeAt(start_s + after_s, answer);
  clock.At(start_s + (after_s - 0.1), [this, &view] { view = screen; });
}

void GeneratorTest::ChooseAndStart() {
  ChooseItem();
  AnswerAt(2, "s", title_view);
}

bool GeneratorTest::Sending() const { return RowOf(screen, 2).find(sending_text_) != std::string::npos; }

void GeneratorTest::Arm() {
  armed = true;
  Watch();
}

void GeneratorTest::Watch() {
  if (!armed) {
    return;
  }
  const bool changed = screen.version() != watched_version;
  watched_version = screen.version();
  // `stop_when` is asked only when the screen has changed and the mode is sending, so a condition
  // on anything else is noticed no sooner than the next screen change.
  if (changed && Sending() && stop_when()) {
    armed = false;
    sent = screen;
    pressed_s = clock.Now();
    keys.Type("x");
    if (name_typed_ahead) {
      keys.Type(*name_typed_ahead + kEnter);
    }
    if (name) {
      keys.TypeAt(pressed_s + 3, *name + kEnter);
      clock.At(pressed_s + 2.9, [this] { prompt_view = screen; });
    }
    if (second_name) {
      keys.TypeAt(pressed_s + 10, *second_name + kEnter);
    }
    return;
  }
  clock.At(clock.Now() + 0.005, [this] { Watch(); });
}

// The default version makes the first look search at once; later looks search only after a change.
// Text split over two rows is not found, because ScreenText puts a line end between them.
void GeneratorTest::WatchFor(const std::string& text, std::uint64_t looked_at_version) {
  if (screen.version() != looked_at_version && ScreenText(screen).find(text) != std::string::npos) {
    seen.push_back(text);
    seen_backdrop.emplace(text, screen.At(1, 1).attr);
    return;
  }
  const std::uint64_t version = screen.version();
  clock.At(clock.Now() + 0.005, [this, text, version] { WatchFor(text, version); });
}

bool GeneratorTest::Seen(const std::string& text) const {
  return std::find(seen.begin(), seen.end(), text) != seen.end();
}

std::string GeneratorTest::Heard() const { return TextOf(HeardSigns()); }

std::vector<HeardSign> GeneratorTest::HeardSigns() const {
  return HeardSignsSince(speaker.timeline(), start_s, program->tables);
}

// Needs a run in which Watch has pressed the stop key: `sent` is empty until then, and afterwards
// keeps the latest stop, even over a restart.
std::string GeneratorTest::SentRow(int row) const { return RowOf(*sent, row); }

// The two seeds differ when the extra second crosses a multiple of `divisor`: 119.5 with 60 gives
// 1 and 2. Each n gets a newly seeded generator, because `matches` may draw from the one it is
// handed. The first seed's smallest matching n wins over the second's.
std::optional<int> DrawsThrownAway(double from_s, int divisor, const std::function<bool(Random&)>& matches) {
  for (double seed : {std::floor(from_s / divisor), std::floor((from_s + 1) / divisor)}) {
    for (int n = 0; n < 10000; ++n) {
      Random random;
      random.Randomize(seed);
      for (int i = 0; i < n; ++i) {
        random.Next();
      }
      if (matches(random)) {
        return n;
      }
    }
  }
  return std::nullopt;
}

void GeneratorTest::ExpectNamingAtTheEnd(const std::string& working, const std::string& mine,
                                         const std::string& taken, const std::function<bool()>& stop,
                                         const std::function<void()>& start,
                                         const std::function<void(const std::string& file)>& check_recording,
                                         const std::function<void()>& check_after) {
  struct Case {
    std::string name;
    std::optional<std::string> second_name;  // the answer when asked again
    std::string message;                     // seen after the rename, or ""
    std::string kept_as;                     // where the recording ends up
    bool mode_goes_on;
  };
  const Case cases[] = {
      {"", std::nullopt, "", working, true},
      {mine, std::nullopt, "", mine, true},
      {taken, "", "FILE ALREADY EXISTS", working, true},
      {taken, mine, "FILE ALREADY EXISTS", mine, true},
      {"a*b", std::nullopt, "ERROR  64 HAS OCCURED", working, false},
  };
  std::string taken_on_disk = taken;
  for (char& ch : taken_on_disk) {
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\" then \"" + c.second_name.value_or("-") + "\"");
    ClearFolderButRecordingSettings();
    // SetUpProgram empties `seen` but not this map, and WatchFor never overwrites an entry, so an
    // earlier case's colour would otherwise be checked again.
    seen_backdrop.clear();
    WriteFile(taken_on_disk, "mine\r\n");
    RestartProgram();
    stop_when = stop;
    name = c.name;
    second_name = c.second_name;
    start();
    if (!c.message.empty()) {
      WatchFor(c.message);
    }
    EXPECT_FALSE(RunMenu());
    check_recording(ReadFile(c.kept_as));
    EXPECT_EQ(FileExists(working), c.kept_as == working);
    EXPECT_EQ(ReadFile(taken_on_disk), "mine\r\n");
    if (!c.message.empty()) {
      EXPECT_TRUE(Seen(c.message));
    }
    if (c.message == "FILE ALREADY EXISTS" && taken_notice_attr) {
      EXPECT_EQ(static_cast<int>(seen_backdrop[c.message]), *taken_notice_attr)
          << "the name prompt's colours";
    }
    // The bad name's error must end the mode before control comes back to the wrapper, which
    // leaves `returns` at the 0 set by RestartProgram.
    EXPECT_EQ(returns, c.mode_goes_on ? 1 : 0);
    EXPECT_EQ(program->windows.depth(), 0);
    EXPECT_NE(ScreenText(screen).find("MAIN MENU"), std::string::npos);
    check_after();
  }
}

}  // namespace tonelark

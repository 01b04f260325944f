// The random word generator (main-menu item 7), driven through the menu on
// the simulated PC, and its draw over many words with a fixed seed.
#include "generators/random_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generators/word_list.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

using key::kDown;
using key::kEnter;

constexpr int kItem = 7;

// A row as CP437 bytes, one a column, trailing blanks dropped.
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

bool IsSweepTone(const ToneEvent& e) { return std::abs(e.ticks - 0.12) < 1e-6; }

// The characters keyed since `from_s`, read back from the tone timeline: from
// the first tone that is no sweep up to the next sweep. A silence after a tone
// is the gap after an element; a silence after a silence ends a character (or
// is a blank of its own). An element is a dah when it is longer than twice
// the gap after it.
std::string HeardSince(const std::vector<ToneEvent>& timeline, double from_s, const CodeTables& tables) {
  std::string text;
  std::string pattern;
  bool begun = false;
  bool after_tone = false;
  for (std::size_t i = 0; i < timeline.size(); ++i) {
    const ToneEvent& e = timeline[i];
    if (e.start_s < from_s) {
      continue;
    }
    if (IsSweepTone(e)) {
      if (begun) {
        break;
      }
      continue;
    }
    begun = true;
    if (e.hz != 0) {
      const bool dah = i + 1 < timeline.size() && e.ticks > 2 * timeline[i + 1].ticks;
      pattern += dah ? '3' : '1';
      after_tone = true;
    } else if (after_tone) {
      after_tone = false;
    } else {
      char sign = pattern.empty() ? ' ' : '#';
      for (int entry = 1; entry <= kLastSignEntry && !pattern.empty(); ++entry) {
        if (tables.codePatterns(entry) == pattern) {
          sign = tables.codeChars(entry)[0];
        }
      }
      text += sign;
      pattern.clear();
    }
  }
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

bool InList(const std::string& word) {
  for (int i = 1; i <= WordCount(); ++i) {
    if (Word(i) == word) {
      return true;
    }
  }
  return false;
}

// The lines of a file without their CR LF; "<no CR LF>" marks a torn end.
std::vector<std::string> LinesOf(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t at = 0;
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

class RandomWordsTest : public ProgramTest {
 protected:
  RandomWordsTest() { SetUpProgram(); }

  void SetUpProgram() {
    RunStartUp();
    clock.set_limit(clock.Now() + 4000);
    returns = 0;
    seen.clear();
    program->modes[kItem] = [this](Program& p) {
      ++runs;
      Arm();
      RunRandomWords(p);
      ++returns;
      depth_after_return = std::max(depth_after_return, p.windows.depth());
    };
  }

  void Recording(bool on) {
    program->settings.writeRandom = on ? 1 : 0;
    program->settings.writeRandomText = on ? "ON" : "Off";
  }

  static std::string MenuKeys() {
    std::string keys_to_item;
    for (int i = 1; i < kItem; ++i) {
      keys_to_item += kDown;
    }
    return keys_to_item + kEnter;
  }

  // Chooses the item and presses the start key two seconds later, so that
  // the title can be looked at first.
  void ChooseAndStart() {
    start_s = clock.Now();
    keys.Answer(MenuKeys());
    keys.TypeAt(start_s + 2, "s");
    clock.At(start_s + 1.9, [this] { title_view = screen; });
  }

  bool Sending() const { return RowOf(screen, 2).find("press key to exit") != std::string::npos; }

  // Watches the screen every 5 ms of virtual time from the start of the mode
  // and presses the stop key once it is sending and `stop_when` holds; the
  // name (and Enter) follows 3 seconds later, or at once when typed ahead.
  void Arm() {
    armed = true;
    Watch();
  }
  void Watch() {
    if (!armed) {
      return;
    }
    const bool changed = screen.version() != watched_version;
    watched_version = screen.version();
    if (changed && Sending() && stop_when()) {
      armed = false;
      sent = screen;
      keys.Type("x");
      if (name_typed_ahead) {
        keys.Type(*name_typed_ahead + kEnter);
      }
      if (name) {
        keys.TypeAt(clock.Now() + 3, *name + kEnter);
        clock.At(clock.Now() + 2.9, [this] { prompt_view = screen; });
      }
      return;
    }
    clock.At(clock.Now() + 0.005, [this] { Watch(); });
  }

  // Remembers whether `text` was ever on the screen, looking every 5 ms.
  void WatchFor(const std::string& text, std::uint64_t looked_at_version = ~std::uint64_t{0}) {
    if (screen.version() != looked_at_version && ScreenText(screen).find(text) != std::string::npos) {
      seen.push_back(text);
      return;
    }
    const std::uint64_t version = screen.version();
    clock.At(clock.Now() + 0.005, [this, text, version] { WatchFor(text, version); });
  }
  bool Seen(const std::string& text) const { return std::find(seen.begin(), seen.end(), text) != seen.end(); }

  std::string Heard() const { return HeardSince(speaker.timeline(), start_s, program->tables); }
  std::string SentRow(int row) const { return RowOf(*sent, row); }

  std::function<bool()> stop_when = [] { return true; };
  std::optional<std::string> name;
  std::optional<std::string> name_typed_ahead;
  bool armed = false;
  std::uint64_t watched_version = 0;
  int runs = 0;
  int returns = 0;
  int depth_after_return = 0;
  double start_s = 0;
  std::optional<Screen> title_view;
  std::optional<Screen> sent;
  std::optional<Screen> prompt_view;
  std::vector<std::string> seen;
};

TEST_F(RandomWordsTest, ScreensOfARecordedRun) {
  Recording(true);
  stop_when = [this] { return RowOf(screen, 4).size() >= 2; };
  name = "";
  ChooseAndStart();
  EXPECT_FALSE(RunMenu());
  ASSERT_TRUE(title_view && sent && prompt_view);
  EXPECT_NE(RowOf(*title_view, 2).find("Tonelark Plus Random Word Generator <press key to start>"),
            std::string::npos)
      << ScreenText(*title_view);
  EXPECT_EQ(title_view->At(1, 1).glyph, 0xD6);  // ╓
  EXPECT_EQ(title_view->At(2, 2).attr, 0x1E);   // yellow on blue
  // 72 characters centred on the 80 columns from column 1: from column 5.
  EXPECT_EQ(RowOf(*sent, 2).substr(4, 72),
            "Random Word Generator <press key to exit>  speed: 20 freq: 800 write: ON")
      << ScreenText(*sent);
  EXPECT_EQ(sent->At(4, 1).attr, 0x1F) << "white on blue";
  EXPECT_EQ(RowOf(*prompt_view, 11).substr(20, 25), "Filename <untitled.wrd>? ") << ScreenText(*prompt_view);
  EXPECT_EQ(prompt_view->At(11, 21).attr, 0x1F) << "the prompt keeps the colours in force";
  EXPECT_EQ(prompt_view->At(10, 19).glyph, 0xC9);  // ╔ : double frame
  EXPECT_EQ(prompt_view->At(10, 20).attr, 0x5F);   // white on magenta
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(depth_after_return, 0);
}

TEST_F(RandomWordsTest, KeyDuringThePauseKeysNothingAndRecordsTheFirstWord) {
  Recording(true);
  name = "";
  ChooseAndStart();
  EXPECT_FALSE(RunMenu());
  const std::vector<std::string> names = FileNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "UNTITLED.WRD"), names.end());
  const std::vector<std::string> lines = LinesOf(ReadFile("UNTITLED.WRD"));
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<std::string> words = WordsOf(lines[0]);
  ASSERT_EQ(words.size(), 1u) << lines[0];
  EXPECT_EQ(lines[0], words[0] + " ");
  EXPECT_TRUE(InList(words[0])) << words[0];
  EXPECT_EQ(Heard(), "");
  EXPECT_EQ(RowOf(*prompt_view, 4), "");
}

TEST_F(RandomWordsTest, KeyInTheMiddleOfAWordRecordsTheWholeWord) {
  Recording(true);
  name = "words.txt";
  stop_when = [this] {
    const std::string row = RowOf(screen, 4);
    const std::size_t blank = row.find(' ');
    return blank != std::string::npos && row.size() >= blank + 3;
  };
  ChooseAndStart();
  EXPECT_FALSE(RunMenu());
  EXPECT_FALSE(FileExists("UNTITLED.WRD"));
  const std::vector<std::string> lines = LinesOf(ReadFile("words.txt"));
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<std::string> words = WordsOf(lines[0]);
  ASSERT_EQ(words.size(), 2u) << lines[0];
  EXPECT_EQ(lines[0], words[0] + " " + words[1] + " ");
  for (const std::string& word : words) {
    EXPECT_TRUE(InList(word)) << word;
  }
  const std::string row = SentRow(4);
  EXPECT_EQ(row, words[0] + " " + words[1].substr(0, 2));
  EXPECT_EQ(Heard(), Upper(row));
}

TEST_F(RandomWordsTest, FileLineEndsWithTheWordThatOpensTheNextScreenLine) {
  Recording(true);
  name = "";
  stop_when = [this] { return !RowOf(screen, 24).empty(); };
  ChooseAndStart();
  EXPECT_FALSE(RunMenu());
  const std::vector<std::string> lines = LinesOf(ReadFile("UNTITLED.WRD"));
  ASSERT_EQ(lines.size(), 21u);
  std::string heard;
  for (int row = 4; row <= 23; ++row) {
    SCOPED_TRACE(row);
    const std::string text = SentRow(row);
    const std::vector<std::string> words = WordsOf(text);
    ASSERT_GE(words.size(), 2u) << text;
    // Each screen line runs on until 70 characters are taken.
    EXPECT_GE(text.size() + 1, 70u);
    EXPECT_LT(text.size() + 1 - words.back().size() - 1, 70u) << "the line went on at 70";
    // The file line: this screen line but its first word (except on the
    // first line), and the word that opens the next screen line.
    std::string expected = row == 4 ? text + " " : text.substr(words[0].size() + 1) + " ";
    const std::string& line = lines[static_cast<std::size_t>(row - 4)];
    ASSERT_EQ(line.substr(0, expected.size()), expected);
    const std::vector<std::string> opener = WordsOf(line.substr(expected.size()));
    ASSERT_EQ(opener.size(), 1u) << line;
    const std::string next = row == 23 ? opener[0].substr(0, 1) : WordsOf(SentRow(row + 1))[0];
    EXPECT_EQ(opener[0].substr(0, next.size()), next);
    EXPECT_EQ(line, expected + opener[0] + " ");
    for (const std::string& word : WordsOf(line)) {
      EXPECT_TRUE(InList(word)) << word;
    }
    heard += text + " ";
  }
  EXPECT_EQ(SentRow(24).size(), 1u);
  EXPECT_EQ(lines[20], "") << "the word of the stop opened row 24 and is on the line before";
  EXPECT_EQ(Heard(), Upper(heard + SentRow(24)));
}

TEST_F(RandomWordsTest, SeedIsTheClockNotRoundedToWholeSeconds) {
  // Two runs seeded within one span of 4 seconds: a seed taken to whole
  // seconds / 4 would give both the same words.
  Recording(true);
  name_typed_ahead = "";
  stop_when = [this] { return !RowOf(screen, 4).empty(); };
  std::vector<std::string> files;
  std::vector<double> stopped_at;
  program->modes[kItem] = [&](Program& p) {
    Arm();
    RunRandomWords(p);
    files.push_back(ReadFile("UNTITLED.WRD"));
    stopped_at.push_back(p.console.Timer());
    if (files.size() == 1) {
      keys.Answer(MenuKeys() + "s");
    }
  };
  // The first seed just after a multiple of 4 seconds since midnight.
  const double now = clock.SecondsSinceMidnight();
  const double seed_at = 4 * std::ceil((now + 2) / 4) + 0.1;
  keys.Answer(MenuKeys());
  keys.TypeAt(clock.Now() + (seed_at - now) - 1, "s");  // then the 1-second pause
  EXPECT_FALSE(RunMenu());
  ASSERT_EQ(files.size(), 2u);
  ASSERT_EQ(std::floor(stopped_at[0] / 4), std::floor(stopped_at[1] / 4)) << "both in one span";
  EXPECT_NE(files[0], files[1]);
}

TEST_F(RandomWordsTest, WritingOffCreatesNoFileAndAsksNoName) {
  Recording(false);
  stop_when = [this] { return RowOf(screen, 4).size() >= 12; };
  const std::vector<std::string> before = FileNames();
  ChooseAndStart();
  WatchFor("Filename");
  EXPECT_FALSE(RunMenu());
  EXPECT_NE(RowOf(*sent, 2).find("write: Off"), std::string::npos);
  EXPECT_EQ(FileNames(), before);
  EXPECT_FALSE(Seen("Filename"));
  EXPECT_EQ(Heard(), Upper(SentRow(4)));
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(depth_after_return, 0);
}

TEST_F(RandomWordsTest, NamesAtTheEnd) {
  struct Case {
    const char* name;
    const char* message;  // seen after the rename, or ""
    const char* kept_as;  // where the recording ends up
    bool mode_goes_on;
  } cases[] = {
      {"", "", "UNTITLED.WRD", true},
      {"mine.txt", "", "mine.txt", true},
      {"TAKEN.TXT", "FILE ALREADY EXISTS", "UNTITLED.WRD", true},
      {"a*b", "ERROR  64 HAS OCCURED", "UNTITLED.WRD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& file : FileNames()) {
      RemoveFile(file);
    }
    WriteFile("DEFAULT.VAL", "800,20,1,10,400,1200,10,30,\"ON\",1\r\n");
    WriteFile("taken.txt", "mine\r\n");
    program = std::make_unique<Program>(*pc);
    SetUpProgram();
    stop_when = [this] { return RowOf(screen, 4).size() >= 2; };
    name = c.name;
    ChooseAndStart();
    if (*c.message != '\0') {
      WatchFor(c.message);
    }
    EXPECT_FALSE(RunMenu());
    const std::vector<std::string> lines = LinesOf(ReadFile(c.kept_as));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 2), SentRow(4));
    EXPECT_EQ(FileExists("UNTITLED.WRD"), std::string(c.kept_as) == "UNTITLED.WRD");
    EXPECT_EQ(ReadFile("taken.txt"), "mine\r\n");
    if (*c.message != '\0') {
      EXPECT_TRUE(Seen(c.message));
    }
    EXPECT_EQ(returns, c.mode_goes_on ? 1 : 0);
    EXPECT_EQ(program->windows.depth(), 0);
    EXPECT_NE(ScreenText(screen).find("MAIN MENU"), std::string::npos);
  }
}

TEST_F(RandomWordsTest, RecordingFailuresReachTheErrorHandlerAndKeepWhatWasWritten) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    const char* message;
    std::size_t lines_kept;  // npos: no file at all
  } cases[] = {
      {"disk full", [this] { disk->FailWritesAfter(1, kDiskFull); }, "ERROR  61 HAS OCCURED", 1},
      {"folder not writable", [this] { disk->FailNext(DiskOp::kCreate, kPermissionDenied); },
       "ERROR  70 HAS OCCURED", std::string::npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disk->ClearFaults();
    RemoveFile("UNTITLED.WRD");
    program = std::make_unique<Program>(*pc);
    SetUpProgram();
    Recording(true);
    stop_when = [] { return false; };  // the failure ends it
    c.fault();
    ChooseAndStart();
    WatchFor(c.message);
    EXPECT_FALSE(RunMenu());
    EXPECT_TRUE(Seen(c.message));
    if (c.lines_kept == std::string::npos) {
      EXPECT_FALSE(FileExists("UNTITLED.WRD"));
    } else {
      const std::vector<std::string> lines = LinesOf(ReadFile("UNTITLED.WRD"));
      ASSERT_EQ(lines.size(), c.lines_kept);
      EXPECT_GE(lines[0].size(), 70u);
      for (const std::string& word : WordsOf(lines[0])) {
        EXPECT_TRUE(InList(word)) << word;
      }
    }
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(program->windows.depth(), 0);
    EXPECT_EQ(disk->open_files(), 0);
    EXPECT_NE(ScreenText(screen).find("MAIN MENU"), std::string::npos);
  }
}

TEST_F(RandomWordsTest, WordWaitFollowsEveryWord) {
  // 20 wpm and spacing 10: the wait starts with the gap of the word's blank,
  // so the tones pause for the wait less that gap.
  const float dit_ticks = program->timing.ditTicks;
  const double gap_s = 3 * dit_ticks / Speaker::kTicksPerSecond;
  struct Case {
    float loops_per_second;
    double pause_s;
  } cases[] = {
      {10000, std::floor((10000 - 140) * dit_ticks) / 10000 - gap_s},
      {140, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loops_per_second);
    speaker.ClearTimeline();
    program->timing.loopsPerSecond = c.loops_per_second;
    Recording(false);
    stop_when = [this] { return WordsOf(RowOf(screen, 4)).size() >= 4; };
    ChooseAndStart();
    EXPECT_FALSE(RunMenu());
    const std::vector<ToneEvent>& tl = speaker.timeline();
    int blanks = 0;
    std::vector<double> pauses;
    for (std::size_t i = 3; i < tl.size(); ++i) {
      if (IsSweepTone(tl[i]) || IsSweepTone(tl[i - 1]) || IsSweepTone(tl[i - 2]) || IsSweepTone(tl[i - 3])) {
        continue;
      }
      // Three silences in a row: a character's last element gap, its
      // character gap, and the blank's gap.
      if (tl[i - 1].hz == 0 && tl[i - 2].hz == 0 && tl[i - 3].hz == 0) {
        ++blanks;
      }
      const double pause = tl[i].start_s - tl[i - 1].end_s();
      if (pause > 1e-6) {
        pauses.push_back(pause);
        EXPECT_EQ(tl[i - 1].hz == 0 && tl[i - 2].hz == 0 && tl[i - 3].hz == 0, true)
            << "a pause inside a word";
      }
    }
    EXPECT_EQ(blanks, 3) << "three words keyed before the fourth";
    if (c.pause_s == 0) {
      EXPECT_TRUE(pauses.empty());
    } else {
      ASSERT_EQ(pauses.size(), 3u);
      for (double pause : pauses) {
        EXPECT_NEAR(pause, c.pause_s, 0.0005);
      }
    }
  }
}

TEST_F(RandomWordsTest, EveryRunLeavesTheWindowStackEmpty) {
  const int kRuns = WindowKit::kMaxWindows + 2;
  program->modes[kItem] = [this](Program& p) {
    ++runs;
    // Every other run records and is given an empty name.
    Recording(runs % 2 == 1);
    name_typed_ahead.reset();
    if (runs % 2 == 1) {
      name_typed_ahead = "";
    }
    keys.Type("s");
    Arm();
    RunRandomWords(p);
    depth_after_return = std::max(depth_after_return, p.windows.depth());
  };
  for (int i = 0; i < kRuns; ++i) {
    keys.Answer(MenuKeys());
  }
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(runs, kRuns);
  EXPECT_EQ(depth_after_return, 0);
  EXPECT_EQ(program->windows.depth(), 0);
}

TEST(RandomWordDraws, EveryWordIsReachedAndNoneBeyondTheList) {
  Random random;
  random.Randomize(2024);
  const int draws = WordCount() * 40;
  std::vector<int> count(static_cast<std::size_t>(WordCount()) + 1, 0);
  for (int i = 0; i < draws; ++i) {
    const int number = DrawWordNumber(random);
    ASSERT_GE(number, 1);
    ASSERT_LE(number, WordCount());
    ++count[static_cast<std::size_t>(number)];
  }
  for (int number = 1; number <= WordCount(); ++number) {
    EXPECT_GT(count[static_cast<std::size_t>(number)], 0) << Word(number) << " never drawn";
  }
  // Each word about 40 times: a word drawn 80 times would mean a skewed draw.
  EXPECT_LT(*std::max_element(count.begin(), count.end()), 80);
}

}  // namespace
}  // namespace tonelark

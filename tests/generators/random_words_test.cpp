// The random word generator (main-menu item 7), driven through the menu on
// the simulated PC, and its draw over many words with a fixed seed.
#include "generators/random_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/modes.h"
#include "common/word_list.h"
#include "tests/support/generator_test.h"

namespace tonelark {
namespace {

// These tests let the menu run the generator with scripted keys and then hold the recorded file,
// the screen rows and the tones against one another, because the words are drawn at random and
// cannot be written down beforehand. Each test first sets the fixture's recording choice, file
// name and stop condition, then calls ChooseAndStart to queue the keys, and RunMenu last. The stop
// condition looks at the live screen, while the checks afterwards read the views the fixture kept.
// The last test leaves the PC out and counts the draws directly.
constexpr int kItem = 7;

// Screen rows go through this before they are compared with Heard(), which gives its text in
// capitals. The cast to unsigned char matters because toupper is undefined for a negative char.
std::string Upper(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

// Splits at runs of white space, so the blank that ends a file line adds no empty word.
std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

// Words are numbered from 1 to WordCount() inclusive, hence the bounds. The match is exact, letter
// case included.
bool InList(const std::string& word) {
  for (int i = 1; i <= WordCount(); ++i) {
    if (Word(i) == word) {
      return true;
    }
  }
  return false;
}

class RandomWordsTest : public GeneratorTest {
 protected:
  RandomWordsTest() : GeneratorTest(kItem, RunRandomWords, "press key to exit") { SetUpProgram(); }
};

TEST_F(RandomWordsTest, ScreensOfARecordedRun) {
  Recording(true);
  // Row 4 is the first row of words. Stopping at two characters leaves the words on screen and the
  // name prompt still to come.
  stop_when = [this] { return RowOf(screen, 4).size() >= 2; };
  name = "";
  ChooseAndStart();
  EXPECT_FALSE(RunMenu());
  // The three views are dereferenced below, so a view that was not captured has to end the test
  // here.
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
  // Index 20 is column 21, the cell whose colour is read next, and the prompt is 25 characters
  // long with its closing blank.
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
  // A word goes into the file with a blank after it, the last one on the line included.
  EXPECT_EQ(lines[0], words[0] + " ");
  EXPECT_TRUE(InList(words[0])) << words[0];
  EXPECT_EQ(Heard(), "");
  // Nothing had been shown or sounded when the key came, yet the file holds a word: it is recorded
  // ahead of its keying.
  EXPECT_EQ(RowOf(*prompt_view, 4), "");
}

TEST_F(RandomWordsTest, KeyInTheMiddleOfAWordRecordsTheWholeWord) {
  Recording(true);
  name = "words.txt";
  stop_when = [this] {
    const std::string row = RowOf(screen, 4);
    const std::size_t blank = row.find(' ');
    // Waits for the first word, its blank and two more letters. With "cat do" the blank is at
    // index 3 and the row has 6 characters, which meets 3 + 3.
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
  // The screen stops two letters into the second word although the file above has that word whole.
  // The tones agree with the screen, not with the file.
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
  // Rows 4 to 23 give 20 lines, and the stop on row 24 adds an empty one.
  ASSERT_EQ(lines.size(), 21u);
  std::string heard;
  for (int row = 4; row <= 23; ++row) {
    SCOPED_TRACE(row);
    const std::string text = SentRow(row);
    const std::vector<std::string> words = WordsOf(text);
    ASSERT_GE(words.size(), 2u) << text;
    // Each screen line runs on until 70 characters are taken.
    EXPECT_GE(text.size() + 1, 70u);
    // The + 1 counts the blank that ends the row and is missing from text. Take a row of 71
    // characters ending in a five-letter word: 72 reaches 70, but 72 - 5 - 1 = 66 did not, so that
    // word still belonged on the row.
    EXPECT_LT(text.size() + 1 - words.back().size() - 1, 70u) << "the line went on at 70";
    // The file line: this screen line but its first word (except on the
    // first line), and the word that opens the next screen line.
    std::string expected = row == 4 ? text + " " : text.substr(words[0].size() + 1) + " ";
    // If row 4 reads "a b c" and row 5 "d e f", the first file line is "a b c d " and the second
    // starts at "e f ". The opener is therefore cut from its own row's expected text.
    const std::string& line = lines[static_cast<std::size_t>(row - 4)];
    ASSERT_EQ(line.substr(0, expected.size()), expected);
    const std::vector<std::string> opener = WordsOf(line.substr(expected.size()));
    ASSERT_EQ(opener.size(), 1u) << line;
    // Row 24 holds a single letter when the run stops, so the last opener can only be compared by
    // its first letter.
    const std::string next = row == 23 ? opener[0].substr(0, 1) : WordsOf(SentRow(row + 1))[0];
    EXPECT_EQ(opener[0].substr(0, next.size()), next);
    EXPECT_EQ(line, expected + opener[0] + " ");
    for (const std::string& word : WordsOf(line)) {
      EXPECT_TRUE(InList(word)) << word;
    }
    // The blank between two rows is keyed as well, so it has to be put back when the rows are
    // joined.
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
  // Replaces the menu entry so that the file is read straight after each run, before the second
  // run writes to the same name. The keys for that second run are queued only once the first has
  // finished.
  program->modes[kItem] = [&](Program& p) {
    Arm();
    RunRandomWords(GeneratorKitOf(p));
    files.push_back(ReadFile("UNTITLED.WRD"));
    stopped_at.push_back(p.console.Timer());
    if (files.size() == 1) {
      keys.Answer(MenuKeys() + "s");
    }
  };
  // The first seed just after a multiple of 4 seconds since midnight.
  const double now = clock.SecondsSinceMidnight();
  // With now at 101 this is 4 x ceil(25.75) + 0.1 = 104.1. Adding 2 first keeps the seed at least
  // 2 seconds ahead, so the key one second earlier is still in the future.
  const double seed_at = 4 * std::ceil((now + 2) / 4) + 0.1;
  keys.Answer(MenuKeys());
  keys.TypeAt(clock.Now() + (seed_at - now) - 1, "s");  // then the 1-second pause
  EXPECT_FALSE(RunMenu());
  ASSERT_EQ(files.size(), 2u);
  // Checks the premise: if the stops fell in different spans, different words would prove nothing
  // about rounding.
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
  // Comparing the whole listing also catches a file created under an unexpected name.
  EXPECT_EQ(FileNames(), before);
  EXPECT_FALSE(Seen("Filename"));
  EXPECT_EQ(Heard(), Upper(SentRow(4)));
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(depth_after_return, 0);
}

TEST_F(RandomWordsTest, NamesAtTheEnd) {
  taken_notice_attr = 0x1F;  // white on blue
  ExpectNamingAtTheEnd(
      "UNTITLED.WRD", "mine.txt", "TAKEN.TXT", [this] { return RowOf(screen, 4).size() >= 2; },
      [this] { ChooseAndStart(); },
      [this](const std::string& file) {
        const std::vector<std::string> lines = LinesOf(file);
        ASSERT_EQ(lines.size(), 1u);
        // The run stops with two characters on the row while the file has the full word, so only
        // the start can be compared.
        EXPECT_EQ(lines[0].substr(0, 2), SentRow(4));
      });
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
    // The cases share one disk and one file name. Faults and the file from the case before must
    // go, or they would decide this one.
    disk->ClearFaults();
    RemoveFile("UNTITLED.WRD");
    RestartProgram();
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
      // One write was allowed and a full line of at least 70 characters survived, so a line
      // reaches the disk in a single write.
      EXPECT_GE(lines[0].size(), 70u);
      for (const std::string& word : WordsOf(lines[0])) {
        EXPECT_TRUE(InList(word)) << word;
      }
    }
    // The mode is left through the error and never returns normally, so the windows and the open
    // file have to be cleaned up on that path too.
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(program->windows.depth(), 0);
    EXPECT_EQ(disk->open_files(), 0);
    EXPECT_NE(ScreenText(screen).find("MAIN MENU"), std::string::npos);
  }
}

TEST_F(RandomWordsTest, WordWaitFollowsEveryWord) {
  // 20 wpm and spacing 10, a dit of 0.935025 ticks: the wait is
  // floor((10000 - 140) x 0.935025) = 9219 passes, 0.9219 s. It starts with
  // the gap of the word's blank, 3 x 0.935025 / 18.2 = 0.154125 s, so the
  // tones pause for the wait less that gap.
  struct Case {
    float loops_per_second;
    double pause_s;
  } cases[] = {
      {10000, 0.9219 - 0.154125},
      {140, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loops_per_second);
    speaker.ClearTimeline();
    program->loopsPerSecond = c.loops_per_second;
    Recording(false);
    stop_when = [this] { return WordsOf(RowOf(screen, 4)).size() >= 4; };
    ChooseAndStart();
    EXPECT_FALSE(RunMenu());
    const std::vector<ToneEvent>& tl = speaker.timeline();
    int blanks = 0;
    std::vector<double> pauses;
    // Starts at 3 because each step looks back three events. Any window touching a sweep tone is
    // skipped, as those are not keyed words.
    for (std::size_t i = 3; i < tl.size(); ++i) {
      if (IsSweepTone(tl[i]) || IsSweepTone(tl[i - 1]) || IsSweepTone(tl[i - 2]) || IsSweepTone(tl[i - 3])) {
        continue;
      }
      // Three silences in a row: a character's last element gap, its
      // character gap, and the blank's gap.
      if (tl[i - 1].hz == 0 && tl[i - 2].hz == 0 && tl[i - 3].hz == 0) {
        ++blanks;
      }
      // A wait is not an event on the timeline. It shows only as time between one event's end and
      // the next one's start, and the small threshold absorbs rounding.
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
  // Two runs more than the stack can hold, so even one window left behind by each run would
  // overflow it.
  const int kRuns = WindowKit::kMaxWindows + 2;
  RecordEveryOtherRun("s", "s");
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
  // One slot more than there are words, so a word number is its own index. Slot 0 stays zero and
  // cannot affect the maximum.
  std::vector<int> count(static_cast<std::size_t>(WordCount()) + 1, 0);
  for (int i = 0; i < draws; ++i) {
    const int number = DrawWordNumber(random);
    ASSERT_GE(number, 1);
    ASSERT_LE(number, WordCount());
    ++count[static_cast<std::size_t>(number)];
  }
  for (int number = 1; number <= WordCount(); ++number) {
    // At 40 draws a word, a fair draw misses a given word with a chance of about e^-40, so a zero
    // points to a word that cannot be reached.
    EXPECT_GT(count[static_cast<std::size_t>(number)], 0) << Word(number) << " never drawn";
  }
  // Each word about 40 times: a word drawn 80 times would mean a skewed draw.
  EXPECT_LT(*std::max_element(count.begin(), count.end()), 80);
}

}  // namespace
}  // namespace tonelark

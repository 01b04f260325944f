// The random character sender (main-menu item 8), driven through the menu on
// the simulated PC: what it shows, keys and records, and every way out.
#include "generators/random_characters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/generator_test.h"

namespace tonelark {
namespace {

constexpr int kItem = 8;
constexpr char kStatus[] = "Tonelark 3.01 - random code - press key to exit  speed: 20 freq: 800 write:";

std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

class RandomCharactersTest : public GeneratorTest {
 protected:
  RandomCharactersTest() : GeneratorTest(kItem, RunRandomCharacters, "press key to exit") { SetUpProgram(); }

  // Signs shown in the print region, blanks not counted.
  int SignsShown() const {
    int n = 0;
    for (int row = 4; row <= Screen::kRows; ++row) {
      for (int col = 1; col <= Screen::kCols; ++col) {
        n += screen.At(row, col).glyph != ' ' ? 1 : 0;
      }
    }
    return n;
  }
};

// Five signs of the pool and a blank, as the screen and the file show groups.
const std::regex kGroups(R"(([A-Z0-9,.?/]{5} )*[A-Z0-9,.?/]{0,5})");

TEST_F(RandomCharactersTest, ScreensOfARecordedRun) {
  Recording(true);
  stop_when = [this] { return SignsShown() >= 3; };
  name = "";
  ChooseAndStart();
  EXPECT_FALSE(RunMenu());

  ASSERT_TRUE(title_view && sent && prompt_view);
  EXPECT_NE(RowOf(*title_view, 2).find("Tonelark 3.01 - random code - press key to begin"), std::string::npos)
      << ScreenText(*title_view);
  EXPECT_EQ(title_view->At(1, 1).glyph, 0xD6);  // ╓ : double sides, single top
  EXPECT_EQ(title_view->At(2, 2).attr, 0x4E);   // yellow on red
  EXPECT_EQ(RowOf(*sent, 2).substr(1, sizeof kStatus + 1), std::string(kStatus) + "ON") << ScreenText(*sent);
  EXPECT_EQ(sent->At(4, 1).attr, 0x1E) << "the characters print in the menu's yellow on blue";
  EXPECT_EQ(RowOf(*prompt_view, 13).substr(21, 24), "filename <untitled.rc>? ") << ScreenText(*prompt_view);
  EXPECT_EQ(prompt_view->At(13, 22).attr, 0x4E);
  EXPECT_EQ(prompt_view->At(12, 20).glyph, 0xD5);  // ╒ : single sides, double top
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(depth_after_return, 0);
}

TEST_F(RandomCharactersTest, KeyDuringThePauseSendsNothingAndRecordsOneEmptyLine) {
  Recording(true);
  name = "";  // keeps untitled.rc
  ChooseAndStart();
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(ReadFile("untitled.rc"), "\r\n");
  EXPECT_EQ(Heard(), "");
  EXPECT_EQ(SentRow(4), "");
  EXPECT_LT(pressed_s - start_s, 3.0) << "pressed during the pause";
}

TEST_F(RandomCharactersTest, KeyWhileTheThirdCharacterSoundsEndsTheLineWithIt) {
  Recording(true);
  stop_when = [this] { return SignsShown() >= 8; };
  name = "drill.txt";
  ChooseAndStart();
  EXPECT_FALSE(RunMenu());
  const std::string row = SentRow(4);
  ASSERT_EQ(row.size(), 9u) << row;
  EXPECT_TRUE(std::regex_match(row, kGroups)) << row;
  EXPECT_EQ(ReadFile("drill.txt"), row + "\r\n");
  EXPECT_FALSE(FileExists("untitled.rc"));
  EXPECT_EQ(Heard(), WithoutBlanks(row));
}

TEST_F(RandomCharactersTest, KeyRightAfterTwoFullLinesEndsWithAnEmptyLine) {
  Recording(true);
  stop_when = [this] { return SignsShown() >= 120; };
  name = "";
  ChooseAndStart();
  EXPECT_FALSE(RunMenu());
  const std::string first = SentRow(4);
  const std::string second = SentRow(5);
  // The blank before each group after the first leads every later line.
  ASSERT_EQ(first.size(), 71u) << first;
  ASSERT_EQ(second.size(), 72u) << second;
  EXPECT_EQ(second[0], ' ');
  EXPECT_TRUE(std::regex_match(first, kGroups)) << first;
  EXPECT_EQ(SentRow(6), "");
  EXPECT_EQ(ReadFile("untitled.rc"), first + " \r\n" + second.substr(1) + " \r\n" + "\r\n");
  EXPECT_EQ(Heard(), WithoutBlanks(first + second));
}

TEST_F(RandomCharactersTest, WritingOffCreatesNoFileAndAsksNoName) {
  Recording(false);
  stop_when = [this] { return SignsShown() >= 4; };
  const std::vector<std::string> before = FileNames();
  ChooseAndStart();
  WatchFor("filename");
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(RowOf(*sent, 2).substr(1, sizeof kStatus + 2), std::string(kStatus) + "Off");
  EXPECT_EQ(FileNames(), before);
  EXPECT_FALSE(Seen("filename"));
  EXPECT_EQ(Heard(), WithoutBlanks(SentRow(4)));
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(depth_after_return, 0);
}

TEST_F(RandomCharactersTest, NamesAtTheEnd) {
  taken_notice_attr = 0x1F;  // white on blue, set before the rename
  ExpectNamingAtTheEnd(
      "untitled.rc", "MINE.RC", "TAKEN.RC", [this] { return SignsShown() >= 6; },
      [this] { ChooseAndStart(); },
      [this](const std::string& file) {
        const std::string row = SentRow(4);
        EXPECT_EQ(row.size(), 7u);
        EXPECT_EQ(file, row + "\r\n");
      });
}

TEST_F(RandomCharactersTest, DiskFullWhileRecordingKeepsTheLinesWritten) {
  Recording(true);
  stop_when = [] { return false; };  // the full disk ends it
  disk->FailWritesAfter(1, kDiskFull);
  ChooseAndStart();
  WatchFor("ERROR  61 HAS OCCURED");
  EXPECT_FALSE(RunMenu());
  const std::string file = ReadFile("untitled.rc");
  ASSERT_EQ(file.size(), 74u) << file;
  EXPECT_TRUE(std::regex_match(file.substr(0, 72), kGroups)) << file;
  EXPECT_EQ(file.substr(72), "\r\n");
  EXPECT_TRUE(Seen("ERROR  61 HAS OCCURED"));
  EXPECT_EQ(returns, 0);
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_EQ(disk->open_files(), 0);
  EXPECT_NE(ScreenText(screen).find("MAIN MENU"), std::string::npos);
}

TEST_F(RandomCharactersTest, FolderThatCannotBeWrittenEndsTheModeBeforeItSends) {
  Recording(true);
  disk->FailNext(DiskOp::kCreate, kPermissionDenied);
  ChooseAndStart();
  WatchFor("ERROR  70 HAS OCCURED");
  EXPECT_FALSE(RunMenu());
  EXPECT_TRUE(Seen("ERROR  70 HAS OCCURED"));
  EXPECT_FALSE(FileExists("untitled.rc"));
  EXPECT_EQ(Heard(), "");
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_NE(ScreenText(screen).find("MAIN MENU"), std::string::npos);
}

TEST_F(RandomCharactersTest, GroupWaitFollowsEveryFifthCharacter) {
  // 20 wpm and spacing 10, a dit of 0.935025 ticks: the wait is
  // floor((10000 - 150) x 0.935025) = 9209 passes, 0.9209 s. It starts with
  // the fifth character's gap, 3 x 0.935025 / 18.2 = 0.154125 s, so the
  // tones pause for the wait less that gap.
  struct Case {
    float loops_per_second;
    double pause_s;
  } cases[] = {
      {10000, 0.9209 - 0.154125},
      {150, 0},
      {100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loops_per_second);
    speaker.ClearTimeline();
    program->loopsPerSecond = c.loops_per_second;
    Recording(false);
    stop_when = [this] { return SignsShown() >= 16; };
    ChooseAndStart();
    EXPECT_FALSE(RunMenu());
    // A silence that follows a silence is a character gap.
    const std::vector<ToneEvent>& tl = speaker.timeline();
    int characters = 0;
    std::vector<double> pauses;
    for (std::size_t i = 2; i < tl.size(); ++i) {
      if (IsSweepTone(tl[i]) || IsSweepTone(tl[i - 1]) || IsSweepTone(tl[i - 2])) {
        continue;
      }
      if (tl[i - 1].hz == 0 && tl[i - 2].hz == 0) {
        ++characters;
      }
      const double pause = tl[i].start_s - tl[i - 1].end_s();
      if (pause > 1e-6) {
        pauses.push_back(pause);
        EXPECT_EQ(characters % 5, 0) << "a pause after character " << characters;
      }
    }
    EXPECT_EQ(characters, 15) << "the sixteenth's gap is followed by the menu's sweep";
    if (c.pause_s == 0) {
      EXPECT_TRUE(pauses.empty());
    } else {
      ASSERT_EQ(pauses.size(), 3u);  // after characters 5, 10 and 15
      for (double pause : pauses) {
        EXPECT_NEAR(pause, c.pause_s, 0.0005);
      }
    }
  }
}

TEST_F(RandomCharactersTest, EveryRunLeavesTheWindowStackEmpty) {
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

TEST_F(RandomCharactersTest, SeedFromTheClockAndTheStartWaitMoveTheGeneratorAlong) {
  Recording(false);
  stop_when = [this] { return SignsShown() >= 10; };
  ChooseAndStart();
  EXPECT_FALSE(RunMenu());
  const std::string sent_signs = WithoutBlanks(SentRow(4));
  ASSERT_EQ(sent_signs.size(), 10u);
  // Seeded with the whole part of the clock / 4 when the title shows, then
  // one draw thrown away for every look at the keyboard until the start key.
  const double from = clock.SecondsSinceMidnight() - (clock.Now() - start_s);
  const std::optional<int> thrown_away = DrawsThrownAway(from, 4, [&](Random& random) {
    std::string signs;
    while (signs.size() < sent_signs.size()) {
      signs += program->tables.codeChars(DrawPlainEntry(random));
    }
    return signs == sent_signs;
  });
  ASSERT_TRUE(thrown_away) << "no seed from the clock gives " << sent_signs;
  // The start key came 2 seconds after the title: many looks, many draws.
  EXPECT_GT(*thrown_away, 100);
}

TEST(RandomCharacterDraws, AllFortyPlainCharactersEvenlyAndNoProsign) {
  Random random;
  random.Randomize(12345);
  constexpr int kDraws = 80000;
  std::vector<int> count(kLastPlainEntry + 1, 0);
  for (int i = 0; i < kDraws; ++i) {
    const int entry = DrawPlainEntry(random);
    ASSERT_GE(entry, 1);
    ASSERT_LE(entry, kLastPlainEntry);
    ++count[static_cast<std::size_t>(entry)];
  }
  const double expected = static_cast<double>(kDraws) / kLastPlainEntry;
  double chi_square = 0;
  for (int entry = 1; entry <= kLastPlainEntry; ++entry) {
    const double d = count[static_cast<std::size_t>(entry)] - expected;
    chi_square += d * d / expected;
  }
  // 39 degrees of freedom: above 72 happens by chance once in a thousand. A
  // draw of 0 taken as entry 1 instead of drawn again would add about 2,000.
  EXPECT_LT(chi_square, 72) << "entry 1: " << count[1];
}

}  // namespace
}  // namespace tonelark

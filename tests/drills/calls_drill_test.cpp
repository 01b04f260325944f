// The call-sign speed test on the simulated PC: the speed each call is keyed
// at as answers come right, wrong and after F2, the floor, the points of a
// table of calls, the personal best and the line the history gets.
#include "drills/calls_drill.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/drill_commands.h"
#include "cli/history_place.h"
#include "copy/history.h"
#include "tests/support/morse_reader.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

constexpr char kStartedAt[] = "2026-12-29T18:00:00Z";
// A std::string, so that it can be joined with + to the literals around it in a script of answers.
const std::string kF2 = key::kF2;

class CallsDrillTest : public ProgramTest {
 protected:
  CallsDrillTest() {
    std::filesystem::create_directories(folder + "/data/tonelark");
    setup.startedAt = kStartedAt;
    setup.settings = Settings{};
    setup.settings.speedWpm = 20;
  }

  // Keys, setup and sound_problem must be in place before this is called, since the whole drill
  // runs inside it. The summary's screen is copied before the key that leaves it is typed. The Esc
  // 600 seconds on ends a drill whose scripted answers have run out.
  void Run() {
    WhenShown("calls right", [this] {  // the summary
      at_summary = screen;
      keys.Type(" ");
    });
    keys.TypeAt(clock.Now() + 600, key::kEsc);
    // The history is opened before the drill starts, so a test with past scores writes its file
    // before Run, and one that plays another program writes it while a call is on the screen.
    const DrillHistory history = OpenDrillHistory(*disk, {folder + "/data/tonelark", "", ""}, sound_problem);
    setup.warnings = DrillWarnings(history);
    RunCallsDrill(DrillServicesOf(*program), setup, history);
  }

  // The speed of each call as heard: from the dit of its first sign.
  std::vector<int> HeardWpm() const {
    std::vector<int> wpm;
    // Starts a second before time 0, so that even a sign keyed at once counts as the start of a
    // call.
    double last_end = -1;
    for (const HeardSign& sign : HeardSignsSince(speaker.timeline(), 0, program->tables)) {
      if (sign.sign == ' ') {
        continue;
      }
      // Half a second divides calls only while the gaps inside a call are shorter. At 20 wpm a
      // letter gap is about 0.18 seconds; at 5 wpm it would be 0.72, so a test at such speeds
      // needs calls of one character.
      if (sign.start_s - last_end > 0.5) {  // a new call
        // The speed is found by trying each whole wpm until the dit lengths agree; a dit that fits
        // none of them adds no entry, and the list comes out too short.
        for (int w = 5; w <= 99; ++w) {
          if (std::abs(DitTicksForSpeed(static_cast<float>(w)) - sign.dit_ticks) < 0.01) {
            wpm.push_back(w);
          }
        }
      }
      last_end = sign.end_s;
    }
    return wpm;
  }
  std::string Summary() const {
    std::string out;
    // If the summary never appeared the loop does not run and the text is empty, so Shows is false
    // instead of reading an absent screen. Rows count from 1.
    for (int row = 1; at_summary && row <= Screen::kRows; ++row) {
      out += at_summary->RowText(row) + "\n";
    }
    return out;
  }
  bool Shows(const std::string& text) const { return Summary().find(text) != std::string::npos; }
  std::string History() const { return FileBytes("data/tonelark/" + std::string(kHistoryFileName)); }

  CallsSetup setup;
  std::optional<Screen> at_summary;
  std::string sound_problem;  // as the command line finds it
};

TEST_F(CallsDrillTest, RightRaisesWrongLowersAndARepeatHalvesThePoints) {
  setup.fromFile = {"K1ABC"};
  setup.calls = 4;
  // The leading space leaves the intro. Right at 20 raises the speed to 21, the miss brings it
  // back to 20, the answer after F2 raises it to 21 again, and the last one to 22, at which no
  // call is keyed.
  keys.Answer(
      " K1ABC\r"
      "K1ABD\r" +
      kF2 +
      "K1ABC\r"
      "k1abc\r");
  Run();

  // Four entries for four calls: a repeat that begins within half a second of the sound before it
  // is not taken for a new call by HeardWpm.
  EXPECT_EQ(HeardWpm(), (std::vector<int>{20, 21, 20, 21})) << "the repeat is keyed at the same speed";
  // K1ABC is 63 units: 1260 at 20 wpm, nothing for the miss, 630 after F2
  // at 20 wpm, then 1323 at 21 wpm.
  EXPECT_TRUE(Shows("3 of 4 calls right")) << Summary();
  EXPECT_TRUE(Shows("Score: 3213"));
  EXPECT_TRUE(Shows("Top speed: 21 wpm (started at 20 wpm, ended at 22 wpm)"));
  EXPECT_TRUE(Shows("The first score of the history."));
  // The line keeps the starting speed as wpm, and calls is answered out of planned, so the miss
  // shows only in right=3.
  EXPECT_EQ(History(), std::string(kHistoryHeader) + "\n" + kStartedAt +
                           " drill=calls wpm=20 calls=4/4 right=3 score=3213 top=21\n");
}

TEST_F(CallsDrillTest, TheSpeedNeverFallsBelowTheFloor) {
  setup.fromFile = {"E"};
  setup.calls = 3;
  setup.settings.speedWpm = 6;
  setup.stepWpm = 2;
  // Two wrong answers: the first would take 6 down by 2 to 4 but stops at 5, and the second leaves
  // it there.
  keys.Answer(" T\rT\rE\r");
  Run();
  EXPECT_EQ(HeardWpm(), (std::vector<int>{6, 5, 5}));
  EXPECT_TRUE(Shows("Score: 5")) << "E, one unit, at the floor of 5 wpm: " << Summary();
}

TEST_F(CallsDrillTest, EachCallSoundsAtAPitchOfTheRange) {
  setup.fromFile = {"EE"};
  setup.calls = 6;
  setup.lowHz = 600;
  setup.highHz = 620;
  keys.Answer(" EE\rEE\rEE\rEE\rEE\rEE\r");
  Run();
  std::set<int> pitches;
  for (const HeardSign& sign : HeardSignsSince(speaker.timeline(), 0, program->tables)) {
    EXPECT_GE(sign.hz, 600);
    EXPECT_LE(sign.hz, 620);
    pitches.insert(sign.hz);
  }
  // Asks only for more than one pitch among the six calls, so the test does not depend on a
  // particular random sequence.
  EXPECT_GT(pitches.size(), 1u) << "the pitch is drawn for each call";
}

TEST_F(CallsDrillTest, APersonalBestIsReadFromTheHistoryAndBeaten) {
  // The second line is a copy session without a score, which must not disturb the search for the
  // best. 123 beats the 100 of the first.
  WriteFile("data/tonelark/copy-history",
            "# Tonelark copy practice: one session a line\n"
            "2026-12-01T10:00:00Z drill=calls wpm=20 calls=2/2 right=1 score=100 top=20\n"
            "2026-12-02T10:00:00Z wpm=20 groups=1/1 E=5/5\n");
  setup.fromFile = {"T"};
  setup.calls = 2;
  keys.Answer(" T\rT\r");
  Run();
  EXPECT_TRUE(Shows("Score: 123")) << "3 units at 20 then 21 wpm: " << Summary();
  EXPECT_TRUE(Shows("A new personal best (the last was 100)."));
}

TEST_F(CallsDrillTest, EscEndsTheTestAndOnlyAnsweredCallsCount) {
  setup.fromFile = {"EE"};
  setup.calls = 5;
  // EE is 1 + 3 + 1 = 5 units, 100 points at 20 wpm. The second call is left half typed, so it is
  // not marked: the summary says 1 of 1, while the history keeps the 5 planned.
  keys.Answer(" EE\rE" + key::kEsc);
  Run();
  EXPECT_TRUE(Shows("1 of 1 calls right")) << Summary();
  EXPECT_NE(History().find("calls=1/5 right=1 score=100"), std::string::npos) << History();
}

TEST_F(CallsDrillTest, ASessionSavedMeanwhileElsewhereStaysInTheHistory) {
  setup.fromFile = {"E"};
  setup.calls = 1;
  // The file appears after Run has opened the history, so the result can only be right if saving
  // adds to what is on the disk at that time. The other header stays as it was found.
  WhenShown("call 1 of 1", [this] {
    WriteFile("data/tonelark/copy-history", "# header\n2026-12-29T17:59:00Z wpm=20 groups=1/1 E=5/5\n");
  });
  keys.Answer(" E\r");
  Run();
  EXPECT_EQ(History(), std::string("# header\n2026-12-29T17:59:00Z wpm=20 groups=1/1 E=5/5\n") + kStartedAt +
                           " drill=calls wpm=20 calls=1/1 right=1 score=20 top=20\n");
}

TEST_F(CallsDrillTest, WithoutASoundDeviceTheIntroSaysSoAndNothingIsKept) {
  sound_problem = "Sound is off: no sound device was found";
  setup.fromFile = {"E"};
  setup.calls = 1;
  // The keys come at fixed times: the look at 0.5 seconds catches the intro before the space at 1
  // leaves it.
  keys.TypeAt(1, " ");
  keys.TypeAt(3, "E\r");
  LookAt(0.5);
  Run();
  EXPECT_NE(ScreenDump().find("Warning: Sound is off: no sound device was found; this session is not added"),
            std::string::npos)
      << ScreenDump();
  snapshot = at_summary;
  EXPECT_TRUE(Shows("Not saved: nothing sounded, so the answers say nothing of what was heard."))
      << Summary();
  // Not even the header is written when the session is not kept.
  EXPECT_EQ(History(), "");
}

TEST(CallPoints, LengthInUnitsTimesSpeed) {
  const CodeTables tables;
  struct Case {
    const char* call;
    // Elements and the gaps between them, without a gap after the last character: K1ABC is 9 + 17
    // + 5 + 9 + 11 = 51 and four gaps of 3, so 63.
    int units;
    float wpm;
    bool repeated;
    int points;
  };
  // E 1; T 3; K 9; 1 17; A 5; B 9; C 11; W 9; / 13; gaps of 3 between.
  const Case cases[] = {
      {"E", 1, 20, false, 20},
      {"T", 3, 25, false, 75},
      {"EE", 5, 20, false, 100},
      {"K1ABC", 63, 20, false, 1260},
      {"K1ABC", 63, 20, true, 630},
      {"W1AW", 49, 25, false, 1225},
      {"W1AW/P", 49 + 3 + 13 + 3 + 11, 30, false, 2370},
      {"E", 1, 5, true, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MorseUnits(tables, c.call), c.units) << c.call;
    // A repeat halves the points and a half rounds up: E at 5 wpm is 5 points, 2.5 after a repeat,
    // so 3.
    EXPECT_EQ(CallPoints(c.units, c.wpm, c.repeated), c.points) << c.call << " at " << c.wpm;
  }
}

}  // namespace
}  // namespace tonelark

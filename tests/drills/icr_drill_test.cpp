// Instant character recognition on the simulated PC, answered by a scripted
// learner who presses keys at known virtual times after each beep and each
// character's end: the response times, the calibration taken off, a wrong
// key's low tone and repeat, the draw over many characters, and the line the
// history gets.
#include "drills/icr_drill.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/drill_commands.h"
#include "cli/history_place.h"
#include "copy/history.h"
#include "tests/support/listening_learner.h"
#include "tests/support/morse_reader.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

constexpr char kStartedAt[] = "2026-12-29T19:00:00Z";

// What the scripted learner does with a character: the key and how long
// after the character's end it comes.
struct Reply {
  char key;
  double after_s;
};

class IcrDrillTest : public ProgramTest {
 protected:
  IcrDrillTest() {
    std::filesystem::create_directories(folder + "/data/tonelark");
    setup.startedAt = kStartedAt;
    setup.settings = Settings{};
    setup.settings.speedWpm = 20;
  }

  // Runs the drill with the learner answering each beep `reaction_s` after
  // it starts and each character as `reply` says.
  void Run(double reaction_s, const std::function<Reply(char)>& reply) {
    WhenShown(" right at ", [this] {  // the summary
      at_summary = screen;
      keys.Type(" ");
    });
    keys.Answer(" ");  // begins the drill
    // Keeps the keyboard from running dry while the learner waits to hear
    // what comes; ends the drill should the learner fall silent.
    keys.TypeAt(clock.Now() + 3000, key::kEsc);
    bool replay_next = false;
    ListeningLearner learner(
        clock, speaker, program->tables,
        [&](const HeardSign& sign, double end_s) {
          if (replay_next) {
            replay_next = false;  // the character keyed again after a wrong key
            return;
          }
          ++drawn[sign.sign];
          const Reply r = reply(sign.sign);
          replay_next = r.key != sign.sign;
          keys.TypeAt(end_s + r.after_s, std::string(1, r.key));
        },
        kBeepHz, [&](const ToneEvent& beep) { keys.TypeAt(beep.start_s + reaction_s, "b"); });
    const DrillHistory history = OpenDrillHistory(*disk, {folder + "/data/tonelark", "", ""}, sound_problem);
    RunIcrDrill(DrillServicesOf(*program), setup, history);
  }

  std::string Summary() const {
    std::string out;
    for (int row = 1; at_summary && row <= Screen::kRows; ++row) {
      out += at_summary->RowText(row) + "\n";
    }
    return out;
  }
  bool Shows(const std::string& text) const { return Summary().find(text) != std::string::npos; }
  std::string LastLine() const {
    std::string text = FileBytes("data/tonelark/" + std::string(kHistoryFileName));
    if (!text.empty() && text.back() == '\n') {
      text.pop_back();
    }
    return text.substr(text.rfind('\n') + 1);
  }
  // The reaction time the history's last line holds, in ms.
  int Reaction() const {
    const std::optional<DrillLine> line = ParseDrillLine(LastLine());
    return line && line->fields.count("react") ? std::stoi(line->fields.at("react")) : -1;
  }
  // The tries of `sign` the history's last line holds.
  std::vector<IcrTry> Tries(char sign) const {
    const std::optional<DrillLine> line = ParseDrillLine(LastLine());
    if (!line || line->fields.count(std::string(1, sign)) == 0) {
      return {};
    }
    return ParseTries(line->fields.at(std::string(1, sign))).value_or(std::vector<IcrTry>{});
  }

  IcrSetup setup;
  std::optional<Screen> at_summary;
  std::string sound_problem;  // as the command line finds it
  std::map<char, int> drawn;  // the characters keyed, replays left out
};

TEST_F(IcrDrillTest, ResponseTimesRunFromTheKeyedEndWithTheReactionTakenOff) {
  setup.chars = "E";
  setup.count = 3;
  std::vector<double> after = {0.5, 0.7, 0.95};
  std::size_t next = 0;
  Run(0.2, [&](char) { return Reply{'E', after[next++]}; });

  const std::vector<IcrTry> tries = Tries('E');
  ASSERT_EQ(tries.size(), 3u) << LastLine();
  const int expected[] = {300, 500, 750};
  for (std::size_t i = 0; i < tries.size(); ++i) {
    EXPECT_TRUE(tries[i].right);
    EXPECT_NEAR(tries[i].ms, expected[i], 1) << "try " << i;
  }
  EXPECT_NEAR(Reaction(), 200, 1) << LastLine();
  EXPECT_TRUE(Shows("3 of 3 right at 20 wpm")) << Summary();
  EXPECT_TRUE(Shows("Reaction time " + std::to_string(Reaction()) + " ms, taken off."));
  char figures[32];
  std::snprintf(figures, sizeof figures, "E   3/3   %4d %4d", tries[1].ms, tries[2].ms);
  EXPECT_TRUE(Shows(figures)) << "the median and the 90th percentile" << Summary();
  EXPECT_TRUE(Shows("known: none yet"));
}

TEST_F(IcrDrillTest, AKeyBeforeTheBeepIsNoReaction) {
  setup.chars = "E";
  setup.count = 1;
  keys.TypeAt(0.5, "z");  // while the first beep is still awaited
  Run(0.25, [](char) { return Reply{'E', 0.4}; });
  EXPECT_NEAR(Reaction(), 250, 1) << LastLine();
  int beeps = 0;
  for (const ToneEvent& e : speaker.timeline()) {
    beeps += e.hz == kBeepHz && !IsSweepTone(e) ? 1 : 0;
  }
  EXPECT_EQ(beeps, kCalibrationBeeps) << "the early key only puts the first beep off";
}

TEST_F(IcrDrillTest, AWrongKeyGetsALowToneAndTheCharacterAgain) {
  setup.chars = "T";
  setup.count = 2;
  int n = 0;
  Run(0.2, [&](char) { return Reply{n++ == 0 ? 'M' : 'T', 0.6}; });

  std::string heard = TextOf(HeardSignsSince(speaker.timeline(), 0, program->tables));
  std::erase(heard, ' ');
  EXPECT_EQ(heard, "TTT") << "the first T twice";
  bool low_tone = false;
  for (const ToneEvent& e : speaker.timeline()) {
    low_tone = low_tone || e.hz == kLowToneHz;
  }
  EXPECT_TRUE(low_tone);
  const std::vector<IcrTry> tries = Tries('T');
  ASSERT_EQ(tries.size(), 2u) << LastLine();
  EXPECT_FALSE(tries[0].right);
  EXPECT_TRUE(tries[1].right);
  EXPECT_NE(LastLine().find(" T=x,"), std::string::npos);
  EXPECT_TRUE(Shows("1 of 2 right")) << Summary();
}

TEST_F(IcrDrillTest, SlowAndWrongCharactersComeMoreOftenAndNoneIsStarved) {
  setup.chars = "EISH";
  setup.count = 240;
  Run(0.2, [](char sign) {
    switch (sign) {
      case 'E':
        return Reply{'E', 1.4};  // slow
      case 'I':
        return Reply{'T', 0.4};  // always wrong
      default:
        return Reply{sign, 0.35};  // quick and right
    }
  });
  ASSERT_EQ(drawn['E'] + drawn['I'] + drawn['S'] + drawn['H'], 240) << LastLine();
  EXPECT_GT(drawn['E'], 2 * drawn['S']);
  EXPECT_GT(drawn['E'], 2 * drawn['H']);
  EXPECT_GT(drawn['I'], 2 * drawn['S']);
  EXPECT_GT(drawn['I'], 2 * drawn['H']);
  EXPECT_GE(drawn['S'], 10) << "the quick ones still come";
  EXPECT_GE(drawn['H'], 10);
}

TEST_F(IcrDrillTest, KnownCountsTheHistorysTriesAtTheSameSpeed) {
  std::string past = "2026-12-28T10:00:00Z drill=icr wpm=20 chars=19/19 react=200 E=";
  for (int i = 0; i < 19; ++i) {
    past += i == 0 ? "300" : ",300";
  }
  WriteFile("data/tonelark/copy-history",
            "# header\n" + past + "\n2026-12-28T11:00:00Z drill=icr wpm=25 chars=1/1 react=200 T=300\n");
  setup.chars = "ET";
  setup.count = 2;
  Run(0.2, [](char sign) { return Reply{sign, 0.5}; });
  // E has 20 tries at 20 wpm now, T only one.
  ASSERT_TRUE(Shows("known:")) << Summary();
  EXPECT_TRUE(Shows("known: E   ")) << "not T, whose other tries were at 25 wpm: " << Summary();
}

TEST(IcrFigures, MedianPercentileAndTheKnownRule) {
  const auto right = [](std::vector<int> times) {
    std::vector<IcrTry> tries;
    for (int t : times) {
      tries.push_back({true, t});
    }
    return tries;
  };
  EXPECT_EQ(MedianMs(right({300, 100, 200})), 200);
  EXPECT_EQ(MedianMs(right({100, 200, 300, 400})), 250);
  EXPECT_EQ(Percentile90Ms(right({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000})), 900);
  EXPECT_EQ(Percentile90Ms(right({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100})), 1000);
  EXPECT_EQ(MedianMs({{false, 0}}), std::nullopt);

  std::vector<IcrTry> nineteen = right(std::vector<int>(19, 400));
  EXPECT_FALSE(IsKnown(nineteen)) << "fewer than 20 tries";
  std::vector<IcrTry> twenty = nineteen;
  twenty.push_back({false, 0});
  EXPECT_TRUE(IsKnown(twenty)) << "19 of 20 is 95 %";
  twenty.push_back({false, 0});
  EXPECT_FALSE(IsKnown(twenty)) << "18 of the last 20";
  EXPECT_FALSE(IsKnown(right(std::vector<int>(20, 500)))) << "a median of 500 is not under 500";
  std::vector<IcrTry> old_faults = {{false, 0}, {false, 0}};
  const std::vector<IcrTry> recent = right(std::vector<int>(20, 300));
  old_faults.insert(old_faults.end(), recent.begin(), recent.end());
  EXPECT_TRUE(IsKnown(old_faults)) << "only the last 20 count";

  EXPECT_EQ(FormatTries({{true, 412}, {false, 0}, {true, 5}}), "412,x,5");
  EXPECT_EQ(ParseTries("412,x,5")->size(), 3u);
  for (const char* bad : {"", "412,", "x,-1", "4a"}) {
    EXPECT_EQ(ParseTries(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace tonelark

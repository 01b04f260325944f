// The main menu and the exit, driven as a learner drives them.
#include <gtest/gtest.h>

#include "tests/support/program_test.h"

namespace tonelark {
namespace {

using key::kDown;
using key::kEnd;
using key::kEnter;
using key::kEsc;

class MainMenuTest : public ProgramTest {
 protected:
  MainMenuTest() { RunStartUp(); }

  // The hz of the timeline from `first` on.
  std::vector<int> HzFrom(std::size_t first) const {
    std::vector<int> hz;
    for (std::size_t i = first; i < speaker.timeline().size(); ++i) {
      hz.push_back(speaker.timeline()[i].hz);
    }
    return hz;
  }
};

TEST_F(MainMenuTest, ShowsTheNineItemsOnBlue) {
  EXPECT_FALSE(RunMenu());
  const std::string expected[] = {"Keyboard Mode",    "Default Parameters", "Tutor Mode",
                                  "Create text file", "Send text file",     "Random Callsigns",
                                  "Random Words",     "Random Characters",  "EXIT"};
  std::string all;
  for (int row = 1; row <= 25; ++row) {
    all += Row(row) + "\n";
  }
  EXPECT_NE(all.find("Tonelark 3.01 - MAIN MENU"), std::string::npos) << all;
  int last_row = 0;
  for (const std::string& item : expected) {
    int found = 0;
    for (int row = 1; row <= 25 && found == 0; ++row) {
      if (Row(row).find(item) != std::string::npos) {
        found = row;
      }
    }
    EXPECT_GT(found, last_row) << item << "\n" << all;
    last_row = found;
  }
  EXPECT_EQ(AttrAt(1, 1), 0x1E);  // yellow on blue around the list
  // The menu opened with the sweep up.
  std::vector<int> hz = HzFrom(0);
  hz.resize(18);
  EXPECT_EQ(hz, SweepUpHz());
}

TEST_F(MainMenuTest, EscGivesTheTickAndTheSameListWithoutSweepingUp) {
  keys.Answer(kEsc);
  EXPECT_FALSE(RunMenu());
  const std::vector<int> hz = HzFrom(0);
  std::vector<int> expected = SweepUpHz();
  for (int h : SweepDownHz()) {
    expected.push_back(h);
  }
  expected.push_back(1300);
  EXPECT_EQ(hz, expected);
  EXPECT_FLOAT_EQ(speaker.timeline().back().ticks, 0.6f);
}

TEST_F(MainMenuTest, ReturningFromAModeSweepsUpClearsAndClosesFiles) {
  program->modes[1] = [](Program& p) {
    p.files.OpenOutput(3, "left.txt");
    p.console.Color(Colours{Colour::kWhite, Colour::kRed});
    p.console.Cls();
  };
  keys.Answer(kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(program->files.open_count(), 0);
  EXPECT_EQ(disk->open_files(), 0);
  EXPECT_EQ(AttrAt(25, 80), 0x1E);
}

TEST_F(MainMenuTest, ExitKeysSevenAndThreeAndEnds) {
  keys.Answer(kEnd + kEnter);
  EXPECT_TRUE(RunMenu());
  EXPECT_EQ(Row(12), std::string(38, ' ') + "73");
  EXPECT_EQ(AttrAt(12, 39), 0x0E);
  EXPECT_EQ(AttrAt(12, 40), 0x0E);
  EXPECT_EQ(AttrAt(1, 1), 0x0E);

  // The last tones: 7 (--...) and 3 (...--) at 20 wpm, back to back, each
  // element followed by a dit of silence and each character by its gap.
  const auto& t = speaker.timeline();
  ASSERT_GE(t.size(), 22u + 54u);
  const float dit = 20.55f / 20 * 0.91f;
  const float gap = dit * 1.0f * 3.0f * 1.0f;
  const std::vector<std::pair<int, float>> expected = {
      {800, dit * 3}, {0, dit}, {800, dit * 3}, {0, dit}, {800, dit}, {0, dit},
      {800, dit},     {0, dit}, {800, dit},     {0, dit}, {0, gap},  //
      {800, dit},     {0, dit}, {800, dit},     {0, dit}, {800, dit}, {0, dit},
      {800, dit * 3}, {0, dit}, {800, dit * 3}, {0, dit}, {0, gap}};
  const std::size_t first = t.size() - expected.size();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(t[first + i].hz, expected[i].first) << i;
    EXPECT_FLOAT_EQ(t[first + i].ticks, expected[i].second) << i;
    EXPECT_NEAR(t[first + i].start_s, t[first + i - 1].end_s(), 1e-9) << "gapless at " << i;
  }
  // Before them: the list's sweep down, then the exit's sweep up and down.
  std::vector<int> sweeps;
  for (std::size_t i = first - 54; i < first; ++i) {
    sweeps.push_back(t[i].hz);
  }
  std::vector<int> expected_sweeps = SweepDownHz();
  for (const std::vector<int>& more : {SweepUpHz(), SweepDownHz()}) {
    expected_sweeps.insert(expected_sweeps.end(), more.begin(), more.end());
  }
  EXPECT_EQ(sweeps, expected_sweeps);
  // Four dits between the two characters: the end of 7's last element to
  // the start of 3's first.
  EXPECT_NEAR(t[first + 11].start_s - t[first + 8].end_s(), 4 * dit / 18.2, 1e-9);
}

TEST_F(MainMenuTest, ExitEndsEvenWhenTheFarewellCannotSound) {
  program->settings.toneHz = 20;  // a pitch the tone service refuses
  keys.Answer(kEnd + kEnter);
  EXPECT_TRUE(RunMenu());
}

TEST_F(MainMenuTest, TheBarStartsOnItemOneAtEveryVisit) {
  int chosen = 0;
  program->modes[2] = [&](Program&) { ++chosen; };
  program->modes[1] = [&](Program&) { chosen += 100; };
  keys.Answer(kDown + kEnter + kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(chosen, 101);
}

}  // namespace
}  // namespace tonelark

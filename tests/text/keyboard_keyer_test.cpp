// The keyboard keyer driven through the main menu: echoes, tones, the end key.
#include "text/keyboard_keyer.h"

#include <gtest/gtest.h>

#include <utility>

#include "app/modes.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

using key::kEnter;
using key::kF1;

struct Tone {
  int hz;
  float ticks;
};

class KeyboardKeyerTest : public ProgramTest {
 protected:
  KeyboardKeyerTest() {
    RunStartUp();
    program->modes[1] = MenuMode(1);
    speaker.ClearTimeline();
  }

  // The tones of characters with these patterns ("" for a key keyed as a
  // gap alone), each element followed by a dit of silence and each
  // character by its gap, at DEFAULT.VAL's 800 Hz, 20 wpm and spacing 10:
  // a dit of 20.55 / 20 x 0.91 = 0.935025 ticks (51.4 ms), a gap of three.
  static std::vector<Tone> Keyed(const std::vector<std::string>& patterns) {
    constexpr float dit = 0.935025f;
    constexpr float gap = 2.805075f;
    std::vector<Tone> tones;
    for (const std::string& pattern : patterns) {
      for (char digit : pattern) {
        tones.push_back({800, dit * static_cast<float>(digit - '0')});
        tones.push_back({0, dit});
      }
      tones.push_back({0, gap});
    }
    return tones;
  }

  // The timeline from the mode's start: after the menu's sweep up and the
  // sweep down that follows the choice.
  void ExpectModeTones(const std::vector<Tone>& keyed) const {
    std::vector<std::pair<int, float>> want;
    for (const Tone& t : keyed) {
      want.emplace_back(t.hz, t.ticks);
    }
    for (int hz : SweepDownHz()) {
      want.emplace_back(hz, 0.12f);
    }
    for (int hz : SweepUpHz()) {
      want.emplace_back(hz, 0.12f);  // the menu again
    }
    std::vector<std::pair<int, float>> got;
    const auto& t = speaker.timeline();
    for (std::size_t i = 36; i < t.size(); ++i) {
      got.emplace_back(t[i].hz, static_cast<float>(t[i].ticks));
    }
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].first, want[i].first) << i;
      EXPECT_FLOAT_EQ(got[i].second, want[i].second) << i;
    }
  }
};

TEST_F(KeyboardKeyerTest, EachKindOfKeyEchoesAndKeysAsItShould) {
  keys.Answer(kEnter + "aA[;" + " " + kF1 + "\r" + "e=");
  program->modes[1] = [this](Program& p) {
    RunKeyboardKeyer(p.desk);
    snapshot = screen;  // the screen as the mode left it, before the menu
  };
  EXPECT_FALSE(RunMenu());
  // Letters as typed, prosign labels, one blank for each other key.
  EXPECT_EQ(Row(4), "aA BT  AR    e");
  EXPECT_EQ(Row(5), "") << "Enter starts no new line";
  EXPECT_EQ(AttrAt(4, 1), 0x1E);
  // A and a key the same; the space bar, F1 and Enter key a gap alone.
  ExpectModeTones(Keyed({"13", "13", "31113", "13131", "", "", "", "1"}));
}

TEST_F(KeyboardKeyerTest, TitleBarShowsTheSettingsInForce) {
  program->settings.speedWpm = 15;
  program->settings.toneHz = 650.5f;
  keys.Answer(kEnter);
  keys.TypeAt(clock.Now() + 10, "=");
  LookAt(clock.Now() + 9);  // while the keyer waits for its first key
  EXPECT_FALSE(RunMenu());
  EXPECT_NE(Row(2).find("speed: 15 freq: 650.5   Tonelark Plus keyboard keyer    press <=> to exit"),
            std::string::npos)
      << ScreenDump();
  EXPECT_EQ(AttrAt(2, 40), 0x4E);
  EXPECT_EQ(CellAt(1, 1).glyph, 0xD5);  // single sides, double top
  EXPECT_EQ(CellAt(2, 1).glyph, 0xB3);
  EXPECT_EQ(view().cursor_row(), 4);
  EXPECT_EQ(view().cursor_col(), 1);
}

TEST_F(KeyboardKeyerTest, EqualsFirstEndsAtOnceWithOnlyTheSweepDown) {
  keys.Answer(kEnter + "=");
  EXPECT_FALSE(RunMenu());
  ExpectModeTones({});
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_NE(ScreenDump().find("MAIN MENU"), std::string::npos);
}

TEST_F(KeyboardKeyerTest, KeysTypedAheadAreKeyedInOrderAndEqualsWaitsItsTurn) {
  std::string after_end;
  program->modes[1] = [&](Program& p) {
    keys.Type("et=i");  // all at once, before the first is keyed
    RunKeyboardKeyer(p.desk);
    after_end = keys.Poll();
  };
  keys.Answer(kEnter);
  EXPECT_FALSE(RunMenu());
  ExpectModeTones(Keyed({"1", "3"}));
  EXPECT_EQ(after_end, "i") << "the key behind = is left for the menu";
}

TEST_F(KeyboardKeyerTest, EchoWrapsAndScrollsUnderTheTitleBar) {
  // 23 rows of 80 echoes: the first row has scrolled out of rows 4 to 25.
  program->settings.speedWpm = 411;  // a dit of 0.05 ticks: quick, so the script stays short in virtual time
  std::string script = kEnter;
  for (int row = 0; row < 23; ++row) {
    script += std::string(80, static_cast<char>('a' + row % 26));
  }
  keys.Answer(script);
  keys.TypeAt(clock.Now() + 120, "=");
  LookAt(clock.Now() + 119);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(Row(4), std::string(80, 'b')) << ScreenDump();
  EXPECT_EQ(Row(25), std::string(80, 'w'));
  EXPECT_NE(Row(2).find("keyboard keyer"), std::string::npos) << "the title bar stays";
}

}  // namespace
}  // namespace tonelark

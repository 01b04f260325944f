// Sending practice on the simulated PC: held keys in, the sidetone and the
// screen out, as a learner at a key meets them.
#include "sending/key_session.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/keying_streams.h"
#include "shell/window_kit.h"
#include "tests/support/sim_pc_test.h"

namespace tonelark {
namespace {

// Plays a whole sending session on simulated time and checks what the learner would hear and see.
// Key presses, typed keys and screen captures are queued on the clock first, because the session
// call returns only when the session is over. KeyText fills presses_, whose times the tests use to
// place their captures, so it comes before them and before Run. Afterwards the returned result,
// the speaker's timeline and the captured summary are compared with what was keyed.
class KeySessionTest : public SimPcTest {
 protected:
  // Holds `key` in the pattern of `text` at `wpm` from the start; Esc
  // follows a second after, and Enter closes the summary.
  double KeyText(std::string_view text, const FistStyle& style, const std::string& key = "space") {
    // The text must give at least one press, since the end time is taken from the last one.
    presses_ = KeyedStream(text, style);
    for (const KeyPress& p : presses_) {
      keys.HoldAt(p.down_s, p.up_s, key);
    }
    const double end = presses_.back().up_s + 1;
    keys.TypeAt(end, key::kEsc);
    keys.TypeAt(end + 1, key::kEnter);
    return end;
  }

  // Runs the session with a save callback that also photographs the summary. The callback's own
  // text can reach the screen only after it returns, so the rows are read half a second later,
  // before the Enter that KeyText types a second after Esc.
  SendingResult Run(const SendingSetup& setup) {
    clock.set_limit(600);
    return RunSendingSession({console, windows, keys, clock, speaker}, setup, [this](const SendingResult&) {
      summary_.clear();
      clock.At(clock.Now() + 0.5, [this] {
        for (int row = 1; row <= Screen::kRows; ++row) {
          summary_ += Row(row) + "\n";
        }
      });
      return std::string("Saved here");
    });
  }

  WindowKit windows{pc};
  std::vector<KeyPress> presses_;
  // Stays empty when the save callback never runs, which the unplugged-key test uses as its sign
  // that the session was saved.
  std::string summary_;
};

TEST_F(KeySessionTest, FreeSendingShowsTheTextAndSoundsTheKeyAsHeld) {
  KeyText("PARIS PARIS", {.wpm = 12});
  std::string sheet;
  // 0.9 s after the last key-up is still 0.1 s before Esc, so this reads the sheet while the
  // session runs.
  clock.At(presses_.back().up_s + 0.9, [&] { sheet = Row(10); });
  const SendingSetup setup{.wpm = 12, .hz = 650};
  const SendingResult result = Run(setup);
  EXPECT_EQ(sheet, " PARIS PARIS");
  ASSERT_EQ(speaker.timeline().size(), presses_.size());
  for (std::size_t i = 0; i < presses_.size(); ++i) {
    const ToneEvent& tone = speaker.timeline()[i];
    EXPECT_EQ(tone.hz, 650);
    EXPECT_DOUBLE_EQ(tone.start_s, presses_[i].down_s) << i;
    EXPECT_NEAR(tone.length_s, presses_[i].up_s - presses_[i].down_s, 1e-9) << i;
  }
  EXPECT_NEAR(result.fist.wpm, 12, 0.01);
  EXPECT_NE(summary_.find("Your speed 12.0 wpm"), std::string::npos) << summary_;
  EXPECT_NE(summary_.find("Evenness: 100 of 100"), std::string::npos) << summary_;
  EXPECT_NE(summary_.find("Saved here"), std::string::npos) << summary_;
}

TEST_F(KeySessionTest, ADrillMarksWhatWasKeyedUnderEachTarget) {
  // X is keyed where the target has R, the one mistake among the nine target characters; hence 8
  // of 9 below.
  KeyText("PAXIS TEST", {.wpm = 15});
  SendingSetup setup{.wpm = 15};
  setup.targets = {"PARIS", "TEST"};
  std::string targets;
  std::string keyed;
  std::uint8_t attr_right = 0;
  std::uint8_t attr_wrong = 0;
  // Just before the last character ends the drill.
  clock.At(presses_.back().down_s, [&] {
    targets = Row(10);
    keyed = Row(11);
    // Column 1 is blank, so column 2 holds the P that was right and column 4 the X keyed for R.
    attr_right = screen.At(11, 2).attr;
    attr_wrong = screen.At(11, 4).attr;
  });
  const SendingResult result = Run(setup);
  EXPECT_EQ(targets, " PARIS  TEST");
  // The last T is a single dah that has only begun at this moment, so the row stops at TES.
  EXPECT_EQ(keyed, " PAXIS  TES");
  EXPECT_EQ(attr_right, 0x1A) << "light green on blue";
  EXPECT_EQ(attr_wrong, 0x1C) << "light red on blue";
  EXPECT_EQ(result.targets_done, 2);
  EXPECT_EQ(result.per_char.at('R').right, 0);
  // One S in each target, PARIS and TEST, both keyed right.
  EXPECT_EQ(result.per_char.at('S').right, 2);
  EXPECT_EQ(result.per_char.at('T').sent, 2);
  EXPECT_NE(summary_.find("2 of 2 targets, 8 of 9 characters right"), std::string::npos) << summary_;
}

TEST_F(KeySessionTest, PaddlesKeyAtTheKeyersSpeed) {
  // Dah paddle held for two dahs, then a dit tapped: "M" then "E" ... as one
  // character, "G".
  const double dit = 1.2 / 20;
  // Counted in dits from 1.0 s, the dahs sound at 0-3 and 4-7. Letting go at 5 falls inside the
  // second dah, which still sounds whole.
  keys.HoldAt(1.0, 1.0 + 5 * dit, "right-ctrl");
  // The tap from 7.2 to 7.5 lies in the space after the second dah, so the dit waits for that
  // space to end and sounds from 8 to 9.
  keys.HoldAt(1.0 + 7.2 * dit, 1.0 + 7.5 * dit, "left-ctrl");
  keys.TypeAt(3, key::kEsc);
  keys.TypeAt(4, key::kEnter);
  const SendingResult result = Run({.keyer = KeyerMode::kIambicB, .wpm = 20});
  ASSERT_EQ(result.chars.size(), 1u);
  EXPECT_EQ(result.chars[0].sign, 'G');
  ASSERT_EQ(speaker.timeline().size(), 3u);
  EXPECT_NEAR(speaker.timeline()[0].length_s, 3 * dit, 1e-9);
  EXPECT_NEAR(speaker.timeline()[2].start_s, 1.0 + 8 * dit, 1e-9);
  EXPECT_NEAR(speaker.timeline()[2].length_s, dit, 1e-9);
}

TEST_F(KeySessionTest, ATerminalWithoutReleasesIsToldPlainlyAndNothingIsKept) {
  keys.set_reports_releases(false);
  std::string screen_text;
  clock.At(0.5, [&] {
    for (int row = 4; row <= 20; ++row) {
      screen_text += Row(row) + "\n";
    }
  });
  // Enter alone closes the notice; no Esc is queued, because no session should start.
  keys.TypeAt(1, key::kEnter);
  bool saved = false;
  const SendingResult result =
      RunSendingSession({console, windows, keys, clock, speaker}, SendingSetup{}, [&](const SendingResult&) {
        saved = true;
        return std::string();
      });
  EXPECT_NE(screen_text.find(kNoReleasesText), std::string::npos) << screen_text;
  EXPECT_NE(screen_text.find("not inside tmux or screen"), std::string::npos) << screen_text;
  EXPECT_NE(screen_text.find("--input serial:"), std::string::npos) << screen_text;
  EXPECT_FALSE(result.keyed);
  EXPECT_FALSE(saved);
}

// A serial key unplugged mid-session: the session ends as by Esc, the
// summary says why, and what was keyed is kept.
TEST_F(KeySessionTest, AKeyThatGoesEndsTheSessionAndKeepsIt) {
  presses_ = KeyedStream("TEST", {.wpm = 15});
  for (const KeyPress& p : presses_) {
    keys.HoldAt(p.down_s, p.up_s, "cts", /*outside=*/true);
  }
  // The loss has to end the session by itself, as no Esc is typed here. The summary is captured
  // about a second after the last key-up, and Enter closes it at two.
  keys.LoseEdgesAt(presses_.back().up_s + 0.5, "/dev/ttyUSB0: unplugged");
  keys.TypeAt(presses_.back().up_s + 2, key::kEnter);
  // The edges come from outside the terminal, so the session is told not to ask the terminal for
  // them, and the straight key is bound to the name the presses carry.
  SendingSetup setup{.wpm = 15, .terminal_edges = false};
  setup.keys.straight = {"cts"};
  const SendingResult result = Run(setup);
  const bool saved = !summary_.empty();
  EXPECT_EQ(result.lost, "/dev/ttyUSB0: unplugged");
  ASSERT_EQ(result.chars.size(), 4u);
  EXPECT_TRUE(saved);
  EXPECT_NE(summary_.find("The key went: /dev/ttyUSB0: unplugged"), std::string::npos) << summary_;
  EXPECT_FALSE(keys.reporting_edges()) << "the terminal was never asked for edges";
}

TEST_F(KeySessionTest, EdgesAreAskedForOnlyWhileTheSessionRuns) {
  bool during = false;
  // Sampled half a second before Esc; after the run the same question must give the opposite
  // answer.
  clock.At(0.5, [&] { during = keys.reporting_edges(); });
  keys.TypeAt(1, key::kEsc);
  keys.TypeAt(2, key::kEnter);
  Run({});
  EXPECT_TRUE(during);
  EXPECT_FALSE(keys.reporting_edges());
}

}  // namespace
}  // namespace tonelark

// Copy practice on the simulated PC as a learner meets it: groups keyed,
// answers typed (ahead, late, with F2 and Esc), the marks on the sheet, the
// summary window and the history it leaves.
#include "copy/copy_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "cli/copy_command.h"
#include "common/word_list.h"
#include "copy/history.h"
#include "engine/upper_case.h"
#include "tests/support/listening_learner.h"
#include "tests/support/morse_reader.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

// Runs whole copy practice sessions on a simulated clock, keyboard and speaker, then checks the
// tones, the sheet, the summary window and the history. A test fills setup and scripts its keys
// first, because RunSession returns only when the session is over. Two pictures of the screen
// matter: Shows searches at_summary, while Row and Cells read snapshot, which holds that same
// picture unless another moment was asked for. The clock and the history carry over between runs
// within one test, so key times for a later run count from clock.Now().
constexpr int kSentRow = 5;
constexpr int kAnswerRow = 6;
constexpr int kFirstCol = 2;
constexpr int kGroupStep = 7;  // five characters and two blanks
// Attribute bytes: yellow, light green and light red on blue.
constexpr int kSentAttr = 0x1E;
constexpr int kRightAttr = 0x1A;
constexpr int kFaultAttr = 0x1C;
constexpr char kStartedAt[] = "2026-12-23T18:00:00Z";
// Seconds of the simulated clock, counted from the start of a run.
constexpr double kGiveUpSeconds = 600;

class CopySessionTest : public ProgramTest {
 protected:
  CopySessionTest() {
    // No test sets a speed, yet the expected lines say 20 wpm, so these tests lean on the default
    // settings.
    program->settings = Settings{};
    std::filesystem::create_directories(history_folder);
    setup.historyFolder = history_folder;
    // A fixed start time lets the tests compare whole history lines, byte for byte.
    setup.startedAt = kStartedAt;
  }

  // Runs a session to its end. The screen is caught as the summary window
  // shows (at_summary), which closes with a key then; should the scripted
  // keys leave the session waiting elsewhere, Esc comes after
  // kGiveUpSeconds. Afterwards Row(), Cells() and the like read the screen
  // at the summary, unless LookAtWhileRunning asked for another moment.
  void RunSession() {
    // Without this, a second run whose summary never appeared would be judged by the summary of
    // the run before.
    at_summary.reset();
    // The speed line belongs to the summary, so its appearance marks that window. The screen is
    // copied before the key is typed, since the key closes the window.
    WhenShown("Copy speed:", [this] {
      at_summary = screen;
      keys.Type(" ");
    });
    // Counted from now, because the clock does not start again at zero when a test runs several
    // sessions.
    keys.TypeAt(clock.Now() + kGiveUpSeconds, key::kEsc);
    RunCopySession(CopyKitOf(*program), setup);
    // With no other moment asked for, Row and Cells read the summary. If the summary never showed,
    // at_summary is empty and so is snapshot.
    if (!keep_look_) {
      snapshot = at_summary;
    }
    // A request to look at another moment holds for one run; the next run must ask again.
    keep_look_ = false;
  }
  // Takes a time on the clock, not a length of time, and must be called before RunSession. A test
  // that also wants the sheet at the end sets snapshot to at_summary itself afterwards.
  void LookAtWhileRunning(double seconds) {
    LookAt(seconds);
    keep_look_ = true;
  }

  // Reads by the path relative to the test's folder; history_folder names the same place in full
  // for the session.
  std::string History() const { return FileBytes("data/tonelark/" + std::string(kHistoryFileName)); }
  // The history's last line.
  std::string LastSession() const {
    // The final line end is dropped first, or the search for the last one would find it and return
    // nothing. In a text of one line rfind gives npos, and npos + 1 wraps to 0, so the whole text
    // is returned.
    std::string text = History();
    if (!text.empty() && text.back() == '\n') {
      text.pop_back();
    }
    return text.substr(text.rfind('\n') + 1);
  }
  // The summary window shows `text`.
  bool Shows(const std::string& text) const { return SummaryDump().find(text) != std::string::npos; }
  // Gives an empty string when no summary was caught, so Shows is then false for any text sought.
  // Each row ends in a line feed, so a text is found only if it stands within a single row.
  std::string SummaryDump() const {
    std::string out;
    for (int row = 1; at_summary && row <= Screen::kRows; ++row) {
      out += at_summary->RowText(row) + "\n";
    }
    return out;
  }
  // The signs keyed at 800 Hz, the sweeps left out.
  int DitsKeyed() const {
    // Counts tones, not dits as such: a dash would add one too. The figure equals the dits because
    // the tests that use it send nothing but E.
    int n = 0;
    for (const ToneEvent& e : speaker.timeline()) {
      n += (e.hz == 800 && !IsSweepTone(e)) ? 1 : 0;
    }
    return n;
  }
  // The cells of group `n` (from 1) on the first line of the sheet.
  int GroupCol(int n) const { return kFirstCol + (n - 1) * kGroupStep; }
  // Screen columns count from 1 and substr from 0. The row must reach at least to col - 1, else
  // substr throws.
  std::string Cells(int row, int col, int count) const { return Row(row).substr(col - 1, count); }

  // Set here rather than in the constructor's body, which already needs it to make the folder.
  std::string history_folder = folder + "/data/tonelark";
  CopySetup setup;
  std::optional<Screen> at_summary;

 private:
  bool keep_look_ = false;
};

// The leading blank leaves the opening page, and the ten Es then fill two groups of five without
// Enter. The twelve cells compared are 5 + 2 blanks + 5. All being right, the copy speed equals
// the keyed 20 wpm, and a new history gets its header above the session's line.
TEST_F(CopySessionTest, AllRightIsMarkedGreenAndSummedUpAndRecorded) {
  setup.chars = "E";
  setup.groups = 2;
  keys.Answer(" EEEEEEEEEE");
  RunSession();

  EXPECT_EQ(Cells(kSentRow, GroupCol(1), 12), "EEEEE  EEEEE") << ScreenDump();
  EXPECT_EQ(Cells(kAnswerRow, GroupCol(1), 12), "EEEEE  EEEEE");
  EXPECT_EQ(AttrAt(kSentRow, GroupCol(2)), kSentAttr);
  EXPECT_EQ(AttrAt(kAnswerRow, GroupCol(2) + 4), kRightAttr);
  EXPECT_EQ(DitsKeyed(), 10) << "two groups of five Es, nothing else";
  EXPECT_TRUE(Shows("Copy practice: 2 of 2 groups, 10 of 10 characters right (100 %)")) << SummaryDump();
  EXPECT_TRUE(Shows("E   10/10   100 %"));
  EXPECT_TRUE(Shows("No character was taken for another."));
  EXPECT_TRUE(Shows("Copy speed: 20 wpm (keyed at 20 wpm)"));
  EXPECT_TRUE(Shows("Saved in"));
  EXPECT_EQ(History(), std::string(kHistoryHeader) + "\n" + kStartedAt + " wpm=20 groups=2/2 E=10/10\n");
}

// Asked for PARIS words a minute, the groups key that scale's dit and its
// 2-dit character gap after each element's 1-dit silence.
TEST_F(CopySessionTest, OnThePARISScaleTheGroupsKeyItsDitAndLetterGap) {
  program->sender.SetSpeedScale(SpeedScale::kParis);
  setup.chars = "E";
  setup.groups = 1;
  keys.Answer(" EEEEE");
  RunSession();
  const std::vector<ToneEvent>& timeline = speaker.timeline();
  // The constant is the dit at 1 wpm, and a dit shortens in proportion to the speed, hence the
  // division by 20.
  const double dit_ticks = kParisDitTicksAtOneWpm / 20;
  int dits = 0;
  // Each tone is checked with the two events after it. Writing the bound as i + 2 keeps an empty
  // timeline from wrapping size() - 2 round to a huge number.
  for (std::size_t i = 0; i + 2 < timeline.size(); ++i) {
    if (timeline[i].hz != 800 || IsSweepTone(timeline[i])) {
      continue;
    }
    ++dits;
    EXPECT_FLOAT_EQ(timeline[i].ticks, dit_ticks);
    EXPECT_EQ(timeline[i + 1].hz, 0);
    EXPECT_FLOAT_EQ(timeline[i + 1].ticks, dit_ticks) << "the silence after the element";
    EXPECT_EQ(timeline[i + 2].hz, 0);
    // The two silences are separate events: 1 dit after the element and 2 more for the gap make
    // the 3 dits between characters.
    EXPECT_FLOAT_EQ(timeline[i + 2].ticks, 2 * dit_ticks) << "the character gap";
  }
  // Guards the loop itself: with no tones found, or the last one lacking its two silences, the
  // checks above would be skipped unnoticed.
  EXPECT_EQ(dits, 5);
}

TEST_F(CopySessionTest, WrongAndMissingCharactersAreMarkedRed) {
  setup.chars = "E";
  setup.groups = 2;
  keys.Answer(
      " EEIEE"
      "EEE\r");
  RunSession();

  EXPECT_EQ(Cells(kAnswerRow, GroupCol(1), 12), "EEIEE  EEE__") << ScreenDump();
  EXPECT_EQ(AttrAt(kAnswerRow, GroupCol(1) + 1), kRightAttr);
  EXPECT_EQ(AttrAt(kAnswerRow, GroupCol(1) + 2), kFaultAttr) << "I for E";
  EXPECT_EQ(AttrAt(kAnswerRow, GroupCol(2) + 3), kFaultAttr) << "missing";
  EXPECT_EQ(AttrAt(kAnswerRow, GroupCol(2) + 4), kFaultAttr);
  // 4 right in the first group and 3 in the second make 7 of 10.
  EXPECT_TRUE(Shows("7 of 10 characters right (70 %)")) << SummaryDump();
  EXPECT_TRUE(Shows("E    7/10    70 %"));
  EXPECT_TRUE(Shows("Most confused (sent as typed):"));
  EXPECT_TRUE(Shows("  E as I 1x  "));
  // The copy speed is the keyed speed times the share copied right: 20 x 0.7 = 14.
  EXPECT_TRUE(Shows("Copy speed: 14 wpm (keyed at 20 wpm)"));
  EXPECT_EQ(LastSession(), std::string(kStartedAt) + " wpm=20 groups=2/2 E=7/10");
}

// --echo-delay: the group is shown no sooner than the delay after its sound.
TEST_F(CopySessionTest, TheMarksWaitTheEchoDelayAfterTheSound) {
  setup.chars = "E";
  setup.groups = 1;
  setup.echoDelaySeconds = 0.75;
  double shown_at = -1;
  // The learner types Ts, so five Es in a row on the screen can only be the group as sent. Had it
  // never been shown, shown_at would stay at -1 and the lower bound below would fail.
  WhenShown("EEEEE", [this, &shown_at] { shown_at = clock.Now(); });
  keys.Answer(" TTTTT");
  RunSession();
  double sound_end = 0;
  for (const ToneEvent& e : speaker.timeline()) {
    // Silences and sweeps leave the value as it was, so after the loop it holds the end of the
    // last keyed tone.
    sound_end = e.hz == 800 && !IsSweepTone(e) ? e.end_s() : sound_end;
  }
  EXPECT_GE(shown_at - sound_end, 0.75 - 0.01) << "shown at " << shown_at << ", sound ended at " << sound_end;
  // The upper bound matters as well: marks that came much too late would satisfy the lower one.
  EXPECT_LT(shown_at - sound_end, 0.75 + 0.2);
}

TEST_F(CopySessionTest, TheMostConfusedPairsFitTheSummary) {
  setup.chars = "E";
  setup.groups = 1;
  setup.groupSize = 10;
  // The fifth letter typed is E and therefore right, which leaves nine different faults of one
  // each. Five of them fit on the row, in alphabetical order, so the list passes from D to F.
  keys.Answer(" ABCDEFGHIJ");
  RunSession();
  EXPECT_TRUE(Shows("║   E as A 1x  E as B 1x  E as C 1x  E as D 1x  E as F 1x   ")) << SummaryDump();
}

TEST_F(CopySessionTest, ManyCharactersAndALongPathFitTheSummary) {
  // The sixty letters make the path longer than a row of the window: with "/data/tonelark/" and
  // "/copy-history" it has 88 characters before the test folder's own path is added.
  setup.historyFolder = history_folder + "/" + std::string(60, 'f');
  std::filesystem::create_directories(setup.historyFolder);
  setup.chars = "ETIMNASO";
  setup.groups = 1;
  setup.groupSize = 10;
  keys.Answer(" ABCDEFGHIJ");
  RunSession();
  // The counts follow from the draw: 1 + 2 + 4 + 2 + 1 are the ten characters sent, and characters
  // that were not drawn get no entry. Four entries fill a row, so O begins the next. A change to
  // the way characters are drawn changes these figures.
  EXPECT_TRUE(Shows("║ T    0/1      0 %  I    0/2      0 %  M    0/4      0 %  S    0/2      0 % ║"))
      << SummaryDump();
  EXPECT_TRUE(Shows("║ O    0/1      0 %    "));
  EXPECT_TRUE(Shows("║ Saved in   "));
  EXPECT_TRUE(Shows("║ " + (setup.historyFolder + "/copy-history").substr(0, 74) + " ║"));
}

TEST_F(CopySessionTest, TypingWhileTheGroupSoundsShowsAtOnce) {
  setup.chars = "E";
  setup.groups = 1;
  setup.groupSize = 10;
  keys.Answer(" ");
  // Three keys during the sound and seven afterwards make up the group of ten.
  keys.TypeAt(0.6, "EEE");
  LookAtWhileRunning(0.7);
  keys.Answer("EEEEEEE");
  RunSession();

  double last_dit_s = 0;
  for (const ToneEvent& e : speaker.timeline()) {
    if (e.hz == 800 && !IsSweepTone(e)) {
      last_dit_s = e.start_s;
    }
  }
  // Makes sure that the look at 0.7 s really fell within the group's sound; otherwise the next two
  // checks would prove nothing.
  ASSERT_GT(last_dit_s, 1.0) << "the group still sounds when the typing is looked at";
  EXPECT_EQ(Row(kAnswerRow), " EEE") << ScreenDump();
  EXPECT_EQ(CellAt(kSentRow, kFirstCol).glyph, 0xFA) << "the group is not shown before it is answered";
  snapshot = at_summary;
  EXPECT_EQ(Cells(kAnswerRow, kFirstCol, 10), "EEEEEEEEEE");
  EXPECT_EQ(LastSession(), std::string(kStartedAt) + " wpm=20 groups=1/1 E=10/10");
}

TEST_F(CopySessionTest, KeysTypedPastAGroupBeginTheNextAnswer) {
  setup.chars = "E";
  setup.groups = 2;
  keys.Answer(" ");
  // Nine keys: five complete the first group and the remaining EEIE open the second, which the E
  // below completes as EEIEE. That gives 9 of 10.
  keys.TypeAt(0.5, "EEEEEEEIE");  // all at once, while the first group sounds
  keys.Answer("E");
  RunSession();
  EXPECT_EQ(Cells(kAnswerRow, GroupCol(1), 12), "EEEEE  EEIEE") << ScreenDump();
  EXPECT_EQ(LastSession(), std::string(kStartedAt) + " wpm=20 groups=2/2 E=9/10");
}

TEST_F(CopySessionTest, AFullSheetMovesUpALineOfGroups) {
  setup.chars = "E";
  setup.groupSize = 10;
  // Seven lines of groups fit, from rows 5 and 6 down to rows 23 and 24, three rows apart. They
  // hold 42 groups, so group 43 needs an eighth line.
  setup.groups = 43;  // six groups a line: the eighth line scrolls the sheet
  std::string answers = " ";
  for (int group = 1; group <= setup.groups; ++group) {
    // Each line of groups gets its own pattern: one E on the first, two on the second, none after
    // that. Finding EE at the top therefore proves that exactly one line has gone.
    answers += group <= 6 ? "E\r" : group <= 12 ? "EE\r" : "\r";
  }
  keys.Answer(answers);
  RunSession();
  EXPECT_EQ(Cells(kAnswerRow, kFirstCol, 22), "EE________  EE________") << "the second line now first";
  EXPECT_EQ(Cells(23, kFirstCol, 10), "EEEEEEEEEE") << "the last group on the sheet's last line";
  EXPECT_EQ(Row(24), " __________");
  // 6 x 1 + 6 x 2 = 18 right, out of 43 x 10 = 430 sent, so groups that have left the sheet still
  // count.
  EXPECT_TRUE(Shows("Copy practice: 43 of 43 groups, 18 of 430 characters right (4 %)")) << SummaryDump();
}

TEST_F(CopySessionTest, F2KeysTheGroupAgain) {
  setup.chars = "E";
  setup.groups = 1;
  // F2 comes in the middle of an answer: the two Es already typed stay, and three more complete
  // it. Hearing the group twice does not double the count, which remains 5/5.
  keys.Answer(" EE" + key::kF2 + "EEE");
  RunSession();
  EXPECT_EQ(DitsKeyed(), 10) << "the group twice";
  EXPECT_EQ(Cells(kAnswerRow, kFirstCol, 5), "EEEEE");
  EXPECT_EQ(LastSession(), std::string(kStartedAt) + " wpm=20 groups=1/1 E=5/5");
}

TEST_F(CopySessionTest, EscPartWayEndsWithTheGroupsDone) {
  setup.chars = "E";
  setup.groups = 3;
  // The second group is keyed in full but its answer stops at two characters. An unfinished group
  // counts neither in the groups done nor in the characters sent.
  keys.Answer(
      " EEEEE"
      "EE" +
      key::kEsc);
  RunSession();
  EXPECT_EQ(DitsKeyed(), 10) << "the third group is never keyed";
  EXPECT_TRUE(Shows("Copy practice: 1 of 3 groups, 5 of 5 characters right (100 %)")) << SummaryDump();
  EXPECT_EQ(LastSession(), std::string(kStartedAt) + " wpm=20 groups=1/3 E=5/5");
}

TEST_F(CopySessionTest, EscWhileAGroupSoundsStopsItAtOnce) {
  setup.chars = "E";
  setup.groups = 3;
  keys.Answer(" EEEEE");
  keys.TypeAt(2.8, key::kEsc);  // the second group sounds from about 2.4 s
  RunSession();
  // The two bounds together prove that Esc fell inside the second group: after its first tone and
  // before its last.
  EXPECT_GT(DitsKeyed(), 5);
  EXPECT_LT(DitsKeyed(), 10) << "the second group is cut short";
  for (const ToneEvent& e : speaker.timeline()) {
    if (!IsSweepTone(e)) {
      // The margin allows the element under way at 2.8 s to finish. Silences are checked too,
      // since only sweeps are left out.
      EXPECT_LE(e.end_s(), 2.8 + 0.06) << "keyed at " << e.start_s << " and sounding on after Esc";
    }
  }
  EXPECT_EQ(LastSession(), std::string(kStartedAt) + " wpm=20 groups=1/3 E=5/5");
}

TEST_F(CopySessionTest, EscBeforeAnyAnswerLeavesTheHistoryAlone) {
  setup.chars = "E";
  keys.Answer(" " + key::kEsc);
  RunSession();
  EXPECT_TRUE(Shows("No group was answered: the history is left as it was.")) << SummaryDump();
  // Neither a session line nor a bare header is written: the file is not made at all.
  EXPECT_FALSE(FileExists("data/tonelark/" + std::string(kHistoryFileName)));
}

TEST_F(CopySessionTest, AKochSessionOfNinetyPerCentAddsTheNextCharacter) {
  setup.kochLevel = 1;  // E alone
  // Every character will be right, but two groups are too few for a step up.
  setup.groups = 2;
  keys.Answer(" EEEEEEEEEE");
  RunSession();
  EXPECT_TRUE(Shows("Koch level 1: fewer than 10 groups - the next session keeps these characters."))
      << SummaryDump();
  EXPECT_EQ(LastSession(), std::string(kStartedAt) + " wpm=20 koch=1 groups=2/2 E=10/10");

  setup.groups = 10;
  // Ten groups of five need 50 characters, and ten groups are enough for the level to grow.
  keys.Answer(" " + std::string(50, 'E'));
  RunSession();
  EXPECT_TRUE(Shows("Koch level 1: 90 % or better - the next session adds T.")) << SummaryDump();
  EXPECT_EQ(LastSession(), std::string(kStartedAt) + " wpm=20 koch=1 groups=10/10 E=50/50");

  // The next session with no level asked for starts from the history.
  setup.kochLevel = 0;
  // Enter alone hands in the first group empty, and Esc then ends the session early. Level 2 in
  // the summary shows that the step earned by the run before was read back from the history.
  keys.Answer(" \r" + key::kEsc);
  RunSession();
  EXPECT_TRUE(Shows("Koch level 2: ended early - the next session keeps these characters.")) << SummaryDump();
}

TEST_F(CopySessionTest, WeakCharactersComeMoreOften) {
  // Written before the session starts, since the draw takes its weights from what the history then
  // holds: 4 % right for E against 100 % for T.
  WriteFile("data/tonelark/" + std::string(kHistoryFileName), "t wpm=20 groups=20/20 E=2/50 T=50/50\n");
  setup.chars = "ET";
  setup.groups = 20;
  // One Enter for each group hands in empty answers; only what is keyed matters here.
  keys.Answer(" " + std::string(20, '\r'));
  RunSession();
  std::map<char, int> heard;
  // The signs are read from the tones in the timeline, so the count rests on what was sounded
  // rather than on the sheet.
  for (const HeardSign& sign : HeardSignsSince(speaker.timeline(), 0, program->tables)) {
    ++heard[sign.sign];
  }
  EXPECT_EQ(heard['E'] + heard['T'], 100);
  EXPECT_GT(heard['E'], 2 * heard['T']) << "E " << heard['E'] << ", T " << heard['T'];
  EXPECT_GT(heard['T'], 5) << "none starved";
  EXPECT_TRUE(Shows("0 of 100 characters right (0 %)")) << SummaryDump();
}

TEST_F(CopySessionTest, ADamagedHistoryIsWarnedAboutAndKept) {
  const std::string old = "t0 wpm=20 groups=1/1 E=5/5\nnot a session\n";
  WriteFile("data/tonelark/" + std::string(kHistoryFileName), old);
  setup.chars = "E";
  setup.groups = 1;
  // The blank is typed at a set time so that the look at 0.4 s falls before it, while the opening
  // page still stands.
  keys.TypeAt(0.5, " ");
  LookAtWhileRunning(0.4);  // the opening page
  keys.TypeAt(5, "EEEEE");
  RunSession();
  EXPECT_NE(ScreenDump().find("Warning: The history has 1 damaged line(s); they are kept as they stand."),
            std::string::npos)
      << ScreenDump();
  snapshot = at_summary;
  // The damaged line keeps its place, the new session goes below it, and a file that already has
  // lines gets no header.
  EXPECT_EQ(History(), old + kStartedAt + " wpm=20 groups=1/1 E=5/5\n");
}

TEST_F(CopySessionTest, WithoutAHistoryFolderTheSessionRunsAndSaysSo) {
  setup.historyFolder.clear();
  setup.historyProblem = "/home/learner/" + std::string(60, 'x') + "/tonelark: Permission denied";
  setup.chars = "E";
  setup.groups = 1;
  keys.TypeAt(0.5, " ");
  LookAtWhileRunning(0.4);
  keys.TypeAt(5, "EEEEE");
  RunSession();
  EXPECT_EQ(Row(13), " Warning: No history is kept:") << ScreenDump();
  // The text has 14 + 60 + 28 = 102 characters and is cut after 77, in the middle of a word, with
  // 25 left for the next row.
  EXPECT_EQ(Row(14), " " + setup.historyProblem.substr(0, 77));
  EXPECT_EQ(Row(15), " " + setup.historyProblem.substr(77));
  EXPECT_TRUE(Shows("║ Not saved:   ")) << SummaryDump();
  // The window's rows hold 74 characters, fewer than the page's. Here 14 + 60 = 74 fill the first
  // row exactly, so the second begins at "/tonelark" and can be found whole.
  EXPECT_TRUE(Shows("║ /home/learner/xxx"));
  EXPECT_TRUE(Shows("/tonelark: Permission denied"));
}

// Without sound the answers say nothing of what was heard: the opening page
// says why, in the sound notice's words, and the session neither joins the
// history nor moves the draw's weights.
TEST_F(CopySessionTest, WithoutSoundTheSessionIsSaidSilentAndKeptOutOfTheHistory) {
  const std::string old = "t0 wpm=20 groups=1/1 E=5/5\n";
  WriteFile("data/tonelark/" + std::string(kHistoryFileName), old);
  setup.soundProblem = "Sound is off: no sound server, no sound device";
  setup.chars = "E";
  setup.groups = 1;
  keys.TypeAt(0.5, " ");
  LookAtWhileRunning(0.4);
  // The answers are all wrong for a group of Es, so if the session were recorded it would lower
  // E's figures and make it come more often.
  keys.TypeAt(5, "TTTTT");
  RunSession();
  EXPECT_NE(ScreenDump().find("Warning: Sound is off: no sound server, no sound device; this session is not"),
            std::string::npos)
      << ScreenDump();
  EXPECT_TRUE(Shows("Not saved: nothing sounded")) << SummaryDump();
  EXPECT_EQ(History(), old);
}

// A history that cannot be written is said on the opening page, not found
// out only at the end.
TEST_F(CopySessionTest, AnUnwritableHistoryIsWarnedAboutBeforeTheSession) {
  // The reason is handed in with the setup and the disk is not made to fail, so this checks the
  // warning on the opening page, not the save.
  setup.historyUnwritable = "/home/learner/.local/share/tonelark: Read-only file system";
  setup.chars = "E";
  setup.groups = 1;
  keys.TypeAt(0.5, " ");
  LookAtWhileRunning(0.4);
  keys.TypeAt(5, "EEEEE");
  RunSession();
  EXPECT_NE(ScreenDump().find("Warning: The history cannot be written (/home/learner/.local/share/tonelark:"),
            std::string::npos)
      << ScreenDump();
}

TEST_F(CopySessionTest, AnUnreadableHistoryIsNeitherUsedNorOverwritten) {
  const std::string old = "t0 wpm=20 groups=1/1 E=5/5\n";
  WriteFile("data/tonelark/" + std::string(kHistoryFileName), old);
  // Only opening for reading is made to fail. Saving after a failed read could lose sessions the
  // program never saw, so the old bytes must remain.
  disk->FailNext(DiskOp::kOpenRead, kDiskNotReady);
  setup.chars = "E";
  setup.groups = 1;
  keys.Answer(" EEEEE");
  RunSession();
  EXPECT_TRUE(Shows("Not saved: the history could not be read (Disk not ready).")) << SummaryDump();
  EXPECT_EQ(History(), old);
}

TEST_F(CopySessionTest, AFullDiskLosesTheSessionButNotTheHistory) {
  const std::string old = "t0 wpm=20 groups=1/1 E=5/5\n";
  WriteFile("data/tonelark/" + std::string(kHistoryFileName), old);
  // With 0 writes allowed, even the first one fails.
  disk->FailWritesAfter(0, kDiskFull);
  setup.chars = "E";
  setup.groups = 1;
  keys.Answer(" EEEEE");
  RunSession();
  EXPECT_TRUE(Shows("Not saved (Disk full)")) << SummaryDump();
  EXPECT_EQ(History(), old);
}

// Words and calls, copied by a learner who types each character as it is
// heard, but for one fault in the second word or call.
TEST_F(CopySessionTest, WordsAndCallsAreMarkedAndCountedWhole) {
  struct Case {
    CopyMaterial material;
    const char* intro;
    const char* whole;
    const char* field;
  };
  const Case cases[] = {
      {CopyMaterial::kWords, "Copy practice: 3 words from the word list", "Whole words right: 2 of 3 (67 %)",
       " material=words whole=2/3 "},
      {CopyMaterial::kCalls, "Copy practice: 3 call signs, made up from the prefixes",
       "Whole calls right: 2 of 3 (67 %)", " material=calls whole=2/3 "},
  };
  std::set<std::string> words;
  for (int i = 1; i <= WordCount(); ++i) {
    // The signs heard are compared as capitals, so the words are raised to match.
    words.insert(UpperCase(Word(i)));
  }
  // Both forms need a digit followed by closing letters: AB1CD matches as AB, 1, CD. regex_match
  // must take in the whole item, so stray characters before or after fail.
  const std::regex call_form("[0-9]?[A-Z]{1,2}[0-9]?[0-9A-Z]*[0-9][A-Z]{1,3}|[0-9]?[A-Z]+[0-9][A-Z]+");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intro);
    // Drops the tones of the case before, which the learner must not take for this one's.
    speaker.ClearTimeline();
    setup.material = c.material;
    setup.groups = 3;
    // Begins with one empty item so that back() is valid at the first sign.
    std::vector<std::string> heard(1);
    double last_end = 0;
    keys.TypeAt(clock.Now() + 1, " ");
    LookAtWhileRunning(clock.Now() + 0.5);
    {
      ListeningLearner learner(clock, speaker, program->tables, [&](const HeardSign& sign, double end_s) {
        // A silence of more than half a second begins a new item. The test for an empty item keeps
        // the wait before the very first sign from opening a second one.
        if (!heard.back().empty() && sign.start_s - last_end > 0.5) {
          heard.emplace_back();  // the pause between words
        }
        last_end = sign.end_s;
        // Must be worked out before the sign is added: the second item is empty only at its first
        // character, so exactly one key is wrong and 2 of 3 items stay whole.
        const bool fault = heard.size() == 2 && heard.back().empty();
        heard.back() += sign.sign;
        keys.TypeAt(end_s + 0.05, fault ? "?" : std::string(1, sign.sign));
      });
      // Runs inside the block so that the learner listens for just this session; the variables its
      // callback refers to are declared outside and outlive it.
      RunSession();
    }
    EXPECT_NE(ScreenDump().find(c.intro), std::string::npos) << ScreenDump();
    snapshot = at_summary;
    // Stops the test here if the items were split wrongly, since heard[0] and the whole counts
    // below depend on there being three.
    ASSERT_EQ(heard.size(), 3u);
    for (const std::string& item : heard) {
      if (c.material == CopyMaterial::kWords) {
        EXPECT_EQ(words.count(item), 1u) << item;
      } else {
        EXPECT_TRUE(std::regex_match(item, call_form)) << item;
      }
    }
    // Items vary in length, so only the first has a column known beforehand.
    EXPECT_EQ(Cells(kSentRow, kFirstCol, static_cast<int>(heard[0].size())), heard[0]) << ScreenDump();
    EXPECT_TRUE(Shows(c.whole)) << SummaryDump();
    EXPECT_NE(LastSession().find(c.field), std::string::npos) << LastSession();
  }
}

}  // namespace
}  // namespace tonelark

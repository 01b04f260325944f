// The call-sign generator (main-menu item 6), driven through the menu on the
// simulated PC, and its draws over many calls with a fixed seed.
#include "generators/call_signs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/prefix_table.h"
#include "engine/timing.h"
#include "tests/support/generator_test.h"

namespace tonelark {
namespace {

// The tests that run the menu first set up their answers and a condition for the stop key, then
// call RunMenu, and afterwards compare up to three records of that run: the screen rows, the tones
// heard and the recorded file. A key stops the screen and the sound in mid-call while the file
// keeps whole calls, so many checks match only the start of the last call. IsTableCall judges a
// call's form, and ExpectKeyingPutBack checks that random pitch and speed left no trace in the
// program. The last two tests need no menu and count the results of many direct draws.
constexpr int kItem = 6;

// The calls of a text, each followed by two blanks.
std::vector<std::string> CallsOf(const std::string& text) {
  // An empty text gives no calls. A last call without its two blanks is still returned, but with a
  // marker added that makes IsTableCall refuse it: "AB1C  DE2" gives "AB1C" and "DE2<no two
  // blanks>".
  std::vector<std::string> calls;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("  ", at);
    if (end == std::string::npos) {
      calls.push_back(text.substr(at) + "<no two blanks>");
      break;
    }
    calls.push_back(text.substr(at, end - at));
    // Exactly two blanks are skipped. A third would stay at the front of the next call and make it
    // fail the table check.
    at = end + 2;
  }
  return calls;
}

// Whether some row of the table, completed by its class, gives `call`.
bool IsTableCall(const std::string& call) {
  // Rows count from 1. A row that does not fit is passed over instead of failing the call, since
  // another row may have a shorter or longer prefix that does fit.
  for (int row = 1; row <= kPrefixRows; ++row) {
    const std::string prefix(PrefixRow(row));
    if (call.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    const PrefixClass& c = ClassOfRow(row);
    std::string rest = call.substr(prefix.size());
    if (c.add_digit) {
      if (rest.empty() || rest[0] < '0' || rest[0] > '9') {
        continue;
      }
      rest = rest.substr(1);
    }
    // all_of is true for an empty rest, so a call that stops after its prefix or digit is judged
    // by min_letters alone.
    const bool letters = std::all_of(rest.begin(), rest.end(), [](char l) { return l >= 'A' && l <= 'Z'; });
    const int n = static_cast<int>(rest.size());
    if (letters && n >= c.min_letters && n <= c.max_letters) {
      return true;
    }
  }
  return false;
}

class CallSignsTest : public GeneratorTest {
 protected:
  // SetUpProgram is called from this body because a virtual call made in the base constructor
  // would reach only the base version and save nothing. The zero initialisers of the saved fields
  // have already run by then, so they cannot wipe the values.
  CallSignsTest() : GeneratorTest(kItem, RunCallSigns, "press key to stop") { SetUpProgram(); }

  // Also keeps the pitch and dit that the mode must put back.
  void SetUpProgram() override {
    GeneratorTest::SetUpProgram();
    saved_tone_hz = program->settings.toneHz;
    saved_dit_ticks = program->sender.keying().ditTicks;
  }

  // Chooses the item and answers the two questions and the start key two
  // seconds apart, looking at each question and the title just before.
  void ChooseAndStart(const std::string& frequency_answer, const std::string& speed_answer) {
    ChooseItem();
    AnswerAt(2, frequency_answer, frequency_view);
    AnswerAt(4, speed_answer, speed_view);
    AnswerAt(6, "s", title_view);
  }

  // The comparisons are exact on purpose: the old values must come back as they were, not be
  // worked out again with a rounding error. The speed setting must still read 20, so a random
  // speed may not stay behind in the settings.
  void ExpectKeyingPutBack() const {
    EXPECT_EQ(program->settings.toneHz, saved_tone_hz);
    EXPECT_EQ(program->sender.keying().ditTicks, saved_dit_ticks);
    EXPECT_EQ(program->settings.speedWpm, 20);
  }

  float saved_tone_hz = 0;
  float saved_dit_ticks = 0;
  // Both views stay empty until their question has been looked at, which lets a test tell a
  // question that never came from one with the wrong text.
  std::optional<Screen> frequency_view;
  std::optional<Screen> speed_view;
};

TEST_F(CallSignsTest, QuestionsAndTheModesOnTheStatusLine) {
  struct Case {
    std::string frequency_answer;
    std::string speed_answer;
    bool recording;
    const char* modes;
  } cases[] = {
      {"n", "n", false, " NONE"},
      {"Y", "y", true, " FRQ  SPD  WRT"},
      {key::kEnter, "y", false, " SPD "},
      {"y", key::kEsc, true, " FRQ  WRT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modes);
    RestartProgram();
    Recording(c.recording);
    // Cleared in each round so that the empty name typed ahead for a recorded case does not carry
    // over into the next case, which does not record.
    name_typed_ahead.reset();
    if (c.recording) {
      name_typed_ahead = "";
    }
    ChooseAndStart(c.frequency_answer, c.speed_answer);
    EXPECT_FALSE(RunMenu());
    // The checks below dereference these views, so a missing one has to end the test here.
    ASSERT_TRUE(frequency_view && speed_view && title_view && sent);
    EXPECT_EQ(RowOf(*frequency_view, 12).substr(23, 29), "Enable Random Frequency<y/N>?")
        << ScreenText(*frequency_view);
    EXPECT_EQ(frequency_view->At(11, 23).glyph, 0xDA);  // ┌ : single frame
    EXPECT_EQ(frequency_view->At(12, 24).attr, 0x4E);
    EXPECT_EQ(RowOf(*speed_view, 12).substr(25, 25), "Enable Random Speed<y/N>?") << ScreenText(*speed_view);
    EXPECT_EQ(speed_view->At(11, 25).glyph, 0xDA);
    EXPECT_NE(RowOf(*title_view, 2).find("Tonelark Plus 'Swarmcall' call generator - press key to start"),
              std::string::npos)
        << ScreenText(*title_view);
    EXPECT_EQ(title_view->At(1, 1).glyph, 0xD6);  // ╓
    const std::string status = std::string("Swarmcall - press key to stop      MODES ON:") + c.modes;
    const std::string row = RowOf(*sent, 2);
    EXPECT_NE(row.find(status + " "), std::string::npos) << row;
    EXPECT_EQ(row.find("call generator"), std::string::npos) << "the title is blanked first: " << row;
    EXPECT_EQ(sent->At(2, 40).attr, 0x4E);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(depth_after_return, 0);
    ExpectKeyingPutBack();
  }
}

// No stop_when is set, so the key comes before anything is shown. One character is sent all the
// same, which is why row 4 is empty at the key press but holds one character when the file name is
// asked for.
TEST_F(CallSignsTest, KeyDuringThePauseEndsAfterTheFirstCharacterAndRecordsItsCall) {
  Recording(true);
  name = "";
  ChooseAndStart("n", "n");
  EXPECT_FALSE(RunMenu());
  const std::string file = ReadFile("untitled.cal");
  const std::vector<std::string> lines = LinesOf(file);
  ASSERT_EQ(lines.size(), 1u) << file;
  const std::vector<std::string> calls = CallsOf(lines[0]);
  ASSERT_EQ(calls.size(), 1u) << file;
  EXPECT_TRUE(IsTableCall(calls[0])) << calls[0];
  ASSERT_TRUE(prompt_view);
  EXPECT_EQ(SentRow(4), "") << "pressed during the pause";
  EXPECT_EQ(RowOf(*prompt_view, 4), calls[0].substr(0, 1));
  EXPECT_EQ(Heard(), calls[0].substr(0, 1));
  EXPECT_EQ(prompt_view->At(4, 1).attr, 0x1F) << "white on blue";
  EXPECT_EQ(RowOf(*prompt_view, 12).substr(20, 25), "filename <untitled.cal>? ") << ScreenText(*prompt_view);
  EXPECT_EQ(prompt_view->At(12, 21).attr, 0x4E);
  EXPECT_EQ(prompt_view->At(11, 19).glyph, 0xD6);  // ╓
}

TEST_F(CallSignsTest, KeyInTheMiddleOfACallRecordsTheWholeCall) {
  Recording(true);
  name = "calls.txt";
  // Stops once two characters of the second call are on the screen. With a first call of 5
  // characters the gap is found at 5, and the row must reach 9: 5 for the call, 2 blanks and 2
  // characters.
  stop_when = [this] {
    const std::string row = RowOf(screen, 4);
    const std::size_t gap = row.find("  ");
    return gap != std::string::npos && row.size() >= gap + 4;
  };
  ChooseAndStart("n", "n");
  EXPECT_FALSE(RunMenu());
  EXPECT_FALSE(FileExists("untitled.cal"));
  const std::string file = ReadFile("calls.txt");
  const std::vector<std::string> lines = LinesOf(file);
  ASSERT_EQ(lines.size(), 1u) << file;
  const std::vector<std::string> calls = CallsOf(lines[0]);
  ASSERT_EQ(calls.size(), 2u) << file;
  for (const std::string& call : calls) {
    EXPECT_TRUE(IsTableCall(call)) << call;
  }
  const std::string row = SentRow(4);
  EXPECT_EQ(row, calls[0] + "  " + calls[1].substr(0, 2));
  EXPECT_EQ(Heard(), row);
}

TEST_F(CallSignsTest, ScreenLinesEndAfter71KeyedCharactersAndAreTheFileLines) {
  Recording(true);
  name = "";
  // Printing starts on row 4, so the first character on row 24 means that 20 lines are complete
  // and the 21st has begun.
  stop_when = [this] { return !RowOf(screen, 24).empty(); };
  ChooseAndStart("n", "n");
  EXPECT_FALSE(RunMenu());
  const std::vector<std::string> lines = LinesOf(ReadFile("untitled.cal"));
  ASSERT_EQ(lines.size(), 21u);
  std::string all;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const std::string& line = lines[static_cast<std::size_t>(i)];
    // The row read from the screen lacks the two blanks after its last call, while the file line
    // has them.
    EXPECT_EQ(line, SentRow(4 + i) + "  ");
    const std::vector<std::string> calls = CallsOf(line);
    // The length is tested only after a whole call and its blanks. A line at 66 takes another call
    // of 5 and ends at 73; without that call and its blanks it must not have been past 71 already.
    EXPECT_GT(line.size(), 71u);
    EXPECT_LE(line.size() - calls.back().size() - 2, 71u) << "the line went on after passing 71";
    for (const std::string& call : calls) {
      EXPECT_TRUE(IsTableCall(call)) << call;
    }
    all += line;
  }
  EXPECT_EQ(lines[20].substr(0, 1), SentRow(24));
  EXPECT_EQ(CallsOf(lines[20]).size(), 1u) << lines[20];
  EXPECT_EQ(Heard(), all + SentRow(24));
}

TEST_F(CallSignsTest, RandomFrequencyPilesUpOnTheRangeLimits) {
  program->settings.randFreqLow = 500;
  program->settings.randFreqHigh = 700;
  Recording(false);
  stop_when = [this] { return !RowOf(screen, 24).empty(); };
  ChooseAndStart("y", "n");
  EXPECT_FALSE(RunMenu());
  // Each call, up to the blanks after it, at one pitch of its own.
  std::vector<int> pitches;
  std::set<int> call_hz;
  for (const HeardSign& h : HeardSigns()) {
    // The first blank after a call closes it, and the second finds the set empty and adds nothing.
    // A call cut short by the key has no blank after it and is left out.
    if (h.sign != ' ') {
      call_hz.insert(h.hz);
    } else if (!call_hz.empty()) {
      EXPECT_EQ(call_hz.size(), 1u);
      pitches.push_back(*call_hz.begin());
      call_hz.clear();
    }
  }
  ASSERT_GT(pitches.size(), 150u);
  const double n = static_cast<double>(pitches.size());
  const double at_low = static_cast<double>(std::count(pitches.begin(), pitches.end(), 500)) / n;
  const double at_high = static_cast<double>(std::count(pitches.begin(), pitches.end(), 700)) / n;
  // A draw has 1500 equally likely values: 501 of them end at 500 Hz and 800 at 700 Hz, shares of
  // 0.334 and 0.533. The bounds are wide because one run gives only a modest number of calls.
  EXPECT_NEAR(at_low, 1.0 / 3, 0.08);
  EXPECT_GT(at_high, 0.45);
  EXPECT_LT(at_high, 0.62);
  for (int hz : pitches) {
    EXPECT_TRUE(hz >= 500 && hz <= 700) << hz;
  }
  ExpectKeyingPutBack();
}

TEST_F(CallSignsTest, RandomSpeedKeysAndWaitsAtEachCallsOwnDitAndPutsTheDitBack) {
  Recording(false);
  stop_when = [this] { return !RowOf(screen, 9).empty(); };
  ChooseAndStart("n", "y");
  EXPECT_FALSE(RunMenu());
  // Each call, up to the blanks after it, at one dit length of its own.
  std::vector<double> dits;
  std::set<double> call_dits;
  for (const HeardSign& h : HeardSigns()) {
    if (h.sign != ' ') {
      call_dits.insert(h.dit_ticks);
    } else if (!call_dits.empty()) {
      EXPECT_EQ(call_dits.size(), 1u);
      dits.push_back(*call_dits.begin());
      call_dits.clear();
    }
  }
  ASSERT_GT(dits.size(), 30u);
  std::map<int, int> speeds;
  for (double dit : dits) {
    // Turning the dit back into a speed shows whether the bracket factor was applied. At 20 wpm
    // the plain dit of 1.0275 ticks gives 20 again, whereas the 0.935025 of the normal setting
    // would give 21.98, far outside the tolerance.
    const double speed = kDitTicksAtOneWpm / dit;
    EXPECT_NEAR(speed, std::round(speed), 1e-3) << "no bracket factor";
    ++speeds[static_cast<int>(std::round(speed))];
  }
  EXPECT_GE(speeds.begin()->first, 10);
  EXPECT_LE(speeds.rbegin()->first, 30);
  // 11 of the 50 draws give 10 and 20 give 30.
  const double n = static_cast<double>(dits.size());
  // The expected shares are 0.22 and 0.40, so these floors leave room for chance in a small
  // sample.
  EXPECT_GT(speeds[10], n / 10);
  EXPECT_GT(speeds[30], n / 4);

  // The call wait starts with the gap of the call's second blank, so the
  // tones pause for the wait less that gap.
  std::vector<double> pauses;
  const std::vector<ToneEvent>& tl = speaker.timeline();
  for (std::size_t i = 1; i < tl.size(); ++i) {
    // The start key comes 6 seconds in, so earlier sounds are passed over, as are the sweeps. What
    // remains is a stretch of the timeline with no event in it, which is the part of the wait that
    // outlasts the blank's gap.
    if (tl[i].start_s > start_s + 6 && !IsSweepTone(tl[i]) && !IsSweepTone(tl[i - 1]) &&
        tl[i].start_s - tl[i - 1].end_s() > 1e-6) {
      const double dit = tl[i - 1].ticks / 3;  // the character gap of the second blank
      // For a call at 20 wpm the dit is 1.0275 ticks: floor(9900 x 1.0275) = 10172 passes, or
      // 1.0172 s. The blank's gap of 3 dits takes 0.1694 s of that, which leaves a pause of 0.8478
      // s.
      const double wait_s = std::floor((10000 - 100) * static_cast<float>(dit)) / 10000;
      EXPECT_NEAR(tl[i].start_s - tl[i - 1].end_s(), wait_s - tl[i - 1].length_s, 0.0005);
      pauses.push_back(wait_s);
    }
  }
  EXPECT_GE(pauses.size(), dits.size() - 1);
  ExpectKeyingPutBack();
}

TEST_F(CallSignsTest, ImpossibleRandomRangesEndTheModeWithTheKeyingPutBack) {
  struct Case {
    const char* what;
    float freq_low, freq_high, speed_low, speed_high;
    const char* frequency_answer;
    const char* speed_answer;
    const char* message;
  } cases[] = {
      {"speed 0", 400, 1200, 0, 0, "n", "y", "ERROR  11 HAS OCCURED"},
      {"20 Hz", 20, 20, 10, 30, "y", "y", "ERROR  5 HAS OCCURED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartProgram();
    Recording(true);
    program->settings.randFreqLow = c.freq_low;
    program->settings.randFreqHigh = c.freq_high;
    program->settings.randSpeedLow = c.speed_low;
    program->settings.randSpeedHigh = c.speed_high;
    // The stop key never comes, so only the error can end the run.
    stop_when = [] { return false; };
    ChooseAndStart(c.frequency_answer, c.speed_answer);
    WatchFor(c.message);
    EXPECT_FALSE(RunMenu());
    EXPECT_TRUE(Seen(c.message));
    // The mode leaves through the error and not by its normal return, so the windows, the open
    // file and the keying have to be put right on that way out as well.
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(ReadFile("untitled.cal"), "");
    EXPECT_EQ(program->windows.depth(), 0);
    EXPECT_EQ(disk->open_files(), 0);
    EXPECT_NE(ScreenText(screen).find("MAIN MENU"), std::string::npos);
    ExpectKeyingPutBack();
  }
}

TEST_F(CallSignsTest, NamesAtTheEnd) {
  taken_notice_attr = 0x4E;  // yellow on red
  ExpectNamingAtTheEnd(
      "untitled.cal", "MINE.CAL", "TAKEN.CAL", [this] { return RowOf(screen, 4).size() >= 3; },
      [this] { ChooseAndStart("y", "y"); },
      [this](const std::string& file) {
        const std::vector<std::string> lines = LinesOf(file);
        ASSERT_EQ(lines.size(), 1u) << file;
        // The key comes with three characters on the screen, but the file holds the whole call, so
        // only the start of the line can be compared.
        EXPECT_EQ(lines[0].substr(0, 3), SentRow(4));
      },
      [this] { ExpectKeyingPutBack(); });
}

TEST_F(CallSignsTest, DiskFullWhileRecordingKeepsTheLinesWrittenAndPutsTheKeyingBack) {
  Recording(true);
  stop_when = [] { return false; };  // the full disk ends it
  // One write succeeds and the next fails, so the file must hold exactly the first line, complete
  // to past 71 characters.
  disk->FailWritesAfter(1, kDiskFull);
  ChooseAndStart("y", "y");
  WatchFor("ERROR  61 HAS OCCURED");
  EXPECT_FALSE(RunMenu());
  const std::string file = ReadFile("untitled.cal");
  const std::vector<std::string> lines = LinesOf(file);
  ASSERT_EQ(lines.size(), 1u) << file;
  EXPECT_GT(lines[0].size(), 71u);
  for (const std::string& call : CallsOf(lines[0])) {
    EXPECT_TRUE(IsTableCall(call)) << call;
  }
  EXPECT_TRUE(Seen("ERROR  61 HAS OCCURED"));
  EXPECT_EQ(returns, 0);
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_EQ(disk->open_files(), 0);
  ExpectKeyingPutBack();
}

TEST_F(CallSignsTest, FolderThatCannotBeWrittenEndsTheModeBeforeTheQuestions) {
  Recording(true);
  // The failure is armed for the next file creation, so no file may appear and the pitch and dit
  // must be as before, even though both random modes are answered with y.
  disk->FailNext(DiskOp::kCreate, kPermissionDenied);
  ChooseAndStart("y", "y");
  WatchFor("ERROR  70 HAS OCCURED");
  EXPECT_FALSE(RunMenu());
  EXPECT_TRUE(Seen("ERROR  70 HAS OCCURED"));
  EXPECT_FALSE(FileExists("untitled.cal"));
  EXPECT_EQ(program->windows.depth(), 0);
  ExpectKeyingPutBack();
}

TEST_F(CallSignsTest, EveryRunLeavesTheWindowStackEmpty) {
  // Two runs more than the window stack can hold: a mode that left even one window behind on each
  // run would overflow it before the end.
  const int kRuns = WindowKit::kMaxWindows + 2;
  RecordEveryOtherRun("yys", "nns");  // the recording runs with random pitch and speed
  for (int i = 0; i < kRuns; ++i) {
    keys.Answer(MenuKeys());
  }
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(runs, kRuns);
  EXPECT_EQ(depth_after_return, 0);
  EXPECT_EQ(program->windows.depth(), 0);
  ExpectKeyingPutBack();
}

TEST_F(CallSignsTest, SeedFromTheClockAndTheStartWaitMoveTheGeneratorAlong) {
  Recording(true);
  name_typed_ahead = "";
  // CallsOf also counts an unfinished last call, so the key comes as the third call begins. The
  // file still holds that call whole, but only the first two are sure to have been heard in full.
  stop_when = [this] { return CallsOf(RowOf(screen, 4)).size() >= 3; };
  ChooseAndStart("y", "y");
  EXPECT_FALSE(RunMenu());
  const std::vector<std::string> sent_calls = CallsOf(LinesOf(ReadFile("untitled.cal"))[0]);
  ASSERT_GE(sent_calls.size(), 3u);
  // The pitch and dit of the first two calls as heard.
  std::vector<std::pair<int, double>> heard;
  bool in_call = false;
  for (const HeardSign& h : HeardSigns()) {
    if (h.sign != ' ' && !in_call) {
      heard.emplace_back(h.hz, h.dit_ticks);
    }
    in_call = h.sign != ' ';
  }
  ASSERT_GE(heard.size(), 2u);
  // Seeded with the whole part of the clock / 3 as the mode starts, then one
  // draw thrown away for every look at the keyboard until the start key; each
  // call then draws its row, digit, length and letters, then pitch and speed.
  const double from = clock.SecondsSinceMidnight() - (clock.Now() - start_s);
  const std::optional<int> thrown_away = DrawsThrownAway(from, 3, [&](Random& random) {
    bool same = true;
    for (std::size_t i = 0; i < 3 && same; ++i) {
      same = DrawCallSign(random, program->tables).text == sent_calls[i];
      // Pitch and speed are drawn even where they are not compared, because each draw moves the
      // generator on and the next call's text depends on its position.
      const float hz = DrawRandomToneHz(random, program->settings);
      const float dit = kDitTicksAtOneWpm / DrawRandomSpeedWpm(random, program->settings);
      // The third call was cut short by the key, so its text is matched against the file but its
      // sound is not. The pitch is compared as a whole number because the heard tone is one.
      if (same && i < 2) {
        same = heard[i].first == static_cast<int>(hz) && std::abs(heard[i].second - dit) < 1e-4;
      }
    }
    return same;
  });
  ASSERT_TRUE(thrown_away) << "no seed from the clock gives " << sent_calls[0];
  // The start key came 2 seconds after the title: many looks, many draws.
  EXPECT_GT(*thrown_away, 100);
}

TEST(CallSignDraws, RowDigitSuffixAndLetterBiases) {
  CodeTables tables;
  Random random;
  // With a fixed seed the counts repeat from run to run, so the limits below can fail only when
  // the drawing itself changes.
  random.Randomize(4242);
  constexpr int kDraws = 507 * 400;
  // Rows count from 1, so the entry at 0 stays unused.
  std::vector<int> rows(kPrefixRows + 1, 0);
  std::vector<int> digits(10, 0);
  std::vector<int> letters(26, 0);
  int two_or_three = 0;
  int two = 0;
  for (int i = 0; i < kDraws; ++i) {
    const CallSign call = DrawCallSign(random, tables);
    ASSERT_GE(call.row, 1);
    ASSERT_LE(call.row, kPrefixRows);
    ++rows[static_cast<std::size_t>(call.row)];
    const PrefixClass& c = ClassOfRow(call.row);
    std::string expected(PrefixRow(call.row));
    if (c.add_digit) {
      ASSERT_GE(call.digit, 0);
      ASSERT_LE(call.digit, 9);
      ++digits[static_cast<std::size_t>(call.digit)];
      expected += static_cast<char>('0' + call.digit);
    } else {
      ASSERT_EQ(call.digit, -1) << "row " << call.row;
    }
    ASSERT_GE(call.suffix_letters, c.min_letters);
    ASSERT_LE(call.suffix_letters, c.max_letters);
    // Classes with a fixed suffix length say nothing about the choice between two and three
    // letters and would distort the 18 in 30 share checked below.
    if (c.min_letters != c.max_letters) {
      ++two_or_three;
      two += call.suffix_letters == 2 ? 1 : 0;
    }
    ASSERT_EQ(call.text.size(), expected.size() + static_cast<std::size_t>(call.suffix_letters));
    ASSERT_EQ(call.text.substr(0, expected.size()), expected);
    for (char l : call.text.substr(expected.size())) {
      ASSERT_TRUE(l >= 'A' && l <= 'Z') << call.text;
      ++letters[static_cast<std::size_t>(l - 'A')];
    }
  }
  // Row 1 takes the draws of 0 as well: twice the share of any other row.
  const double per_row = kDraws / 507.0;
  double rows_chi = 0;
  for (int row = 1; row <= kPrefixRows; ++row) {
    // With 507 draws for 506 rows, row 1 expects 800 and any other row 400. Expecting 400 for row
    // 1 too would add about 400 to the sum and break the limit.
    const double expected = row == 1 ? 2 * per_row : per_row;
    const double d = rows[static_cast<std::size_t>(row)] - expected;
    rows_chi += d * d / expected;
  }
  // The limit lies five standard deviations above the mean: the root of 2 x 505 is about 32. The
  // limits for the digits and letters are set about as far out.
  EXPECT_LT(rows_chi, 505 + 5 * 32.0) << "505 degrees of freedom; row 1: " << rows[1];
  EXPECT_NEAR(rows[1] / per_row, 2.0, 0.3);

  const double per_digit = std::accumulate(digits.begin(), digits.end(), 0.0) / 10;
  double digits_chi = 0;
  for (int n : digits) {
    digits_chi += (n - per_digit) * (n - per_digit) / per_digit;
  }
  EXPECT_LT(digits_chi, 30) << "9 degrees of freedom";

  EXPECT_NEAR(static_cast<double>(two) / two_or_three, 18.0 / 30, 0.006);

  // A takes the draws of 0 as well: twice the share of any other letter.
  const double total_letters = std::accumulate(letters.begin(), letters.end(), 0.0);
  double letters_chi = 0;
  for (int l = 0; l < 26; ++l) {
    // The 26 letters share 27 parts, two for A and one for each other letter.
    const double expected = total_letters * (l == 0 ? 2.0 : 1.0) / 27;
    const double d = letters[static_cast<std::size_t>(l)] - expected;
    letters_chi += d * d / expected;
  }
  EXPECT_LT(letters_chi, 60) << "25 degrees of freedom; A: " << letters[0];
}

TEST(CallSignDraws, RandomPitchAndSpeedPileUpOnTheRangeLimits) {
  Settings settings;
  settings.randFreqLow = 500;
  settings.randFreqHigh = 700;
  settings.randSpeedLow = 10;
  settings.randSpeedHigh = 30;
  Random random;
  random.Randomize(77);
  constexpr int kDraws = 150000;
  std::map<float, int> tones;
  std::map<float, int> speeds;
  for (int i = 0; i < kDraws; ++i) {
    ++tones[DrawRandomToneHz(random, settings)];
    ++speeds[DrawRandomSpeedWpm(random, settings)];
  }
  EXPECT_EQ(tones.begin()->first, 500);
  EXPECT_EQ(tones.rbegin()->first, 700);
  // One value for each whole Hz from 500 to 700, both limits included, so no fractional pitch is
  // drawn. That also makes the lookups by float key below exact.
  EXPECT_EQ(tones.size(), 201u);
  EXPECT_NEAR(tones[500] / static_cast<double>(kDraws), 501.0 / 1500, 0.006);
  EXPECT_NEAR(tones[700] / static_cast<double>(kDraws), 800.0 / 1500, 0.006);
  EXPECT_NEAR(tones[600] / static_cast<double>(kDraws), 1.0 / 1500, 0.0006);
  EXPECT_EQ(speeds.begin()->first, 10);
  EXPECT_EQ(speeds.rbegin()->first, 30);
  // Of the 50 equally likely draws, 11 end at 10 wpm, 20 at 30 wpm, and the 19 speeds between take
  // one each.
  EXPECT_NEAR(speeds[10] / static_cast<double>(kDraws), 11.0 / 50, 0.006);
  EXPECT_NEAR(speeds[30] / static_cast<double>(kDraws), 20.0 / 50, 0.006);
  EXPECT_NEAR(speeds[20] / static_cast<double>(kDraws), 1.0 / 50, 0.003);
}

}  // namespace
}  // namespace tonelark

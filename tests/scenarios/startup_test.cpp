// Start-up as a learner meets it: the title screen, the settings file and
// its failures, the timing it derives.
#include <gtest/gtest.h>

#include "shell/settings_file.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

// Drives a whole start-up on virtual time and checks what it leaves: the screen, the tones, the
// elapsed seconds, the loaded settings and the timing derived from them. A scenario first changes
// TONELARK.SCR or DEFAULT.VAL if it needs to, because start-up reads both, and then runs start-up
// once per program. Title screens are gone by the end of the run, so those scenarios go through
// RunStartUpUntil; the others read the state after RunStartUp has returned or thrown.
class StartUpTest : public ProgramTest {
 protected:
  // Runs start-up and looks at the screen as it stood at `seconds`.
  void RunStartUpUntil(double seconds) {
    // The look has to be booked before the run, since RunStartUp carries the clock past `seconds`
    // to the end of start-up. The screen helpers then answer from that moment and not from the
    // final red screen.
    LookAt(seconds);
    RunStartUp();
  }
};

TEST_F(StartUpTest, TitleScreenShowsThePictureAndBothTexts) {
  // The title pause ends at 1 s and calibration at 3 s, so 1.5 s falls inside calibration, while
  // the title is still up.
  RunStartUpUntil(1.5);
  // String positions count from 0 and screen columns from 1: position 4 is column 5, the cell
  // whose attribute is checked below, and position 52 is column 53.
  EXPECT_EQ(Row(13).substr(4, 30), "THE Premier Morse Code Trainer") << ScreenDump();
  EXPECT_EQ(Row(16).substr(52), "V E R S I O N   3 . 0 1") << ScreenDump();
  EXPECT_EQ(AttrAt(13, 5), 0x80 | 9);  // blinking light blue on black
  EXPECT_EQ(AttrAt(16, 53), 13);
  // The picture itself, in light green on black, from row 1.
  EXPECT_FALSE(Row(1).empty());
  bool green = false;
  // Blank cells are passed over because their foreground colour cannot be seen; one visible glyph
  // in light green is enough.
  for (int col = 1; col <= 80; ++col) {
    green = green || (CellAt(1, col).glyph != ' ' && AttrAt(1, col) == 10);
  }
  EXPECT_TRUE(green) << ScreenDump();
}

TEST_F(StartUpTest, TimingAndTablesAfterStartUp) {
  RunStartUp();
  // At 20 wpm the dit is 20.55 / 20 * 0.91 = 0.935025 ticks, which the tolerance admits. The
  // spacing of 10 is divided by 10 to give the factor 1.
  EXPECT_NEAR(program->sender.keying().ditTicks, 0.9350, 0.00005);
  EXPECT_EQ(program->sender.keying().spacingFactor, 1.0f);
  EXPECT_EQ(program->loopsPerSecond, 10000.0f);
  EXPECT_EQ(program->tables.FindCode("j"), 40);
  EXPECT_EQ(program->mainMenuItems.size(), 9u);
  // One second of title, two of calibration; the screen ends red.
  EXPECT_NEAR(clock.Now(), 3.0, 1e-6);
  EXPECT_EQ(AttrAt(1, 1), 0x4E);
  EXPECT_EQ(Row(13), "");
}

TEST_F(StartUpTest, KeyDuringTheTitleCutsThePauseNotTheCalibrationAndStays) {
  keys.TypeAt(0.25, "x");
  RunStartUp();
  // 0.25 s of title plus the full 2 s of calibration. The key must still be waiting afterwards, so
  // start-up may notice it but not take it.
  EXPECT_NEAR(clock.Now(), 2.25, 1e-3);
  EXPECT_EQ(keys.Poll(), "x");
}

TEST_F(StartUpTest, EmptyTitleFileGivesBlackScreenWithTheTwoTexts) {
  WriteFile("TONELARK.SCR", "");
  RunStartUpUntil(1.5);
  // Rows 13 and 16 are left out, as the two texts stand there even without a picture.
  for (int row : {1, 2, 12, 14, 24}) {
    EXPECT_EQ(Row(row), "") << row;
  }
  EXPECT_EQ(Row(13), "    THE Premier Morse Code Trainer");
}

TEST_F(StartUpTest, LongTitleFileScrollsAndTheTextsStandOnWhatIsLeft) {
  std::string picture;
  for (int i = 1; i <= 30; ++i) {
    picture += "line " + std::to_string(i) + "\r\n";
  }
  WriteFile("TONELARK.SCR", picture);
  RunStartUpUntil(1.5);
  EXPECT_EQ(Row(1), "line 7");
  EXPECT_EQ(Row(13), "lineTHE Premier Morse Code Trainer");  // over "line 19"
  EXPECT_EQ(Row(24), "line 30");
}

TEST_F(StartUpTest, Utf8TitleFileShowsItsGlyphs) {
  WriteFile("TONELARK.SCR", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 caf\xC3\xA9\r\n");  // ╔═╗ café
  RunStartUpUntil(1.5);
  // Each character takes one cell however many bytes it had in the file: the three bytes of the
  // first one become the single CP437 glyph 0xC9, and Row gives it back as UTF-8.
  EXPECT_EQ(Row(1), "╔═╗ café");
  EXPECT_EQ(CellAt(1, 1).glyph, 0xC9);
}

TEST_F(StartUpTest, Cp437TitleFileShowsItsGlyphs) {
  // These bytes are not valid UTF-8, as 0xC9 would need a continuation byte after it and 0xCD is
  // none, so they can only be shown correctly as CP437.
  WriteFile("TONELARK.SCR", "\xC9\xCD\xBB caf\x82\r\n");
  RunStartUpUntil(1.5);
  EXPECT_EQ(Row(1), "╔═╗ café");
}

TEST_F(StartUpTest, MissingTitleFileIsReportedAndStartUpGoesOn) {
  RemoveFile("TONELARK.SCR");
  // The message stays up for 3 s before the title appears, so a look at 1 s finds its window.
  RunStartUpUntil(1.0);
  EXPECT_EQ(CellAt(12, 29).glyph, 0xD5) << ScreenDump();  // ╒
  EXPECT_EQ(CellAt(12, 50).glyph, 0xB8);                  // ╕
  EXPECT_NE(Row(13).find("FILE DOES NOT EXIST"), std::string::npos) << ScreenDump();
  ASSERT_GE(speaker.timeline().size(), 2u);
  EXPECT_EQ(speaker.timeline()[0].hz, 200);
  EXPECT_EQ(speaker.timeline()[1].hz, 140);
}

TEST_F(StartUpTest, MissingTitleFileStillBuildsTablesMenuAndCalibration) {
  RemoveFile("TONELARK.SCR");
  RunStartUp();
  // The message window must have closed itself, since no key is typed in this scenario.
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_EQ(program->tables.FindCode("a"), 1);
  EXPECT_EQ(program->mainMenuItems.size(), 9u);
  EXPECT_EQ(program->loopsPerSecond, 10000.0f);
  // 3 s of message, 1 s of title, 2 s of calibration (plus the window's frames).
  EXPECT_NEAR(clock.Now(), 6.0, 0.2);
}

TEST_F(StartUpTest, SettingsFileFailuresEndStartUpOnABlackScreen) {
  struct Case {
    const char* name;
    const char* contents;  // nullptr: no file at all
    int code;
  } cases[] = {
      {"missing", nullptr, kFileNotFound},
      {"short", "800,20,1,10,400\r\n", kInputPastEnd},
      {"empty", "", kInputPastEnd},
      {"nine items", "800,20,1,10,400,1200,10,30,\"Off\"\r\n", kInputPastEnd},
  };
  for (const Case& c : cases) {
    if (c.contents == nullptr) {
      RemoveFile("DEFAULT.VAL");
    } else {
      WriteFile("DEFAULT.VAL", c.contents);
    }
    // Each case gets a new program on the same pc, so nothing of a start-up that stopped halfway
    // reaches the next one.
    program = std::make_unique<Program>(*pc);
    try {
      RunStartUp();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BasicError& e) {
      // A file that is absent or ends before its tenth item raises BasicError with the file name
      // as detail; a complete record with a bad item raises SettingsFileError instead, as the next
      // scenario shows.
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_EQ(e.detail(), "DEFAULT.VAL") << c.name;
    }
    EXPECT_EQ(AttrAt(12, 40), 0x0E) << c.name;  // cleared yellow on black
    EXPECT_EQ(Row(1), "") << c.name;
  }
}

TEST_F(StartUpTest, GarbledOrUnkeyableItemStopsStartUpNamingFileItemAndRange) {
  const std::string kPitch = " (it must be a pitch of 37 to 32767 Hz, or 0 for silence)";
  const std::string kSpeed = " (it must be a speed of .001 wpm or more)";
  // The character gap is dit * factor * 3 * spacing / 10, so the factor and the spacing share one
  // limit and whether either is accepted depends on the other and on the speed.
  const std::string kGapFactor =
      " (it must be a factor of 0 or more that keeps the character gap under 65536 ticks)";
  const std::string kSpacing =
      " (it must be a spacing of 0 or more that keeps the character gap under 65536 ticks)";
  // Unlike toneHz, the random range has no silent pitch: 0 is refused there.
  const std::string kRangePitch = " (it must be a pitch of 37 to 32767 Hz)";
  struct Case {
    const char* contents;
    std::string message;
  } cases[] = {
      {"800,fast,1,10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 2 (speedWpm) is not a number: \"fast\""},
      {"800,0,1,10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 2 (speedWpm) cannot be keyed: \"0\"" + kSpeed},
      {"800,,1,10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 2 (speedWpm) cannot be keyed: \"\"" + kSpeed},
      {"800,-20,1,10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 2 (speedWpm) cannot be keyed: \"-20\"" + kSpeed},
      {"800,.0001,1,10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 2 (speedWpm) cannot be keyed: \".0001\"" + kSpeed},
      {"20,20,1,10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 1 (toneHz) cannot be keyed: \"20\"" + kPitch},
      {"36.5,20,1,10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 1 (toneHz) cannot be keyed: \"36.5\"" + kPitch},
      {"-800,20,1,10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 1 (toneHz) cannot be keyed: \"-800\"" + kPitch},
      {"40000,20,1,10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 1 (toneHz) cannot be keyed: \"40000\"" + kPitch},
      // The mark of a second encoding inside the file is no mark to skip.
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "800,20,1,10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 1 (toneHz) is not a number: \"\\xEF\\xBB\\xBF800\""},
      {"800,20,-1,10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 3 (charGapFactor) cannot be keyed: \"-1\"" + kGapFactor},
      {"800,20,1,-10,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 4 (spacing) cannot be keyed: \"-10\"" + kSpacing},
      // A gap past the longest silence: 3 dits at 1 wpm times 100 times 100.
      {"800,1,100,1000,400,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 3 (charGapFactor) cannot be keyed: \"100\"" + kGapFactor},
      {"800,20,1,10,0,1200,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 5 (randFreqLow) cannot be keyed: \"0\"" + kRangePitch},
      {"800,20,1,10,400,33000,10,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 6 (randFreqHigh) cannot be keyed: \"33000\"" + kRangePitch},
      {"800,20,1,10,400,1200,0,30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 7 (randSpeedLow) cannot be keyed: \"0\"" + kSpeed},
      {"800,20,1,10,400,1200,10,-30,\"Off\",0\r\n",
       "DEFAULT.VAL: item 8 (randSpeedHigh) cannot be keyed: \"-30\"" + kSpeed},
  };
  for (const Case& c : cases) {
    WriteFile("DEFAULT.VAL", c.contents);
    program = std::make_unique<Program>(*pc);
    try {
      RunStartUp();
      ADD_FAILURE() << c.contents << ": no error";
    } catch (const SettingsFileError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// What an item holds reaches the message only as plain text of bounded
// length: no byte of it may act on the terminal the message is printed to.
TEST_F(StartUpTest, ItemBytesInAStartUpMessageAreShownAsPlainTextAndCut) {
  // Items 2 to 10 are good, so item 1 alone can cause the error.
  const std::string kRest = ",20,1,10,400,1200,10,30,\"Off\",0\r\n";
  std::string twenty_escapes;
  // Fifty escape bytes are expected to come back as twenty "^[" pairs, 40 characters, and then the
  // dots; the cut leaves no half pair.
  for (int i = 0; i < 20; ++i) {
    twenty_escapes += "^[";
  }
  struct Case {
    const char* name;
    // A std::string and not a character pointer, because the NUL case would otherwise end at its
    // zero byte.
    std::string item;
    std::string shown;
  } cases[] = {
      {"title and clear sequences", "\x1b]0;owned\x07\x1b[2J800", "\"^[]0;owned^G^[[2J800\""},
      {"NUL",
       std::string("8\0"
                   "00",
                   4),
       "\"8^@00\""},
      {"delete and a high byte", "\x7f\xff", "\"^?\\xFF\""},
      {"ten megabytes", std::string(10'000'000, 'x'), "\"" + std::string(kShownItemChars, 'x') + "\"..."},
      {"escapes at the cut", std::string(50, '\x1b'), "\"" + twenty_escapes + "\"..."},
  };
  for (const Case& c : cases) {
    WriteFile("DEFAULT.VAL", c.item + kRest);
    program = std::make_unique<Program>(*pc);
    try {
      RunStartUp();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const SettingsFileError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message, "DEFAULT.VAL: item 1 (toneHz) is not a number: " + c.shown) << c.name;
      for (const char byte : message) {
        // A byte above 0x7F fails this test whether char is signed, when it is negative, or
        // unsigned. The cast prints its number and keeps the raw byte out of the test's own
        // output.
        EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << c.name << ": byte " << int(byte);
      }
    }
  }
}

TEST_F(StartUpTest, ByteOrderMarkTabsAndBlanksAroundItemsAreSkipped) {
  // One leading mark is skipped, and the blanks and tabs on either side of a comma belong to no
  // item. The quotes are dropped from the text as well.
  WriteFile("DEFAULT.VAL", "\xEF\xBB\xBF\t700 ,\t25\t, 1,10,400,1200,10,30,\t\"ON\"\t,\t1\t\r\n");
  RunStartUp();
  const Settings& s = program->settings;
  EXPECT_EQ(s.toneHz, 700);
  EXPECT_EQ(s.speedWpm, 25);
  EXPECT_EQ(s.writeRandomText, "ON");
  EXPECT_EQ(s.writeRandom, 1);
}

TEST_F(StartUpTest, ItemsOnSeparateLinesAndUnquotedTextLoadTheSameRecord) {
  // Bare line feeds separate the items as commas do, and the last item is ended by the end of the
  // file alone.
  WriteFile("DEFAULT.VAL", "700\n25.5\n.5\n12\n500\n900\n8\n40\nON\n1");
  RunStartUp();
  const Settings& s = program->settings;
  EXPECT_EQ(s.toneHz, 700);
  EXPECT_EQ(s.speedWpm, 25.5f);
  EXPECT_EQ(s.charGapFactor, 0.5f);
  EXPECT_EQ(s.spacing, 12);
  EXPECT_EQ(s.randFreqLow, 500);
  EXPECT_EQ(s.randFreqHigh, 900);
  EXPECT_EQ(s.randSpeedLow, 8);
  EXPECT_EQ(s.randSpeedHigh, 40);
  EXPECT_EQ(s.writeRandomText, "ON");
  EXPECT_EQ(s.writeRandom, 1);
  // The last factor depends on the speed: 0.96 here, 0.91 at 20 wpm, 0.7 at 3 wpm. The comparison
  // is exact, so the order of the float operations matters.
  EXPECT_EQ(program->sender.keying().ditTicks, 20.55f / 25.5f * 0.96f);
  EXPECT_EQ(program->sender.keying().spacingFactor, 1.2f);
}

// Outside the dialog's ranges but keyable: used as they stand.
TEST_F(StartUpTest, OddValuesAreUsedUnchanged) {
  // 3 wpm lies below the speed editor's lower bound of 5, and a pitch of 0 keys silence. The dit
  // comes to 6.85 * 0.7, about 4.8 ticks.
  WriteFile("DEFAULT.VAL", "0,3,1,10,400,1200,10,30,\"Off\",0\r\n");
  RunStartUp();
  EXPECT_EQ(program->settings.toneHz, 0);
  EXPECT_EQ(program->sender.keying().ditTicks, 20.55f / 3 * 0.7f);
}

}  // namespace
}  // namespace tonelark

// Sending a text file through the menu: the prompts, the listing, the start
// key, pause and stop, the end wait, and what is keyed.
#include "text/send_text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "app/modes.h"
#include "engine/settings.h"
#include "tests/support/morse_reader.h"
#include "tests/support/program_test.h"
#include "text/create_text_file.h"

namespace tonelark {
namespace {

using key::kDown;
using key::kEnter;
using key::kEsc;

const std::string kItem4 = kDown + kDown + kDown + kEnter;
const std::string kItem5 = kDown + kDown + kDown + kDown + kEnter;

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

class SendTextFileTest : public ProgramTest {
 protected:
  SendTextFileTest() {
    RunStartUp();
    program->modes[1] = [this](Program&) { item_one_at.push_back(clock.Now()); };
    program->modes[4] = MenuMode(4);
    program->modes[5] = MenuMode(5);
    speaker.ClearTimeline();
  }

  // The characters keyed, read back from the tones: a blank for a gap
  // keyed alone, "|" where the sound stopped for a second or more between
  // two of them (a pause, a wait).
  std::string KeyedText() const {
    MorseReader reader(program->tables);
    for (const ToneEvent& e : speaker.timeline()) {
      reader.Feed(e);
    }
    std::string text;
    double last_end_s = 0;
    for (const HeardSign& h : reader.signs()) {
      if (!text.empty() && h.start_s - last_end_s >= 1.0) {
        text += '|';
      }
      text += h.sign;
      last_end_s = h.end_s;
    }
    return text;
  }

  std::vector<double> item_one_at;  // when the menu ran item 1
};

TEST_F(SendTextFileTest, TextTypedAndSavedIsSentFromItsNameInAnyCase) {
  keys.Answer(kItem4 + "cq cq\r" + "de k1abc [\r" + "\x18\r" + "LESSON1\r");
  // Esc as the start key only starts the sending.
  keys.Answer(kItem5 + "lesson1.cwt\r" + kEsc);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(KeyedText(), "CQ CQ DE K1ABC [ ");
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_EQ(disk->open_files(), 0);
}

TEST_F(SendTextFileTest, PromptListingStartNoticeAndTitleBarAsTheLearnerSeesThem) {
  mkdir((folder + "/Sub").c_str(), 0755);
  mkdir((folder + "/zeta").c_str(), 0755);
  for (const char* name : {"a", ".hidden", "a-very-long-file-name.text", "NOTES.TXT.CWT"}) {
    WriteFile(name, "x\r\n");
  }
  WriteFile("notes.cwt", "ab\r\n\r\ncd\n");
  const double t0 = clock.Now();
  keys.Answer(kItem5);
  keys.TypeAt(t0 + 10, kEnter);  // to the listing
  keys.TypeAt(t0 + 20, "notes.cwt\r");
  keys.TypeAt(t0 + 30, " ");  // the start key
  Screen first_prompt;
  Screen listing;
  Screen start_notice;
  Screen sending;
  clock.At(t0 + 9, [&] { first_prompt = screen; });
  clock.At(t0 + 19, [&] { listing = screen; });
  clock.At(t0 + 29, [&] {
    start_notice = screen;
    WhenShown("cd", [&] { clock.At(clock.Now() + 1.5, [&] { sending = screen; }); });
  });
  EXPECT_FALSE(RunMenu());

  // The first prompt, in yellow on blue inside the red window.
  EXPECT_EQ(first_prompt.At(12, 17).glyph, 0xD5);
  EXPECT_EQ(first_prompt.At(14, 62).glyph, 0xBE);
  EXPECT_EQ(first_prompt.RowBytes(13).substr(17, 32), "File to send( return to list)?  ");
  EXPECT_EQ(first_prompt.At(13, 18).attr, 0x1E);
  EXPECT_EQ(first_prompt.At(13, 17).attr, 0x4E);
  EXPECT_EQ(first_prompt.cursor_col(), 49);

  // The listing from row 5, sorted without regard to case, no hidden file,
  // long names in whole cells, the second prompt above it.
  EXPECT_EQ(Trimmed(listing.RowText(5)), folder);
  EXPECT_EQ(Trimmed(listing.RowText(6)), std::string("a") + std::string(17, ' ') +
                                             "a-very-long-file-name.text" + std::string(10, ' ') +
                                             "DEFAULT .VAL");
  EXPECT_EQ(Trimmed(listing.RowText(7)),
            "notes   .cwt      NOTES.TXT.CWT" + std::string(23, ' ') + "Sub         <DIR>");
  EXPECT_EQ(Trimmed(listing.RowText(8)), "TONELARK.SCR      zeta        <DIR>");
  EXPECT_EQ(Trimmed(listing.RowText(9)), " 123456789 Bytes free");
  EXPECT_EQ(Trimmed(listing.RowText(10)), "");
  EXPECT_EQ(listing.At(1, 17).glyph, 0xD5);
  EXPECT_EQ(listing.RowBytes(2).substr(17, 32), "File to send (return to exit)?  ");
  EXPECT_EQ(listing.cursor_row(), 2);
  EXPECT_EQ(listing.cursor_col(), 49);
  EXPECT_EQ(listing.At(6, 1).attr, 0x1E);

  EXPECT_EQ(start_notice.RowBytes(12).substr(30, 18), "Press key to begin");
  EXPECT_EQ(start_notice.At(12, 31).attr, 0x4E);
  EXPECT_EQ(start_notice.At(11, 30).glyph, 0xD5);
  EXPECT_EQ(Trimmed(start_notice.RowText(6)), "") << "the screen was cleared";

  // Sending: the status centred in the title bar, each file line on a row of
  // its own ending in a blank, LF and CR LF alike; row 25 stays blank.
  const std::string status = "speed: 20 freq: 800 file:notes.cwt  press any key to pause - <esc> to exit";
  EXPECT_EQ(sending.RowBytes(2).substr(3, status.size()), status);
  EXPECT_EQ(sending.At(1, 1).glyph, 0xD6);
  EXPECT_EQ(sending.RowBytes(4).substr(0, 4), "ab  ");
  EXPECT_EQ(Trimmed(sending.RowText(5)), "");
  EXPECT_EQ(sending.RowBytes(6).substr(0, 3), "cd ");
  EXPECT_EQ(Trimmed(sending.RowText(25)), "");

  EXPECT_EQ(KeyedText(), "AB  CD ");
  EXPECT_EQ(program->windows.depth(), 0);
}

TEST_F(SendTextFileTest, ListingLongerThanItsRowsScrollsUnderTheSecondPrompt) {
  for (int i = 0; i < 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    WriteFile(name, "");
  }
  const double t0 = clock.Now();
  keys.Answer(kItem5 + kEnter);
  keys.TypeAt(t0 + 10, kEnter);  // nothing at the second prompt: back to the menu
  LookAt(t0 + 9);
  EXPECT_FALSE(RunMenu());
  // 102 entries in 26 rows of cells, the path and the free space: rows 5 to
  // 25 show the end of it.
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), "F027    .TXT      F028    .TXT      F029    .TXT      F030    .TXT") << ScreenDump();
  EXPECT_EQ(Row(23), "F099    .TXT      TONELARK.SCR");
  EXPECT_EQ(Row(24), " 123456789 Bytes free");
  EXPECT_EQ(Row(25), "");
  EXPECT_NE(Row(2).find("File to send (return to exit)? "), std::string::npos);
  // Enter there went back to the menu without opening anything.
  EXPECT_NE(LiveScreen().find("MAIN MENU"), std::string::npos);
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_EQ(disk->open_files(), 0);
}

TEST_F(SendTextFileTest, AnyKeyPausesEscWhilePausedOnlyResumesAndEscStops) {
  WriteFile("drill", "ABCDEFGH\r\n");
  WriteFile("DRILL.CWT", "EEEE\r\n");  // the name typed is not completed
  WhenShown("ABC", [&] {
    keys.Type("x");
    keys.TypeAt(clock.Now() + 5, kEsc);
  });
  WhenShown("ABCDEF", [&] { keys.Type(kEsc); });
  keys.Answer(kItem5 + "drill\r" + " ");
  EXPECT_FALSE(RunMenu());
  // The key pressed while C sounded paused before D, for the five seconds
  // until Esc; the second Esc, while F sounded, stopped before G.
  EXPECT_EQ(KeyedText(), "ABC|DEF");
  EXPECT_NE(ScreenDump().find("MAIN MENU"), std::string::npos);
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_EQ(disk->open_files(), 0) << "the menu closed the file";
}

// A name that is no UTF-8 (a Latin-1 e-acute) is listed with the code page
// 437 glyph of its byte, and typing what the listing shows finds the file
// (here in capitals).
TEST_F(SendTextFileTest, ANameThatIsNoUtf8IsFoundByWhatTheListingShows) {
  WriteFile("caf\xE9.txt", "cq\r\n");
  bool listed = false;
  WhenShown("caf\xE9", [&] { listed = true; });
  keys.Answer(kItem5 + kEnter);  // no name: the listing, and the prompt again
  keys.TypeAt(clock.Now() + 5, "CAF\xE9.TXT\r ");
  EXPECT_FALSE(RunMenu());
  EXPECT_TRUE(listed);
  EXPECT_EQ(KeyedText(), "CQ ");
}

TEST_F(SendTextFileTest, KeyDuringTheEndWaitEndsItAndReachesTheMenu) {
  WriteFile("end.txt", "qrt\r\n");
  double typed_at = 0;
  WhenShown("qrt", [&] {
    typed_at = clock.Now() + 1.5;
    keys.TypeAt(typed_at, kEnter);
  });
  keys.Answer(kItem5 + "end.txt\r" + " ");
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(KeyedText(), "QRT ");
  ASSERT_EQ(item_one_at.size(), 1u) << "Enter chose item 1";
  EXPECT_LT(item_one_at[0] - typed_at, 0.5);
}

TEST_F(SendTextFileTest, EmptyFileOpensTheTitleBarSendsNothingAndWaitsThreeSeconds) {
  WriteFile("empty.txt", "");
  double title_at = -1;
  WhenShown("file:empty.txt", [&] { title_at = clock.Now(); });
  keys.Answer(kItem5 + "empty.txt\r" + " ");
  EXPECT_FALSE(RunMenu());
  ASSERT_GE(title_at, 0);
  EXPECT_EQ(KeyedText(), "");
  // The menu's sweep up comes three seconds after the title bar.
  const ToneEvent& last_sweep_up = speaker.timeline()[speaker.timeline().size() - 18];
  EXPECT_EQ(last_sweep_up.hz, 1000);
  EXPECT_NEAR(last_sweep_up.start_s - title_at, 3.0, 0.02);
  EXPECT_EQ(program->windows.depth(), 0);
}

TEST_F(SendTextFileTest, FilesThatCannotBeOpenedOrListedReachTheErrorHandler) {
  struct Case {
    const char* what;
    std::string typed;
    const char* message;
  } cases[] = {
      {"missing file", "nosuch.cwt\r", "FILE DOES NOT EXIST"},
      {"missing folder", "nodir/x.cwt\r", "ERROR  76 HAS OCCURED"},
      // Nothing but a hidden file to list (the settings were read at start-up).
      {"empty folder", "\r", "FILE DOES NOT EXIST"},
  };
  for (const Case& c : cases) {
    if (std::string(c.what) == "empty folder") {
      RemoveFile("DEFAULT.VAL");
      RemoveFile("TONELARK.SCR");
      WriteFile(".hidden", "");
    }
    bool shown = false;
    WhenShown(c.message, [&] { shown = true; });
    keys.Answer(kItem5 + c.typed);
    EXPECT_FALSE(RunMenu()) << c.what;
    EXPECT_TRUE(shown) << c.what;
    EXPECT_EQ(program->windows.depth(), 0) << c.what;
    EXPECT_NE(LiveScreen().find("MAIN MENU"), std::string::npos) << c.what;
  }
  EXPECT_EQ(KeyedText(), "");
}

TEST_F(SendTextFileTest, FilesThatAreNotPlainTextAreSentAsFarAsTheCodeTableGoes) {
  // UTF-8 with a character the code table lacks, a NUL byte, a byte that is
  // no UTF-8, a curly apostrophe the PC has no glyph for.
  WriteFile("mixed.txt", std::string("a\xC3\xA9"
                                     "b\r\n") +
                             std::string("x\0y\r\n", 5) +
                             "\xFF"
                             "e\n" +
                             "don\xE2\x80\x99t\n");
  Screen sent;
  WhenShown("don t", [&] { clock.At(clock.Now() + 1, [&] { sent = screen; }); });
  keys.Answer(kItem5 + "mixed.txt\r" + " ");
  EXPECT_FALSE(RunMenu());
  // One character on the screen and one gap for each character of the line.
  EXPECT_EQ(KeyedText(), "A B X Y  E DON T ");
  EXPECT_EQ(sent.RowBytes(4).substr(0, 4), "a b ");
  EXPECT_EQ(sent.RowBytes(5).substr(0, 4), "x y ");
  EXPECT_EQ(sent.RowBytes(6).substr(0, 3), " e ");
  EXPECT_EQ(sent.RowBytes(7).substr(0, 6), "don t ");
}

TEST(SendStatusTextTest, FitsInsideTheTitleBarKeepingSpeedPitchAndKeys) {
  const std::string keys_help = "  press any key to pause - <esc> to exit";
  Settings normal;  // 20 wpm, 800 Hz
  Settings odd;
  odd.speedWpm = 12.34567f;
  odd.toneHz = 1234.567f;
  struct Case {
    const Settings& settings;
    std::string name;
    std::string status;
  } cases[] = {
      {normal, "LESSON1.CWT", "speed: 20 freq: 800 file:LESSON1.CWT" + keys_help},
      {normal, "THIRTEEN.CWT1", "speed: 20 freq: 800 file:THIRTEEN.CWT1" + keys_help},  // 78 exactly
      {normal, "FOURTEEN.CWT12", "speed: 20 freq: 800 file:...TEEN.CWT12" + keys_help},
      {normal, "sub/folder/with/a/long/path/notes.cwt", "speed: 20 freq: 800 file:.../notes.cwt" + keys_help},
      // No room left for a name: cut at the frame.
      {odd, "x", ("speed: 12.34567 freq: 1234.567 file:x" + keys_help).substr(0, 78)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendStatusText(c.settings, c.name), c.status) << c.name;
    EXPECT_LE(c.status.size(), 78u) << c.name;
  }
}

}  // namespace
}  // namespace tonelark

// The console services: printing and scrolling in a print region, colours,
// clearing, line input with its editing and number refusal, the waits.
#include "shell/console.h"

#include <gtest/gtest.h>

#include "tests/support/sim_pc_test.h"

namespace tonelark {
namespace {

using key::kBackspace;
using key::kEnter;
using key::kEsc;
using key::kLeft;

// Calls the console directly on a simulated PC, with no Program around it, and compares rows,
// cursor, colour attributes and clock with what each call should leave. Input is queued before the
// call that reads it, because that call returns only when its line or key has come. Time is
// virtual, so waits can be checked to the millisecond.
class ConsoleTest : public SimPcTest {};

TEST_F(ConsoleTest, PrintWrapsAndScrollsOnlyInsideThePrintRegion) {
  console.Color(kYellowOnBlue);
  console.Locate(1, 1);
  console.Print("title");
  console.ViewPrint(4, 6);
  // Setting the region also moves the cursor to its top row.
  EXPECT_EQ(console.row(), 4);
  console.PrintLine("one");
  console.PrintLine("two");
  console.PrintLine("three");
  console.PrintLine("four");  // scrolls: one leaves the region
  EXPECT_EQ(Row(1), "title");
  // Four lines with their line ends need five rows and the region has three, so it scrolls twice:
  // "two" is gone as well, and row 6 is left empty.
  EXPECT_EQ(Row(4), "three");
  EXPECT_EQ(Row(5), "four");
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(screen.At(6, 1).attr, 0x1E);  // the new line in the colours in force
  EXPECT_EQ(Row(7), "");
}

TEST_F(ConsoleTest, FullLineThenLineEndGivesNoEmptyLine) {
  console.PrintLine(std::string(80, 'x'));
  console.Print("y");
  EXPECT_EQ(Row(1), std::string(80, 'x'));
  EXPECT_EQ(Row(2), "y");
  console.Locate(5, 78);
  console.Print("abcde");
  // Columns 78 to 80 take "abc"; the rest wraps to the start of the next row.
  EXPECT_EQ(Row(5), std::string(77, ' ') + "abc");
  EXPECT_EQ(Row(6), "de");
}

TEST_F(ConsoleTest, ClsBlanksTheRegionInTheBackgroundColour) {
  console.Print("keep");
  console.ViewPrint(3, 5);
  console.Color(Colours{Colour::kWhite, Colour::kRed});
  console.Print("gone");
  console.Cls();
  EXPECT_EQ(Row(1), "keep");
  // White is 15 and red is 4, hence 0x4F; row 6, outside the region, keeps its 0x07.
  EXPECT_EQ(screen.At(3, 1).attr, 0x4F);
  EXPECT_EQ(screen.At(5, 80).attr, 0x4F);
  EXPECT_EQ(screen.At(6, 1).attr, 0x07);
  EXPECT_EQ(console.row(), 3);
  EXPECT_EQ(console.col(), 1);
}

TEST_F(ConsoleTest, ColoursAndBlink) {
  console.Color(Colours{Colour::kLightBlue, Colour::kBlack, true});
  // Blink is 0x80, the background is shifted left by four bits and the foreground fills the low
  // four: 0x80 + 0x00 + 9.
  EXPECT_EQ(console.attr(), 0x89);
  console.Color(kYellowOnRed);
  EXPECT_EQ(console.attr(), 0x4E);
  console.Color(Colours{Colour::kDarkGrey, Colour::kBlack});
  EXPECT_EQ(console.attr(), 0x08) << "the console keeps dark grey";
  // Blink takes the top bit, which leaves three for the background, so dark grey, 8, does not fit.
  EXPECT_THROW(console.Color(Colours{Colour::kBlue, Colour::kDarkGrey}), BasicError);
  EXPECT_EQ(console.attr(), 0x08) << "a refused background changes nothing";
  EXPECT_THROW(console.Locate(26, 1), BasicError);
}

TEST_F(ConsoleTest, LineInputEditsAndStaysOnTheScreen) {
  // Left has no effect here: "hellp" loses its "p" to the Backspace after it, and "o" makes
  // "hello".
  keys.Answer("helo" + kBackspace + "lp" + kLeft + kBackspace + "o" + kEnter);
  EXPECT_EQ(console.LineInput("Name"), "hello");
  EXPECT_EQ(Row(1), "Name? hello");
  EXPECT_EQ(console.row(), 2);
  // Esc throws away what was typed so far, on the screen too, and input goes on in the same line.
  keys.Answer("junk" + kEsc + "ok" + kEnter);
  EXPECT_EQ(console.LineInputPlain(), "ok");
  EXPECT_EQ(Row(2), "ok");
}

TEST_F(ConsoleTest, LineInputKeepsControlCharactersAsTyped) {
  keys.Answer(std::string("\x18") + kEnter);
  EXPECT_EQ(console.LineInputPlain(), "\x18");
}

TEST_F(ConsoleTest, BackspaceTakesBackAcrossAWrap) {
  console.Locate(1, 78);
  // "d" has wrapped to row 2. The first Backspace removes it, the second goes back to column 80 of
  // row 1 for "c", and "X" lands there.
  keys.Answer("abcd" + kBackspace + kBackspace + "X" + kEnter);
  EXPECT_EQ(console.LineInputPlain(), "abX");
  EXPECT_EQ(Row(1), std::string(77, ' ') + "abX");
  EXPECT_EQ(Row(2), "");
}

TEST_F(ConsoleTest, NumbersRefuseTextAndAnEmptyLineIsZero) {
  // "12x" is refused as a whole, not read as 12. Each refusal takes one row and the question is
  // asked again below it.
  keys.Answer("abc" + kEnter + "12x" + kEnter + "12.5" + kEnter);
  EXPECT_EQ(console.InputNumber(""), 12.5f);
  EXPECT_EQ(Row(1), "? abc");
  EXPECT_EQ(Row(2), "Redo from start");
  EXPECT_EQ(Row(3), "? 12x");
  EXPECT_EQ(Row(4), "Redo from start");
  EXPECT_EQ(Row(5), "? 12.5");
  keys.Answer(kEnter);
  EXPECT_EQ(console.InputNumber("Speed"), 0.0f);
}

TEST_F(ConsoleTest, WaitSecondsOrKeyLeavesTheKey) {
  EXPECT_FALSE(console.WaitSecondsOrKey(3));
  EXPECT_NEAR(clock.Now(), 3.0, 1e-9);
  // The second wait starts at 3 s and could last until 6 s; the key ends it at 4.5 s.
  keys.TypeAt(4.5, "k");
  EXPECT_TRUE(console.WaitSecondsOrKey(3));
  EXPECT_NEAR(clock.Now(), 4.5, 0.002);
  EXPECT_EQ(console.Inkey(), "k");
  EXPECT_EQ(console.Inkey(), "");
}

TEST_F(ConsoleTest, WaitKeyPollsUntilAKeyAndEndsWhenNoneCanCome) {
  keys.TypeAt(0.1, "z");
  int polls = 0;
  EXPECT_EQ(console.WaitKey([&] { ++polls; }), "z");
  // Looks at 0, 1, 2 and so on up to 100 ms make 101.
  EXPECT_NEAR(polls, 101, 2);  // about one look a millisecond, the last included
  // With no key left to come, the wait throws instead of running forever.
  EXPECT_THROW(console.WaitKey(), InputEnded);
}

TEST_F(ConsoleTest, BeepsAreHeardAsTwo) {
  console.Beep();
  console.Beep();
  const auto& t = speaker.timeline();
  // Each beep is a tone and a silence; without the silence two beeps would sound as one of half a
  // second.
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].hz, 800);
  EXPECT_NEAR(t[0].length_s, 0.25, 1e-9);
  EXPECT_EQ(t[1].hz, 0);
  EXPECT_EQ(t[2].hz, 800);
}

}  // namespace
}  // namespace tonelark

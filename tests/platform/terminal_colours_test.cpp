/*
 * Checks how PC colours and attribute bytes become what a terminal can show. Known xterm palette
 * values come first, the nearest-colour search is then measured against that palette, and the
 * attribute cases take their 256-colour indices from the same search. Separate tables pin the
 * reordering to ANSI numbers and the choice of depth.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/terminal/pc_colours.h"

namespace tonelark {
namespace {

int WorstChannelGap(Rgb a, Rgb b) {
  return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// The palette the nearest-colour search runs over must be xterm's own, or
// "nearest" would be nearest to the wrong colours.
TEST(TerminalColoursTest, XtermPaletteEntries) {
  // Entries 16 to 231 form a 6x6x6 cube, 16 + 36r + 6g + b, with levels 00, 5F, 87, AF, D7 and FF.
  // So 19 is blue step 3, AF, and 52 is red step 1, 5F.
  EXPECT_EQ(Xterm256Rgb(16), (Rgb{0x00, 0x00, 0x00}));
  EXPECT_EQ(Xterm256Rgb(19), (Rgb{0x00, 0x00, 0xAF}));
  EXPECT_EQ(Xterm256Rgb(21), (Rgb{0x00, 0x00, 0xFF}));
  EXPECT_EQ(Xterm256Rgb(52), (Rgb{0x5F, 0x00, 0x00}));
  EXPECT_EQ(Xterm256Rgb(196), (Rgb{0xFF, 0x00, 0x00}));
  EXPECT_EQ(Xterm256Rgb(231), (Rgb{0xFF, 0xFF, 0xFF}));
  // The grey ramp climbs from 8 in steps of 10, so entry 255 is 8 + 23 * 10 = 238, or EE.
  EXPECT_EQ(Xterm256Rgb(232), (Rgb{0x08, 0x08, 0x08}));
  EXPECT_EQ(Xterm256Rgb(255), (Rgb{0xEE, 0xEE, 0xEE}));
}

TEST(TerminalColoursTest, EachPcColourGetsTheNearestFixedEntry) {
  std::set<int> chosen;
  for (int pc = 0; pc < 16; ++pc) {
    const Rgb wanted = PcColourRgb(pc);
    const int index = NearestXterm256(wanted);
    ASSERT_GE(index, 16) << "PC colour " << pc << " must not depend on the theme";
    ASSERT_LE(index, 255);
    // A tie passes, so the search may return either of two equally near entries.
    for (int other = 16; other < 256; ++other) {
      EXPECT_LE(ColourDistance(wanted, Xterm256Rgb(index)), ColourDistance(wanted, Xterm256Rgb(other)))
          << "PC colour " << pc << ": entry " << other << " is nearer than " << index;
    }
    // Close enough to be the same colour to the eye: blue stays blue.
    EXPECT_LE(WorstChannelGap(wanted, Xterm256Rgb(index)), 0x14) << "PC colour " << pc;
    chosen.insert(index);
  }
  EXPECT_EQ(chosen.size(), 16u);
}

TEST(TerminalColoursTest, BlueIsBlue) {
  const Rgb shown = Xterm256Rgb(NearestXterm256(PcColourRgb(1)));
  EXPECT_EQ(shown.red, 0);
  EXPECT_EQ(shown.green, 0);
  // The tolerance admits 162 to 178: the cube's AF (175) passes, its neighbours 87 (135) and D7
  // (215) fail.
  EXPECT_NEAR(shown.blue, 0xAA, 8);
}

TEST(TerminalColoursTest, PcOrderToAnsiOrder) {
  // PC numbers hold blue in bit 0 and red in bit 2, ANSI numbers the reverse; green and the bright
  // bit stay put. So 3 (011) becomes 6 (110).
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(PcToAnsi(pc), expected[pc]) << "PC colour " << pc;
  }
}

TEST(TerminalColoursTest, DepthFromColourCount) {
  EXPECT_EQ(DepthForColourCount(0), ColourDepth::kMonochrome);
  EXPECT_EQ(DepthForColourCount(2), ColourDepth::kMonochrome);
  EXPECT_EQ(DepthForColourCount(8), ColourDepth::k8);
  EXPECT_EQ(DepthForColourCount(16), ColourDepth::k16);
  // An in-between count falls back to 16, because 256-colour indices would run past an 88-entry
  // palette.
  EXPECT_EQ(DepthForColourCount(88), ColourDepth::k16);
  EXPECT_EQ(DepthForColourCount(256), ColourDepth::k256);
  EXPECT_EQ(DepthForColourCount(1 << 24), ColourDepth::k256);
}

struct StyleCase {
  std::uint8_t attr;
  ColourDepth depth;
  CellStyle expected;
};

TEST(TerminalColoursTest, AttributeToStyle) {
  const int grey256 = NearestXterm256(PcColourRgb(7));
  const int black256 = NearestXterm256(PcColourRgb(0));
  const int white256 = NearestXterm256(PcColourRgb(15));
  const int blue256 = NearestXterm256(PcColourRgb(1));
  // 0x1E splits into foreground 14 and background 1, which are 11 and 4 in ANSI order. With 8
  // colours, 11 loses its bright bit and becomes 3 with bold. Monochrome gives both colours as -1,
  // so 0x70 shows as reverse and a bright foreground as bold.
  const StyleCase cases[] = {
      // yellow on blue
      {0x1E, ColourDepth::k16, {11, 4, false, false, false}},
      {0x1E, ColourDepth::k8, {3, 4, true, false, false}},
      // brown on red: dark colours need no bold
      {0x46, ColourDepth::k8, {3, 1, false, false, false}},
      {0x07, ColourDepth::k256, {grey256, black256, false, false, false}},
      // blinking bright white on blue: bit 7 is blink, not a bright background
      {0x9F, ColourDepth::k256, {white256, blue256, false, true, false}},
      {0x9F, ColourDepth::k16, {15, 4, false, true, false}},
      {0xF0, ColourDepth::k16, {0, 7, false, true, false}},
      {0x07, ColourDepth::kMonochrome, {-1, -1, false, false, false}},
      {0x70, ColourDepth::kMonochrome, {-1, -1, false, false, true}},
      {0x0F, ColourDepth::kMonochrome, {-1, -1, true, false, false}},
      {0x8F, ColourDepth::kMonochrome, {-1, -1, true, true, false}},
  };
  for (const StyleCase& c : cases) {
    const CellStyle got = StyleForAttribute(c.attr, c.depth);
    EXPECT_EQ(got, c.expected) << "attr 0x" << std::hex << int{c.attr} << " depth "
                               << static_cast<int>(c.depth) << ": got fg " << std::dec << got.fg << " bg "
                               << got.bg << " bold " << got.bold << " blink " << got.blink << " reverse "
                               << got.reverse;
  }
}

}  // namespace
}  // namespace tonelark

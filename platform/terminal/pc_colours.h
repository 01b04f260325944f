// The PC's 16 text colours on a terminal: as the nearest fixed entries of the
// 256-colour palette where there is one (so blue is blue whatever the
// terminal's theme), else the 16 or 8 ANSI colours, else plain attributes.
#pragma once

#include <cstdint>

namespace tonelark {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

// REQUIRES: 0 <= pc_colour <= 15.
Rgb PcColourRgb(int pc_colour);

// The colour of an xterm-256 palette entry as xterm defines it.
// REQUIRES: 0 <= index <= 255.
Rgb Xterm256Rgb(int index);

// Squared distance in RGB.
int ColourDistance(Rgb a, Rgb b);

// The nearest entry among 16-255: the 6x6x6 cube and the grey ramp, which
// themes leave alone (0-15 are the theme's own).
int NearestXterm256(Rgb colour);

// The ANSI index 0-15 of a PC colour (PC 1 blue is ANSI 4, PC 4 red is ANSI 1).
// REQUIRES: 0 <= pc_colour <= 15.
int PcToAnsi(int pc_colour);

enum class ColourDepth { kMonochrome, k8, k16, k256 };

// From the number of colours the terminal has (COLORS; 0 without colour).
ColourDepth DepthForColourCount(int colour_count);

// How one PC attribute byte is drawn. fg/bg are terminal colour indices, -1
// on a monochrome terminal.
struct CellStyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// Pure. Bits 0-3 foreground, 4-6 background, 7 blink.
CellStyle StyleForAttribute(std::uint8_t attr, ColourDepth depth);

}  // namespace tonelark

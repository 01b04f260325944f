/*
 * Maps the 16 PC text colours and whole attribute bytes onto what a terminal can show.
 * StyleForAttribute splits the byte into foreground, background and blink, then the colour depth
 * picks the path: by RGB distance into the xterm palette, by reordered bits into ANSI indices, or
 * by bold and reverse alone. PcColourRgb and Xterm256Rgb use their argument as a table subscript
 * without checking it, so callers must keep to the ranges the header gives.
 */
#include "platform/terminal/pc_colours.h"

namespace tonelark {

namespace {

constexpr Rgb kPcColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// xterm's defaults for the first 16 entries (themes change these).
constexpr Rgb kXtermBase[16] = {
    {0x00, 0x00, 0x00}, {0xCD, 0x00, 0x00}, {0x00, 0xCD, 0x00}, {0xCD, 0xCD, 0x00},
    {0x00, 0x00, 0xEE}, {0xCD, 0x00, 0xCD}, {0x00, 0xCD, 0xCD}, {0xE5, 0xE5, 0xE5},
    {0x7F, 0x7F, 0x7F}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x5C, 0x5C, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};

constexpr int kCubeLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

// PC order is blue-green-red in bits 0-2; ANSI is red-green-blue.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

Rgb PcColourRgb(int pc_colour) { return kPcColours[pc_colour]; }

Rgb Xterm256Rgb(int index) {
  if (index < 16) {
    return kXtermBase[index];
  }
  if (index < 232) {
    const int cube = index - 16;
    // Entries 16-231 are a cube with red changing slowest and blue fastest: index 130 gives cube
    // 114, digits 3, 1, 0, so {0xAF, 0x5F, 0x00}.
    return {kCubeLevels[cube / 36], kCubeLevels[(cube / 6) % 6], kCubeLevels[cube % 6]};
  }
  // The ramp runs from 8 at index 232 to 238 at 255, so pure black and white come only from the
  // cube.
  const int grey = 8 + 10 * (index - 232);
  return {grey, grey, grey};
}

int ColourDistance(Rgb a, Rgb b) {
  const int dr = a.red - b.red;
  const int dg = a.green - b.green;
  const int db = a.blue - b.blue;
  return dr * dr + dg * dg + db * db;
}

int NearestXterm256(Rgb colour) {
  int best = 16;
  int best_distance = ColourDistance(colour, Xterm256Rgb(best));
  for (int index = 17; index < 256; ++index) {
    const int distance = ColourDistance(colour, Xterm256Rgb(index));
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

// The low three bits are reordered and bit 3, the bright bit, is carried over: PC 12 gives 1 + 8 =
// 9.
int PcToAnsi(int pc_colour) { return kPcToAnsi[pc_colour & 7] + (pc_colour & 8); }

ColourDepth DepthForColourCount(int colour_count) {
  if (colour_count >= 256) {
    return ColourDepth::k256;
  }
  if (colour_count >= 16) {
    return ColourDepth::k16;
  }
  if (colour_count >= 8) {
    return ColourDepth::k8;
  }
  return ColourDepth::kMonochrome;
}

CellStyle StyleForAttribute(std::uint8_t attr, ColourDepth depth) {
  const int fg = attr & 0x0F;
  // Three bits only, since bit 7 is blink: 0x9E is foreground 14 on background 1, blinking.
  const int bg = (attr >> 4) & 0x07;
  CellStyle style;
  style.blink = (attr & 0x80) != 0;
  switch (depth) {
    case ColourDepth::k256:
      style.fg = NearestXterm256(PcColourRgb(fg));
      style.bg = NearestXterm256(PcColourRgb(bg));
      break;
    case ColourDepth::k16:
      style.fg = PcToAnsi(fg);
      style.bg = PcToAnsi(bg);
      break;
    case ColourDepth::k8:
      // Bright foregrounds are the dark colour in bold, as most terminals
      // with 8 colours show bold text brighter.
      style.fg = PcToAnsi(fg & 7);
      style.bg = PcToAnsi(bg);
      style.bold = fg >= 8;
      break;
    case ColourDepth::kMonochrome:
      // A coloured background is a highlight: bars, selections, buttons.
      style.reverse = bg != 0;
      style.bold = fg >= 8;
      break;
  }
  return style;
}

}  // namespace tonelark

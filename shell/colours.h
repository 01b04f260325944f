// The colours of the PC's text screen as values: the 16 palette colours by
// name, and a foreground on a background as one value that the console and
// the window kit both take.
#pragma once

#include <cstdint>

namespace tonelark {

// The standard PC text-mode palette, by palette number.
enum class Colour : std::uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

// A foreground on a background; `blink` makes the foreground blink. The PC
// has no bright backgrounds: the console refuses one, a window drops its
// brightness.
struct Colours {
  Colour fg = Colour::kLightGrey;
  Colour bg = Colour::kBlack;
  bool blink = false;
  bool operator==(const Colours&) const = default;
};

// The PC attribute byte of `colours`: blink in bit 7, the background (its
// low three bits) in bits 4-6, the foreground in bits 0-3.
constexpr std::uint8_t TextAttr(Colours colours) {
  return static_cast<std::uint8_t>((colours.blink ? 0x80 : 0) | ((static_cast<int>(colours.bg) & 7) << 4) |
                                   static_cast<int>(colours.fg));
}

// The pairs most screens use, named foreground first; a mode names the
// others it uses where it uses them.
inline constexpr Colours kYellowOnBlack{Colour::kYellow, Colour::kBlack};
inline constexpr Colours kYellowOnBlue{Colour::kYellow, Colour::kBlue};
inline constexpr Colours kYellowOnRed{Colour::kYellow, Colour::kRed};
inline constexpr Colours kWhiteOnBlack{Colour::kWhite, Colour::kBlack};
inline constexpr Colours kWhiteOnBlue{Colour::kWhite, Colour::kBlue};

}  // namespace tonelark

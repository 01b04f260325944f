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

// A foreground on a background. Backgrounds are the first eight colours
// only (the PC has no bright backgrounds); `blink` makes the foreground
// blink.
struct Colours {
  Colour fg = Colour::kLightGrey;
  Colour bg = Colour::kBlack;
  bool blink = false;
  bool operator==(const Colours&) const = default;

  // The PC's numbers for the pair: fg 0-31 (16 and up blinking), bg 0-7.
  constexpr int fg_number() const { return static_cast<int>(fg) + (blink ? 16 : 0); }
  constexpr int bg_number() const { return static_cast<int>(bg) & 7; }
};

inline constexpr Colours kYellowOnBlue{Colour::kYellow, Colour::kBlue};
inline constexpr Colours kWhiteOnBlue{Colour::kWhite, Colour::kBlue};
inline constexpr Colours kYellowOnRed{Colour::kYellow, Colour::kRed};
inline constexpr Colours kYellowOnBlack{Colour::kYellow, Colour::kBlack};
inline constexpr Colours kWhiteOnBlack{Colour::kWhite, Colour::kBlack};
inline constexpr Colours kYellowOnMagenta{Colour::kYellow, Colour::kMagenta};

}  // namespace tonelark

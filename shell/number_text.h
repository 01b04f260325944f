// Numbers as the PC's console shows and reads them: single precision, at
// most 7 significant digits, no trailing zeros and no zero before the point.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tonelark {

// The number-to-text form: a blank (or "-"), then the digits. 20 gives " 20",
// 0.5 gives " .5", -3 gives "-3"; very large or small values use E notation
// (" 1E+07").
std::string NumberText(float value);

// The same without the leading blank of a positive number, as numbers are
// written to files: "20", ".5", "-3".
std::string NumberItem(float value);

// A typed or stored number: blanks around it are ignored; an empty text is 0;
// digits with an optional sign, point and exponent (E or D). Anything else,
// trailing text included, is no number.
std::optional<float> ParseNumber(std::string_view text);

}  // namespace tonelark

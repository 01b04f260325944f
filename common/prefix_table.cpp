// The call-sign prefix table. Row numbers are counted from 1; a row's place
// alone decides how its calls are completed (see PrefixClass), so the rows
// are grouped by the form of call they make:
//
//   1-61     prefixes whose calls mostly carry three suffix letters: the
//            ordinary calls of the busiest countries (W4XYZ, G3ABC, JA1ABC);
//   62-222   prefixes seen with two or three letters (OH2AB, SM5ABC);
//   223-321  prefixes that make the short one-letter calls of contest and
//            special-event stations and of two-by-one licences (KA1A, TM6M);
//   322-335  prefixes of two-letter suffixes (AA1AB, LX1JX, TF3AO);
//   336-506  prefixes that already carry their own numeral, or are complete
//            as they stand, and only take letters (9M2AB, 3DA0XY, VP2EAB).
//
// Rows 1-335 are one or two letters, possibly after a leading digit (9A,
// 2E); rows 336-506 are at most four characters with a digit after the
// first. So no call text (with its two spaces) is longer than 9 characters,
// and a call started within 71 characters of a line still ends by column 80.
#include "common/prefix_table.h"

#include <array>

namespace tonelark {

namespace {

// clang-format off
constexpr std::array<std::string_view, kPrefixRows> kRows = {
    // 1-61: digit and three letters.
    "W", "K", "N", "G", "M", "2E", "F", "DL", "DJ", "DK", "DH", "DG",
    "DO", "DB", "DC", "DF", "DM", "I", "IK", "IZ", "IW", "EA", "EB", "VE",
    "VA", "VK", "ZL", "JA", "JE", "JF", "JG", "JH", "JI", "JJ", "JK", "JL",
    "JM", "JN", "JO", "JP", "JQ", "JR", "JS", "7K", "7L", "7M", "7N", "PY",
    "PU", "LU", "ZS", "PA", "PD", "VU", "HL", "DS", "YB", "DU", "KB", "KC",
    "KD",
    // 62-222: digit and two or three letters.
    "OH", "OG", "OF", "OI", "SM", "SA", "LA", "LB", "OZ", "OU", "OK", "OL",
    "OM", "HA", "HG", "YO", "YP", "YQ", "YR", "LZ", "UR", "UT", "US", "UX",
    "UY", "UZ", "EM", "EN", "EO", "EW", "EU", "EV", "ER", "ES", "YL", "LY",
    "9A", "YU", "YT", "SV", "SW", "SX", "SZ", "TA", "TB", "TC", "YM", "CT",
    "CS", "CR", "EI", "EJ", "ON", "OO", "OQ", "OR", "OS", "HB", "HE", "OE",
    "SP", "SQ", "SN", "SO", "SR", "HF", "PB", "PC", "PE", "PF", "PG", "PH",
    "PI", "GM", "GW", "GI", "GD", "GJ", "GU", "MM", "MW", "MI", "MD", "MJ",
    "MU", "2M", "2W", "2I", "UA", "RA", "RK", "RN", "RU", "RV", "RW", "RX",
    "RZ", "R", "4X", "4Z", "ZA", "4O", "XE", "XF", "TI", "TG", "HR", "YN",
    "YS", "HP", "HH", "HI", "CO", "CM", "CL", "YV", "YW", "HK", "HJ", "HC",
    "HD", "OA", "OB", "CP", "PP", "PQ", "PR", "PS", "PT", "PV", "PW", "ZV",
    "ZW", "ZY", "ZZ", "LW", "LO", "LP", "LR", "CE", "CA", "CB", "CC", "CD",
    "XQ", "XR", "CX", "CV", "ZP", "VO", "VY", "BA", "BD", "BG", "BH", "BI",
    "BY", "BV", "BX", "DV", "DW",
    // 223-321: digit and one letter.
    "KA", "KE", "KF", "KG", "KI", "KJ", "KK", "KM", "KN", "KO", "KQ", "KR",
    "KS", "KT", "KU", "KV", "KW", "KX", "KY", "KZ", "NA", "NB", "NC", "ND",
    "NE", "NF", "NG", "NI", "NJ", "NK", "NM", "NN", "NO", "NQ", "NR", "NS",
    "NT", "NU", "NV", "NW", "NX", "NY", "NZ", "WA", "WB", "WC", "WD", "WE",
    "WF", "WG", "WI", "WJ", "WK", "WM", "WN", "WO", "WQ", "WR", "WS", "WT",
    "WU", "WV", "WW", "WX", "WY", "WZ", "TM", "TK", "DR", "DP", "DQ", "DA",
    "DN", "II", "IR", "IY", "IO", "IQ", "GB", "GX", "GT", "GO", "EF", "EE",
    "EG", "EH", "AO", "AM", "AN", "OT", "OP", "5P", "5Q", "8S", "7S", "SK",
    "3Z", "RT", "RM",
    // 322-335: digit and two letters.
    "AA", "AB", "AC", "AD", "AE", "AF", "AG", "AH", "AI", "AJ", "AK", "AL",
    "LX", "TF",
    // 336-506: letters only.
    "3A2", "3B8", "3B9", "3C1", "3D2", "3DA0", "3V8", "3W3", "3X2", "3Y0", "4K9", "4L1",
    "4O3", "4S7", "4U1", "4W6", "4X4", "4Z4", "5A1", "5B4", "5H3", "5N7", "5R8", "5V7",
    "5W1", "5X1", "5Z4", "6O0", "6W1", "6Y5", "7P8", "7Q7", "7X2", "8P6", "8Q7", "8R1",
    "9G1", "9H1", "9J2", "9K2", "9L1", "9M2", "9M8", "9N1", "9V1", "9Y4", "A22", "A35",
    "A41", "A61", "A71", "A92", "C31", "C6A", "C91", "CE0", "CN8", "CO2", "CT3", "CU2",
    "D2", "D44", "E51", "E73", "EA6", "EA8", "EA9", "EK6", "EX8", "EY8", "EZ8", "FG4",
    "FK8", "FM5", "FO5", "FP5", "FR4", "FY5", "H44", "HB0", "HC8", "HH2", "HI8", "HK0",
    "HP1", "HS0", "HV0", "HZ1", "IS0", "IT9", "J28", "J37", "J68", "J73", "J88", "JD1",
    "JT1", "JW5", "JX9", "JY4", "KG4", "KH2", "KH6", "KL7", "KP2", "KP4", "OA4", "OD5",
    "OH0", "OJ0", "OX3", "OY1", "P29", "P40", "PJ2", "PJ4", "PJ7", "PY0F", "PZ1", "S01",
    "S21", "S51", "S57", "S79", "S92", "SU1", "SV5", "SV9", "T32", "T77", "T88", "TG9",
    "TI2", "TR8", "TT8", "TU2", "UN7", "V25", "V31", "V47", "V51", "V63", "V73", "V85",
    "VK9N", "VK9X", "VP2E", "VP2M", "VP2V", "VP5", "VP8", "VP9", "VQ9", "VR2", "VU4", "XE1",
    "XU7", "XX9", "YJ0", "YS1", "Z21", "Z32", "Z81", "ZB2", "ZC4", "ZD7", "ZD8", "ZF1",
    "ZK3", "ZL7", "ZS8",
};
// clang-format on

}  // namespace

std::string_view PrefixRow(int row) { return kRows[static_cast<std::size_t>(row - 1)]; }

const PrefixClass& ClassOfRow(int row) {
  for (const PrefixClass& c : kPrefixClasses) {
    if (row <= c.last_row) {
      return c;
    }
  }
  return kPrefixClasses.back();
}

}  // namespace tonelark

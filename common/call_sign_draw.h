// One made-up call sign from the prefix table: the call-sign generator's
// stream, copy practice's call material and the call-sign speed test all
// draw them so.
#pragma once

#include <string>

#include "engine/code_table.h"
#include "shell/random.h"

namespace tonelark {

// The draws of one call sign, in the order they are made.
struct CallSign {
  int row = 1;             // of the prefix table, 1-506
  int digit = -1;          // 0-9 after the prefix; -1 for rows that carry their own
  int suffix_letters = 0;  // 1-3
  std::string text;        // prefix, digit and letters, without the two spaces
};

// Row: whole part of r * 507, a 0 counted as 1 (so row 1 comes up twice as
// often); a digit for rows up to 335; the suffix length of the row's class;
// each letter whole part of r * 27 into `letters`, a 0 counted as 1 (so A
// comes up twice as often). REQUIRES: `tables` built.
CallSign DrawCallSign(Random& random, const CodeTables& tables);

}  // namespace tonelark

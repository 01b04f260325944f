/*
 * Builds a session's character set, either from typed characters, checked against the code table
 * and refused at the first one that is no plain entry, or from the start of the teaching order.
 */
#include "copy/char_set.h"

#include <cassert>

#include "engine/upper_case.h"

namespace tonelark {

std::variant<CharSet, CharSetError> ParseCharSet(const CodeTables& tables, std::string_view chars) {
  if (chars.empty()) {
    return CharSetError{"--chars: no characters given"};
  }
  CharSet set;
  for (char c : chars) {
    const char upper = UpperCase(std::string_view(&c, 1))[0];
    const std::optional<int> entry = tables.FindCode(std::string_view(&upper, 1));
    if (!entry || *entry > kLastPlainEntry) {
      // The message shows the character as typed, not its upper case; a blank or a byte outside
      // printable ASCII is given by number, so a blank reads "byte 32".
      const auto byte = static_cast<unsigned char>(c);
      const std::string shown =
          (byte >= 0x21 && byte < 0x7f) ? "'" + std::string(1, c) + "'" : "byte " + std::to_string(byte);
      return CharSetError{"--chars: " + shown +
                          " is not a character Tonelark keys for copying (letters, digits and , . ? /)"};
    }
    if (set.find(upper) == CharSet::npos) {
      set += upper;
    }
  }
  return set;
}

CharSet KochSet(const CodeTables& tables, int level) {
  assert(level >= 1 && level <= kMaxKochLevel);
  CharSet set;
  for (int i = 1; i <= level; ++i) {
    set += tables.learnOrder(i);
  }
  return set;
}

}  // namespace tonelark

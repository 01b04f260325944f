// The characters a copy session draws from: named one by one (--chars), or
// the first n of the teaching order (--koch). Only the 40 plain characters
// are copied: a prosign has no key of its own to answer it with.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/code_table.h"

namespace tonelark {

// The largest Koch level: every plain character of the teaching order.
inline constexpr int kMaxKochLevel = kLastPlainEntry;

// The set as characters ("ETIMNA"), in the order given, each once, upper case.
using CharSet = std::string;

// A set that cannot be used, with the line that says why.
struct CharSetError {
  std::string message;
};

// `chars` as typed after --chars: case does not matter and a repeat counts
// once. An empty text or a character that is no plain character of the code
// table is an error naming it.
std::variant<CharSet, CharSetError> ParseCharSet(const CodeTables& tables, std::string_view chars);

// The first `level` plain characters of the teaching order.
// REQUIRES: 1 <= level <= kMaxKochLevel.
CharSet KochSet(const CodeTables& tables, int level);

}  // namespace tonelark

// The words that the random word generator sends, numbered from 1.
#pragma once

#include <string_view>

namespace tonelark {

// How many words the list holds (at least 1,000).
int WordCount();

// Word `number`: lower-case letters only. REQUIRES: 1 <= number <= WordCount().
std::string_view Word(int number);

}  // namespace tonelark

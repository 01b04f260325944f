// What a fuzz target does when a property fails: says which, and aborts, so
// that libFuzzer keeps the input that did it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace tonelark {

[[noreturn]] inline void FuzzFailure(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace tonelark

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::tonelark::FuzzFailure(#condition, __FILE__, __LINE__))

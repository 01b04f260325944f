// The program's version and the build it comes from.
#pragma once

#include <string>

namespace tonelark {

inline constexpr char kProgramVersion[] = "3.01";

// "tonelark 3.01 (build 1a2b3c4d5e, RelWithDebInfo)".
std::string VersionLine();

}  // namespace tonelark

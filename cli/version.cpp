/*
 * Joins the program name, kProgramVersion and TONELARK_BUILD into one line.
 */
#include "cli/version.h"

#include "cli/build_id.h"

namespace tonelark {

std::string VersionLine() {
  return std::string("tonelark ") + kProgramVersion + " (build " + TONELARK_BUILD + ")";
}

}  // namespace tonelark

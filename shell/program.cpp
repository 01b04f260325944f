/*
 * Ties one run's services to its PC; the keyer's echo callback holds this object's address.
 */
#include "shell/program.h"

namespace tonelark {

Program::Program(Pc& pc_in, double passes_per_second)
    : pc(pc_in),
      console(pc_in),
      windows(pc_in),
      files(pc_in.disk),
      busy(pc_in.clock, passes_per_second),
      keyer(pc_in.speaker, tables, [this](std::string_view text) { console.PrintEcho(text); }) {}

}  // namespace tonelark

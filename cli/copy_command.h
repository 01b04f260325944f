// `tonelark copy`, copy practice on the terminal with its history, and
// `tonelark stats`, that history as a table on stdout.
#pragma once

#include "cli/subcommand.h"
#include "copy/copy_session.h"
#include "shell/program.h"

namespace tonelark {

Subcommand CopySubcommand();
Subcommand StatsSubcommand();

// A session's parts of the program.
CopyKit CopyKitOf(Program& program);

}  // namespace tonelark

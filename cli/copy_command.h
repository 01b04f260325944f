// `tonelark copy`, copy practice on the terminal with its history, and
// `tonelark stats`, that history as a table on stdout.
#pragma once

#include "cli/subcommand.h"

namespace tonelark {

Subcommand CopySubcommand();
Subcommand StatsSubcommand();

}  // namespace tonelark

// tonelark send [options] [FILE|-]: keys a text through the speaker with no
// screen, echoing each character to stdout as it is keyed.
#pragma once

#include "cli/subcommand.h"

namespace tonelark {

Subcommand SendSubcommand();

}  // namespace tonelark

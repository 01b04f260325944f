// `tonelark key`: sending practice, the learner keys and Tonelark decodes.
#pragma once

#include "cli/subcommand.h"

namespace tonelark {

Subcommand KeySubcommand();

}  // namespace tonelark

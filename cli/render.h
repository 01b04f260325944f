// tonelark render [options] [FILE|-] -o OUT: keys a text into an audio file,
// through the trainer's own keying, scheduler and synthesiser, exact to the
// sample.
#pragma once

#include <string_view>

#include "cli/subcommand.h"

namespace tonelark {

// The file starts with this much silence before the first element, so that
// no player clips its first edge.
inline constexpr double kRenderLeadInSeconds = 0.1;
inline constexpr int kDefaultRenderRate = 48000;

Subcommand RenderSubcommand();

// libsndfile's format for an output name by its extension (in any case), or
// 0 for a type this program does not write.
int AudioFormatFor(std::string_view output_name);

}  // namespace tonelark

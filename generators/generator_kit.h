// Small pieces that the three generators share: the file number of the
// recording (and the draws, from practice/).
#pragma once

#include "practice/random_draw.h"

namespace tonelark {

// The generators record on this file number.
inline constexpr int kRecordingFile = 1;

}  // namespace tonelark

// Key edges from outside the terminal's bytes: a key on a serial port's
// status lines, a keyboard read from the kernel's input events. The terminal
// watches the source's descriptor beside its own input and hands the edges
// out through its Keys, so a mode meets them as any other key edges.
#pragma once

#include <stdexcept>
#include <vector>

#include "platform/pc.h"

namespace tonelark {

// The source of edges has gone (a serial key unplugged); what() is the one
// line that names it. Keys::PollEdge raises it once the edges before it are
// taken.
class KeySourceLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KeyEdgeSource {
 public:
  virtual ~KeyEdgeSource() = default;
  // Readable when edges wait (or the source has gone).
  virtual int fd() const = 0;
  // The edges that have come, without blocking. Throws KeySourceLost.
  virtual std::vector<KeyEdge> Take() = 0;
};

}  // namespace tonelark

#include <cmath>

#include "platform/pc.h"

namespace tonelark {

void Speaker::Tone(double hz, double ticks) {
  const double whole_hz = std::nearbyint(hz);  // the default rounding mode: halves to even
  const bool audible = whole_hz >= 37 && whole_hz <= 32767;
  if (!(whole_hz == 0 || audible) || !(ticks >= 0 && ticks < 65536)) {
    throw BasicError(kIllegalFunctionCall);
  }
  Play(static_cast<int>(whole_hz), ticks);
}

void Speaker::KeyDown(int hz) {
  // Longer than any key is held; KeyUp cuts it.
  constexpr double kOpenEndedTicks = 65535;
  if (hz < 37 || hz > 32767) {
    throw BasicError(kIllegalFunctionCall);
  }
  Hush();
  Play(hz, kOpenEndedTicks);
}

}  // namespace tonelark

// The number parser on any text, and number text on any float: whatever is
// shown or written reads back as the same number to 7 significant digits,
// and a parsed number is always finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "shell/number_text.h"

namespace tonelark {
namespace {

// A finite float survives its text: shown (" 20"), written ("20").
void CheckRoundTrip(float value) {
  const std::string shown = NumberText(value);
  const std::string item = NumberItem(value);
  FUZZ_CHECK(shown == item || shown == " " + item);
  FUZZ_CHECK(shown[0] == ' ' || shown[0] == '-');
  // At most 7 digits, a sign, a point and a 4-character exponent.
  FUZZ_CHECK(item.size() <= 14);
  const std::optional<float> back = ParseNumber(shown);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(ParseNumber(item) == back);
  FUZZ_CHECK(std::fabs(*back - value) <= 1e-6f * std::fabs(value));
}

}  // namespace
}  // namespace tonelark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tonelark;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const std::optional<float> parsed = ParseNumber(text)) {
    FUZZ_CHECK(std::isfinite(*parsed));
    CheckRoundTrip(*parsed);
  }
  if (size >= sizeof(float)) {
    float value = 0;
    std::memcpy(&value, data, sizeof value);
    if (std::isfinite(value)) {
      CheckRoundTrip(value);
    }
  }
  return 0;
}

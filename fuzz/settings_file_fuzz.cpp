// The settings-file reader on any DEFAULT.VAL: it either loads ten items or
// raises one of its two errors, and what it loads saves and loads again to
// the same record (numbers to their 7 significant digits).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/sim/memory_disk.h"
#include "shell/files.h"
#include "shell/settings_file.h"

namespace tonelark {
namespace {

// Loads DEFAULT.VAL from `disk`; false when the file is refused as it
// should be.
bool Load(MemoryDisk& disk, Settings& settings) {
  FileTable files(disk);
  try {
    settings = LoadSettings(files);
  } catch (const BasicError& e) {
    FUZZ_CHECK(e.code() == kInputPastEnd);  // fewer than ten items
    return false;
  } catch (const SettingsFileError&) {
    return false;
  }
  FUZZ_CHECK(files.open_count() == 0);
  return true;
}

bool SameNumber(float a, float b) { return std::fabs(a - b) <= 1e-6f * std::fabs(a); }

}  // namespace
}  // namespace tonelark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tonelark;
  MemoryDisk disk;
  disk.Put(kSettingsFileName, std::string(reinterpret_cast<const char*>(data), size));
  Settings first;
  if (!Load(disk, first)) {
    return 0;
  }
  FUZZ_CHECK(std::isfinite(first.toneHz) && std::isfinite(first.speedWpm) &&
             std::isfinite(first.writeRandom));

  // A text with a quote in it cannot be written back in this format.
  if (first.writeRandomText.find('"') != std::string::npos) {
    return 0;
  }
  FileTable files(disk);
  SaveSettings(disk, first);
  FUZZ_CHECK(disk.Bytes(kSettingsFileName) == SettingsLine(first) + "\r\n");
  Settings second;
  FUZZ_CHECK(Load(disk, second));
  FUZZ_CHECK(second.writeRandomText == first.writeRandomText);
  FUZZ_CHECK(SameNumber(first.toneHz, second.toneHz));
  FUZZ_CHECK(SameNumber(first.speedWpm, second.speedWpm));
  FUZZ_CHECK(SameNumber(first.charGapFactor, second.charGapFactor));
  FUZZ_CHECK(SameNumber(first.spacing, second.spacing));
  FUZZ_CHECK(SameNumber(first.randFreqLow, second.randFreqLow));
  FUZZ_CHECK(SameNumber(first.randFreqHigh, second.randFreqHigh));
  FUZZ_CHECK(SameNumber(first.randSpeedLow, second.randSpeedLow));
  FUZZ_CHECK(SameNumber(first.randSpeedHigh, second.randSpeedHigh));
  FUZZ_CHECK(SameNumber(first.writeRandom, second.writeRandom));
  return 0;
}

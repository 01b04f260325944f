#include "shell/settings_file.h"

#include <array>
#include <cmath>
#include <optional>

#include "engine/timing.h"
#include "shell/number_text.h"

namespace tonelark {

namespace {

struct NumericField {
  const char* name;
  float Settings::*field;
};

// Items 1-8 in file order; item 9 is the text, item 10 a number again.
constexpr NumericField kLeadingNumbers[] = {
    {"toneHz", &Settings::toneHz},
    {"speedWpm", &Settings::speedWpm},
    {"charGapFactor", &Settings::charGapFactor},
    {"spacing", &Settings::spacing},
    {"randFreqLow", &Settings::randFreqLow},
    {"randFreqHigh", &Settings::randFreqHigh},
    {"randSpeedLow", &Settings::randSpeedLow},
    {"randSpeedHigh", &Settings::randSpeedHigh},
};

std::string ItemNamed(int position, const char* name) {
  return std::string(kSettingsFileName) + ": item " + std::to_string(position) + " (" + name + ")";
}

float ParseItem(const std::string& item, int position, const char* name) {
  const std::optional<float> value = ParseNumber(item);
  if (!value) {
    throw SettingsFileError(ItemNamed(position, name) + " is not a number: " + ShownItem(item));
  }
  return *value;
}

// The tone service sounds 37 to 32767 Hz at the nearest whole hertz (halves
// to even) and keys 0 Hz as silence; any other pitch fails at the first tone.
bool PitchSounds(float hz) {
  const float whole = std::nearbyint(hz);
  return whole >= 37 && whole <= 32767;
}
bool PitchCanBeKeyed(float hz) { return PitchSounds(hz) || std::nearbyint(hz) == 0; }

// Slower than this, a dash outlasts the longest tone the service plays
// (65536 ticks); at 0 or below there is no dit at all.
constexpr float kSlowestWpm = 0.001f;
bool SpeedCanBeKeyed(float wpm) { return wpm >= kSlowestWpm && std::isfinite(wpm); }

// The longest silence the tone service keys, in ticks.
constexpr float kLongestTicks = 65535;

// A gap factor or spacing below 0 gives a negative character gap; one so
// large that the gap outlasts the longest silence fails at the first gap.
bool GapScaleCanBeKeyed(float scale, const Settings& settings) {
  return scale >= 0 && std::isfinite(scale) && CharacterGapTicks(KeyingFor(settings)) <= kLongestTicks;
}

// The items that every keyed tone depends on: a value the keying cannot
// use stops start-up here, naming the item and what it accepts, instead of
// failing at the first tone with no hint why. The random ranges are drawn
// anywhere between their ends, so both ends must sound.
struct KeyableItem {
  int position;  // in the file, counted from 1
  bool (*keyable)(float value, const Settings& settings);
  const char* accepted;
};
constexpr KeyableItem kKeyableItems[] = {
    {1, [](float hz, const Settings&) { return PitchCanBeKeyed(hz); },
     "a pitch of 37 to 32767 Hz, or 0 for silence"},
    {2, [](float wpm, const Settings&) { return SpeedCanBeKeyed(wpm); }, "a speed of .001 wpm or more"},
    {3, GapScaleCanBeKeyed, "a factor of 0 or more that keeps the character gap under 65536 ticks"},
    {4, GapScaleCanBeKeyed, "a spacing of 0 or more that keeps the character gap under 65536 ticks"},
    {5, [](float hz, const Settings&) { return PitchSounds(hz); }, "a pitch of 37 to 32767 Hz"},
    {6, [](float hz, const Settings&) { return PitchSounds(hz); }, "a pitch of 37 to 32767 Hz"},
    {7, [](float wpm, const Settings&) { return SpeedCanBeKeyed(wpm); }, "a speed of .001 wpm or more"},
    {8, [](float wpm, const Settings&) { return SpeedCanBeKeyed(wpm); }, "a speed of .001 wpm or more"},
};

}  // namespace

std::string ShownItem(std::string_view item) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : item) {
    const auto byte = static_cast<unsigned char>(c);
    std::string piece(1, c);
    if (byte < 0x20 || byte == 0x7F) {
      piece = {'^', static_cast<char>(byte ^ 0x40)};
    } else if (byte > 0x7F) {
      piece = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
    if (shown.size() + piece.size() > kShownItemChars) {
      return "\"" + shown + "\"...";
    }
    shown += piece;
  }
  return "\"" + shown + "\"";
}

Settings LoadSettings(FileTable& files, int number) {
  Settings settings;
  files.OpenInput(number, kSettingsFileName);
  std::array<std::string, std::size(kLeadingNumbers)> items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i] = files.InputItem(number);
    settings.*kLeadingNumbers[i].field =
        ParseItem(items[i], static_cast<int>(i) + 1, kLeadingNumbers[i].name);
  }
  settings.writeRandomText = files.InputItem(number);
  settings.writeRandom = ParseItem(files.InputItem(number), 10, "writeRandom");
  files.Close(number);
  for (const KeyableItem& check : kKeyableItems) {
    const NumericField& numeric = kLeadingNumbers[check.position - 1];
    if (!check.keyable(settings.*numeric.field, settings)) {
      throw SettingsFileError(ItemNamed(check.position, numeric.name) + " cannot be keyed: " +
                              ShownItem(items[check.position - 1]) + " (it must be " + check.accepted + ")");
    }
  }
  return settings;
}

std::string SettingsLine(const Settings& s) {
  std::vector<FileItem> items;
  for (const NumericField& numeric : kLeadingNumbers) {
    items.emplace_back(s.*numeric.field);
  }
  items.emplace_back(s.writeRandomText);
  items.emplace_back(s.writeRandom);
  return ItemsLine(items);
}

void SaveSettings(Disk& disk, const Settings& settings) {
  try {
    disk.Save(kSettingsFileName, SettingsLine(settings) + "\r\n");
  } catch (const BasicError& e) {
    throw BasicError(e.code(), kSettingsFileName);
  }
}

}  // namespace tonelark

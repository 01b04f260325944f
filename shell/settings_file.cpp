#include "shell/settings_file.h"

#include <optional>

#include "shell/number_text.h"

namespace tonelark {

namespace {

constexpr char kNewSettingsFileName[] = "DEFAULT.NEW";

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

float ParseItem(const std::string& item, int position, const char* name) {
  const std::optional<float> value = ParseNumber(item);
  if (!value) {
    throw SettingsFileError(std::string(kSettingsFileName) + ": item " + std::to_string(position) + " (" +
                            name + ") is not a number: \"" + item + "\"");
  }
  return *value;
}

}  // namespace

Settings LoadSettings(FileTable& files, int number) {
  Settings settings;
  files.OpenInput(number, kSettingsFileName);
  int position = 1;
  for (const NumericField& numeric : kLeadingNumbers) {
    settings.*numeric.field = ParseItem(files.InputItem(number), position++, numeric.name);
  }
  settings.writeRandomText = files.InputItem(number);
  settings.writeRandom = ParseItem(files.InputItem(number), 10, "writeRandom");
  files.Close(number);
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

void SaveSettings(FileTable& files, Disk& disk, const Settings& settings, int number) {
  files.OpenOutput(number, kNewSettingsFileName);
  try {
    files.PrintLine(number, SettingsLine(settings));
  } catch (const BasicError&) {
    files.Close(number);
    throw;
  }
  files.Close(number);
  try {
    disk.Replace(kNewSettingsFileName, kSettingsFileName);
  } catch (const BasicError& e) {
    throw BasicError(e.code(), kSettingsFileName);
  }
}

}  // namespace tonelark
